// Choosing the output format from the path, and writing drawings atomically.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "CairoWriter.h"
#include "OutputFile.h"
#include "SvgWriter.h"
#include "draw/tool_run.h"
#include "support/CaseName.h"

namespace {

namespace fs = std::filesystem;
using vdtest::ReadFile;
using vislin::FormatForPath;
using vislin::TDrawing;
using vislin::TOutputFormat;
using vislin::TStyle;
using vislin::WriteDrawing;
using vislin::WriteTextFile;

// A row of the format table: for a path whose extension is known, the format expected; otherwise
// format stays at its default and only the error message is checked.
struct TFormatCase {
  std::string name;
  std::string path;
  bool known;
  TOutputFormat format;
};

// Shows a row by its name in test listings.
void PrintTo(const TFormatCase &row, std::ostream *os) {
  *os << row.name;
}

class FormatTable : public testing::TestWithParam<TFormatCase> {};

// Known paths must map to their format; unknown ones must throw a runtime_error whose text names
// the path and lists every accepted extension, word for word.
TEST_P(FormatTable, FollowsTheExtension) {
  const TFormatCase &c = GetParam();
  if (c.known) {
    EXPECT_EQ(FormatForPath(c.path), c.format);
    return;
  }
  try {
    FormatForPath(c.path);
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()),
              "unknown output format for '" + c.path + "': use .svg, .png, .pdf, .dxf, .hpgl or .plt");
  }
}

// Only what follows the last dot of the file name counts, in any case: "-" gives SVG,
// "../x.svg/plot.PdF" gives PDF although a directory ends in .svg, while "dir.svg/plot", "plot."
// and "plot.svg.bak" are refused. Both .hpgl and .plt give HPGL.
INSTANTIATE_TEST_SUITE_P(Cases, FormatTable,
                         testing::Values(TFormatCase{"standard output", "-", true, TOutputFormat::kSvg},
                                         TFormatCase{"svg", "out.svg", true, TOutputFormat::kSvg},
                                         TFormatCase{"upper case", "OUT.SVG", true, TOutputFormat::kSvg},
                                         TFormatCase{"png mixed case", "a.b.Png", true, TOutputFormat::kPng},
                                         TFormatCase{"pdf in a directory", "../x.svg/plot.PdF", true,
                                                     TOutputFormat::kPdf},
                                         TFormatCase{"dxf", "plan.DXF", true, TOutputFormat::kDxf},
                                         TFormatCase{"hpgl", "plot.hpgl", true, TOutputFormat::kHpgl},
                                         TFormatCase{"plt", "plot.Plt", true, TOutputFormat::kHpgl},
                                         TFormatCase{"other extension", "x.abc", false, {}},
                                         TFormatCase{"no extension", "plot", false, {}},
                                         TFormatCase{"dot in the directory only", "dir.svg/plot", false, {}},
                                         TFormatCase{"trailing dot", "plot.", false, {}},
                                         TFormatCase{"backup name", "plot.svg.bak", false, {}}),
                         kvtest::CaseName<TFormatCase>);

// A unit square closed by repeating its first point, with one diagonal as its hidden line.
TDrawing Square() {
  TDrawing d;
  d.visible = {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}};
  d.hidden = {{{{0, 0}, {1, 1}}}};
  return d;
}

// The ofstream is a temporary, so it is flushed and closed at the end of its statement, before the
// permissions are set; setting them explicitly keeps them independent of the umask.
void MakeFile(const fs::path &path, const std::string &content, fs::perms perms) {
  std::ofstream(path, std::ios::binary) << content;
  fs::permissions(path, perms);
}

// A fresh directory per test, removed afterwards.
class OutputDir : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::TempDir() + "vislin-output-XXXXXX";
    // mkdtemp replaces the Xs in place with a unique suffix and creates the directory, so the
    // string's buffer must be writable; a failure here stops the test before it runs.
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    std::error_code ignored;
    // Owner rights come back first because the read-only directory row leaves it at 0555, where
    // its entries could not be removed; the error_code overloads keep cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }
  // Names in the directory, sorted.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const fs::directory_entry &e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Path(const std::string &name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// magic is the start every file of the format must have: the XML declaration, the PNG signature or
// the PDF header.
struct TWriteCase {
  std::string name;
  TOutputFormat format;
  std::string magic;
};

// Shows a row by its name in test listings.
void PrintTo(const TWriteCase &row, std::ostream *os) {
  *os << row.name;
}

class WriteFormats : public OutputDir, public testing::WithParamInterface<TWriteCase> {};

TEST_P(WriteFormats, GiveANewFileWithTheUsualPermissions) {
  const TWriteCase &c = GetParam();
  if (c.format != TOutputFormat::kSvg && !vislin::kHaveCairo) GTEST_SKIP() << "built without cairo";
  // With umask 027 a file created with mode 0666 gets 0640; the new output must end with that
  // mode, and the mask is put back before the checks.
  const mode_t previousMask = umask(027);
  const std::string path = Path("drawing.out");
  TStyle style;
  style.showHidden = true;
  WriteDrawing(Square(), style, c.format, path, {});
  umask(previousMask);
  EXPECT_EQ(Listing(), std::vector<std::string>{"drawing.out"});
  const std::string content = ReadFile(path);
  EXPECT_EQ(content.compare(0, c.magic.size(), c.magic), 0) << content.substr(0, 16);
  // SVG and PNG must match their renderers byte for byte; PDF is checked by its header only.
  if (c.format == TOutputFormat::kSvg) {
    EXPECT_EQ(content, vislin::RenderSvg(Square(), style));
  } else if (c.format == TOutputFormat::kPng) {
    EXPECT_EQ(content, vislin::RenderPng(Square(), style));
  }
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFormats,
                         testing::Values(TWriteCase{"svg", TOutputFormat::kSvg, "<?xml"},
                                         TWriteCase{"png", TOutputFormat::kPng, "\x89PNG\r\n\x1A\n"},
                                         TWriteCase{"pdf", TOutputFormat::kPdf, "%PDF-"}),
                         kvtest::CaseName<TWriteCase>);

TEST_F(OutputDir, ReplacesAnExistingFileKeepingItsPermissions) {
  const std::string path = Path("plot.svg");
  // The replaced file's owner-only mode must carry over to the new content, and only the one name
  // remain.
  MakeFile(path, "old drawing", fs::perms::owner_read | fs::perms::owner_write);
  WriteDrawing(Square(), TStyle(), TOutputFormat::kSvg, path, {});
  EXPECT_EQ(ReadFile(path), vislin::RenderSvg(Square(), TStyle()));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Listing(), std::vector<std::string>{"plot.svg"});
}

// Cancelling at each of the points where WriteDrawing asks, with and without a file already at the
// path: the call returns and the directory is exactly as before. Once no check is left to cancel,
// the file is written.
TEST_F(OutputDir, CancelledWriteLeavesTheDirectoryAsItWas) {
  // PNG where it is built, since it takes longest; SVG otherwise.
  const TOutputFormat format = vislin::kHaveCairo ? TOutputFormat::kPng : TOutputFormat::kSvg;
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "existing file" : "no file");
    const std::string path = Path(existing ? "old.out" : "new.out");
    if (existing) MakeFile(path, "old drawing", fs::perms(0644));
    const std::vector<std::string> before = Listing();
    int cancelPoints = 0;
    // The callback answers yes on its cancelAt-th question. If WriteDrawing asked fewer times,
    // nothing was cancelled and the file is written, ending the loop: with three checks, cancelAt
    // 1 to 3 each cancel and cancelAt 4 writes, leaving cancelPoints at 3.
    for (int cancelAt = 1; cancelAt < 10; ++cancelAt) {
      int asked = 0;
      WriteDrawing(Square(), TStyle(), format, path, [&] { return ++asked == cancelAt; });
      if (asked < cancelAt) break;  // not cancelled: written
      // A cancelled call returns without throwing and leaves the listing, and any old file's
      // content, unchanged.
      EXPECT_EQ(Listing(), before) << "cancelled at check " << cancelAt;
      if (existing) {
        EXPECT_EQ(ReadFile(path), "old drawing");
      }
      ++cancelPoints;
    }
    EXPECT_GE(cancelPoints, 3);  // before rendering, before writing, before the rename
    // The run that ended the loop wrote the file in full, replacing any old drawing.
    EXPECT_EQ(ReadFile(path).substr(0, 4), vislin::kHaveCairo ? "\x89PNG" : "<?xm");
  }
}

// A cancel callback that always answers yes leaves the old text; the empty callback never cancels,
// and the new content keeps the replaced file's 0640.
TEST_F(OutputDir, TextFilesAreWrittenTheSameWay) {
  const std::string path = Path("masks.txt");
  MakeFile(path, "old masks", fs::perms(0640));
  WriteTextFile(path, "new masks\n", [] { return true; });
  EXPECT_EQ(ReadFile(path), "old masks");
  WriteTextFile(path, "new masks\n", {});
  EXPECT_EQ(ReadFile(path), "new masks\n");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
  EXPECT_EQ(Listing(), std::vector<std::string>{"masks.txt"});
}

// prepare, null for none, shapes the test directory before the write; reason is the text of the
// system error the message must contain.
struct TUnwritableCase {
  std::string name;
  std::string target;  // relative to the test directory
  void (*prepare)(const fs::path &dir);
  std::string reason;
};

// Shows a row by its name in test listings.
void PrintTo(const TUnwritableCase &row, std::ostream *os) {
  *os << row.name;
}

class Unwritable : public OutputDir, public testing::WithParamInterface<TUnwritableCase> {};

TEST_P(Unwritable, GivesAnErrorNamingThePathAndLeavesNothingBehind) {
  const TUnwritableCase &c = GetParam();
  if (c.prepare) c.prepare(dir_);
  // Root ignores permission bits, so the read-only row could not fail; the skip comes after
  // prepare, and TearDown gives the rights back.
  if (c.reason == "Permission denied" && geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const std::vector<std::string> before = Listing();
  const std::string path = Path(c.target);
  try {
    WriteDrawing(Square(), TStyle(), TOutputFormat::kSvg, path, {});
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("'" + path + "'"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  // Give the owner the full rights the read-only row took away, before looking inside the
  // directory.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(Listing(), before);
  // A directory that was already there, as in the directory-at-the-path row, must still be empty:
  // nothing was created inside it.
  for (const std::string &name : before) {
    if (fs::is_directory(dir_ / name)) {
      EXPECT_TRUE(fs::is_empty(dir_ / name)) << name;
    }
  }
}

// Each reason is the C library's text for the error the write meets: ENOENT, ENOTDIR, EISDIR and
// EACCES.
INSTANTIATE_TEST_SUITE_P(
    Cases, Unwritable,
    testing::Values(
        TUnwritableCase{"missing directory", "no/such/out.svg", nullptr, "No such file or directory"},
        TUnwritableCase{"file as directory", "plain/out.svg",
                        [](const fs::path &dir) { MakeFile(dir / "plain", "text", fs::perms(0644)); },
                        "Not a directory"},
        TUnwritableCase{"directory at the path", "sub.svg",
                        [](const fs::path &dir) { fs::create_directory(dir / "sub.svg"); }, "Is a directory"},
        TUnwritableCase{"read-only directory", "out.svg",
                        [](const fs::path &dir) { fs::permissions(dir, fs::perms(0555)); },
                        "Permission denied"}),
    kvtest::CaseName<TUnwritableCase>);

TEST_F(OutputDir, RenderingFailureNamesThePathAndWritesNothing) {
  TStyle style;
  // Colours must be #rrggbb, so "black" makes rendering fail; the error is prefixed with the path,
  // and the directory stays empty.
  style.visibleColor = "black";
  const std::string path = Path(vislin::kHaveCairo ? "plot.pdf" : "plot.svg");
  try {
    WriteDrawing(Square(), style, vislin::kHaveCairo ? TOutputFormat::kPdf : TOutputFormat::kSvg, path, {});
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), "cannot write '" + path + "': invalid color 'black': use #rrggbb");
  }
  EXPECT_TRUE(Listing().empty());
}

TEST(WriteDrawing, DashWritesSvgToStandardOutput) {
  testing::internal::CaptureStdout();
  // The path "-" selects SVG and sends it to standard output, which gtest captures; the bytes must
  // equal the SVG renderer's.
  WriteDrawing(Square(), TStyle(), FormatForPath("-"), "-", {});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), vislin::RenderSvg(Square(), TStyle()));
}

// Several outputs of one run go in place together or not at all. A failure while adding leaves no
// output; a rename that fails at commit time takes back those already renamed, restoring the files
// they replaced. Either way no temporary file is left.
TEST_F(OutputDir, OutputSetPutsAllOutputsInPlaceOrNone) {
  const std::string drawing = Path("plot.svg"), masks = Path("masks.txt"), fresh = Path("new.txt");
  MakeFile(drawing, "old drawing", fs::perms(0644));
  MakeFile(masks, "old masks", fs::perms(0600));
  const std::vector<std::string> before = Listing();
  {
    vislin::TOutputSet set;
    set.AddDrawing(Square(), TStyle(), TOutputFormat::kSvg, drawing);
    EXPECT_THROW(set.AddText(Path("no/such/masks.txt"), "new masks"), std::runtime_error);
  }
  EXPECT_EQ(Listing(), before);
  EXPECT_EQ(ReadFile(drawing), "old drawing");
  {
    vislin::TOutputSet set;
    set.AddDrawing(Square(), TStyle(), TOutputFormat::kSvg, drawing);
    set.AddText(fresh, "new file");
    set.AddText(masks, "new masks");
    // The last target turns into a directory before the commit: its rename fails.
    fs::remove(masks);
    fs::create_directory(masks);
    MakeFile(fs::path(masks) / "inside", "x", fs::perms(0644));
    try {
      set.Commit({});
      FAIL() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find("'" + masks + "'"), std::string::npos) << e.what();
    }
  }
  // The drawing is back with its content and 0644, and the file that did not exist before is gone.
  EXPECT_EQ(ReadFile(drawing), "old drawing");
  EXPECT_EQ(fs::status(drawing).permissions(), fs::perms(0644));
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(Listing(), before);
  fs::remove_all(masks);
  MakeFile(masks, "old masks", fs::perms(0600));
  {
    vislin::TOutputSet set;
    set.AddDrawing(Square(), TStyle(), TOutputFormat::kSvg, drawing);
    set.AddText(masks, "new masks");
    // A cancelled commit returns false and changes nothing; the same set can still be committed
    // afterwards, which then returns true.
    EXPECT_FALSE(set.Commit([] { return true; }));  // cancelled: nothing changes
    EXPECT_EQ(ReadFile(masks), "old masks");
    EXPECT_TRUE(set.Commit({}));
  }
  EXPECT_EQ(ReadFile(drawing), vislin::RenderSvg(Square(), TStyle()));
  EXPECT_EQ(ReadFile(masks), "new masks");
  EXPECT_EQ(fs::status(masks).permissions(), fs::perms(0600));
  EXPECT_EQ(Listing(), before);
}

// How the file that an output replaces is kept while the outputs of a set go in place, and given
// back when a later output fails: by a hard link, or by a copy where link() is refused (file
// systems without hard links, or links to other users' files refused).
struct TTakeBackCase {
  std::string name;
  // When set, every link() call fails as refused, so the replaced file must be copied instead.
  bool linkFails;
  std::string replaced;  // at the drawing's path before: "file", "symlink" or "" (nothing)
};

void PrintTo(const TTakeBackCase &row, std::ostream *os) {
  *os << row.name;
}

class TakeBack : public OutputDir, public testing::WithParamInterface<TTakeBackCase> {
 protected:
  // link() as the row has it, counted.
  vislin::TPlacingCalls Calls() {
    vislin::TPlacingCalls calls;
    // Counts every call and, for rows where link() fails, sets EPERM without touching the file
    // system, so the copying path runs.
    calls.link = [this](const char *from, const char *to) {
      ++links_;
      if (!GetParam().linkFails) return link(from, to);
      errno = EPERM;
      return -1;
    };
    return calls;
  }
  int links_ = 0;
};

TEST_P(TakeBack, PutsBackWhatWasThereAndLeavesNothingElse) {
  const TTakeBackCase &c = GetParam();
  const std::string drawing = Path("plot.svg"), masks = Path("masks.txt");
  if (c.replaced == "file") MakeFile(drawing, "old drawing", fs::perms(0640));
  if (c.replaced == "symlink") {
    MakeFile(Path("real.svg"), "linked drawing", fs::perms(0644));
    // The drawing's path is a relative symbolic link to real.svg; taking back must restore the
    // link itself and leave real.svg as it was.
    fs::create_symlink("real.svg", drawing);
  }
  {
    vislin::TOutputSet set(Calls());
    set.AddDrawing(Square(), TStyle(), TOutputFormat::kSvg, drawing);
    set.AddText(masks, "new masks");
    // The second output's path turns into a directory: its rename fails once the drawing is in
    // place.
    fs::create_directory(masks);
    MakeFile(fs::path(masks) / "inside", "x", fs::perms(0644));
    try {
      set.Commit({});
      FAIL() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find("'" + masks + "'"), std::string::npos) << e.what();
      // The message must not speak of a kept file: that wording belongs to a replaced file that
      // could not be put back.
      EXPECT_EQ(std::string(e.what()).find("kept as"), std::string::npos) << e.what();
    }
  }
  // link() is asked once when something stood at the drawing's path, a file or a link alike, and
  // never for a new file.
  EXPECT_EQ(links_, c.replaced.empty() ? 0 : 1);
  if (c.replaced == "file") {
    EXPECT_EQ(ReadFile(drawing), "old drawing");
    EXPECT_EQ(fs::status(drawing).permissions(), fs::perms(0640));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"masks.txt", "plot.svg"}));
  } else if (c.replaced == "symlink") {
    EXPECT_TRUE(fs::is_symlink(drawing));
    EXPECT_EQ(fs::read_symlink(drawing), "real.svg");
    EXPECT_EQ(ReadFile(Path("real.svg")), "linked drawing");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"masks.txt", "plot.svg", "real.svg"}));
  } else {
    // A drawing with nothing before it is removed again; only the test's directory at masks.txt
    // remains.
    EXPECT_EQ(Listing(), std::vector<std::string>{"masks.txt"});
  }
  // With every output going in place, the kept files go.
  fs::remove_all(masks);
  {
    vislin::TOutputSet set(Calls());
    set.AddDrawing(Square(), TStyle(), TOutputFormat::kSvg, drawing);
    set.AddText(masks, "new masks");
    EXPECT_TRUE(set.Commit({}));
  }
  EXPECT_EQ(ReadFile(drawing), vislin::RenderSvg(Square(), TStyle()));
  EXPECT_EQ(ReadFile(masks), "new masks");
  // After a full commit no kept file stays: only the drawing, the masks and, in the symlink rows,
  // real.svg.
  EXPECT_EQ(Listing().size(), c.replaced == "symlink" ? 3u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TakeBack,
                         testing::Values(TTakeBackCase{"file kept by a hard link", false, "file"},
                                         TTakeBackCase{"file copied without hard links", true, "file"},
                                         TTakeBackCase{"symbolic link kept by a hard link", false, "symlink"},
                                         TTakeBackCase{"symbolic link copied without hard links", true,
                                                       "symlink"},
                                         TTakeBackCase{"new file removed", true, ""}),
                         kvtest::CaseName<TTakeBackCase>);

// A file that can be neither linked nor copied (a named pipe where link() is refused) stops the
// commit before any output is in place.
TEST_F(OutputDir, AFileThatCannotBeKeptStopsTheCommitWithNothingChanged) {
  const std::string drawing = Path("plot.svg"), pipe = Path("masks.txt");
  MakeFile(drawing, "old drawing", fs::perms(0644));
  // A named pipe at the second path can be neither linked, as link() is refused here, nor copied;
  // the error carries link()'s EPERM text and the drawing stays as it was.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  const std::vector<std::string> before = Listing();
  vislin::TPlacingCalls calls;
  calls.link = [](const char *, const char *) {
    errno = EPERM;
    return -1;
  };
  {
    vislin::TOutputSet set(calls);
    set.AddDrawing(Square(), TStyle(), TOutputFormat::kSvg, drawing);
    set.AddText(pipe, "new masks");
    try {
      set.Commit({});
      FAIL() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(
          std::string(e.what()),
          "cannot write '" + pipe + "': cannot keep a copy of the file it replaces: Operation not permitted");
    }
  }
  EXPECT_EQ(ReadFile(drawing), "old drawing");
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(Listing(), before);
}

// When a file replaced cannot be put back, it is not removed: the error says where it is.
TEST_F(OutputDir, AFileThatCannotBePutBackIsKeptAndNamed) {
  const std::string drawing = Path("plot.svg"), masks = Path("masks.txt");
  MakeFile(drawing, "old drawing", fs::perms(0644));
  vislin::TPlacingCalls calls;
  // Every rename from a name ending in .old fails with EIO, so putting a kept file back fails
  // while all other renames go to the real rename().
  calls.rename = [](const char *from, const char *to) {
    const std::string name = from;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0) {
      errno = EIO;
      return -1;
    }
    return rename(from, to);
  };
  std::string kept;
  {
    vislin::TOutputSet set(calls);
    set.AddDrawing(Square(), TStyle(), TOutputFormat::kSvg, drawing);
    set.AddText(masks, "new masks");
    fs::create_directory(masks);
    MakeFile(fs::path(masks) / "inside", "x", fs::perms(0644));
    try {
      set.Commit({});
      FAIL() << "no error";
    } catch (const std::runtime_error &e) {
      const std::string message = e.what();
      const std::string said = "the file '" + drawing +
                               "' replaced could not be put back (Input/output error): " + "it is kept as '";
      const size_t at = message.find(said);
      ASSERT_NE(at, std::string::npos) << message;
      // The kept path runs from the end of the quoted prefix to the message's last character, a
      // closing quote, which the minus one leaves out.
      kept = message.substr(at + said.size(), message.size() - at - said.size() - 1);
    }
  }
  // The kept copy sits in the output directory with the old content, while the new drawing stays
  // at its path.
  EXPECT_EQ(fs::path(kept).parent_path(), dir_);
  EXPECT_EQ(ReadFile(kept), "old drawing");
  EXPECT_EQ(ReadFile(drawing), vislin::RenderSvg(Square(), TStyle()));
}

}  // namespace
