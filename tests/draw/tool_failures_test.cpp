// The tool end to end where a run goes wrong: option values out of range, outputs that cannot all
// be written, scenes with nothing to draw, large binary STL files and running out of memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "App.h"
#include "CairoWriter.h"
#include "draw/tool_run.h"

namespace {

using vdtest::Exists;
using vdtest::ReadFile;
using vdtest::RunTool;
using vdtest::TempDir;
using vdtest::TRun;

const std::string kDemo = std::string(VISLIN_SOURCE_DIR) + "/examples/demo.arr";

// Address and thread sanitizers reserve far more address space than any limit of these tests, and
// the thread sanitizer's shadow memory grows with every byte the program touches. (gcc names them
// with macros, clang with __has_feature.)
#ifdef __has_feature
#define VD_HAS_FEATURE(name) __has_feature(name)
#else
#define VD_HAS_FEATURE(name) 0
#endif
#if defined(__SANITIZE_THREAD__) || VD_HAS_FEATURE(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#if defined(__SANITIZE_ADDRESS__) || VD_HAS_FEATURE(address_sanitizer)
constexpr bool kSanitizerReserves = true;
#else
constexpr bool kSanitizerReserves = kThreadSanitizer;
#endif

// ---- Option values ------------------------------------------------------------------------------

struct TOptionCase {
  std::vector<std::string> args;
  std::string option;  // named in the message
};

TEST(ToolOptions, ValuesWhoseArithmeticWouldOverflowAreRefused) {
  TempDir dir;
  const TOptionCase cases[] = {
      {{"--width", "1e60"}, "--width"},
      {{"--width", "1e-300"}, "--width"},
      {{"--margin", "1e300"}, "--margin"},
      {{"--stroke", "1e300"}, "--stroke"},
      {{"--stroke", "1e-300"}, "--stroke"},
      {{"--hidden-stroke", "1e300"}, "--hidden-stroke"},
      {{"--dpi", "1e300"}, "--dpi"},
      {{"--dpi", "1e-300"}, "--dpi"},
      {{"--view-dir", "1e308,1e308,1e308"}, "--view-dir"},
      {{"--view-dir", "1e-320,0,1e-320"}, "--view-dir"},
      {{"--view-dir", "1e-160,0,0"}, "--view-dir"},
      {{"--view-dir", "0,0,-1", "--up", "0,1e-320,0"}, "--up"},
      {{"--view-dir", "0,0,-1", "--up", "1e200,0,0"}, "--up"},
      {{"--rotate", "x:1e308"}, "--rotate"},
      {{"--rotate", "z:30,y:-2e6"}, "--rotate"},
      {{"--perspective", "1e300"}, "--perspective"},
      {{"--eye", "1e300,0,0"}, "--eye"},
      {{"--eye", "1e300,0,0", "--target", "-1e300,0,0"}, "--eye"},
      {{"--eye", "9,9,9", "--fov", "1e300"}, "--fov"},
      {{"--eye", "9,9,nan"}, "--eye"},
  };
  const std::string out = dir.File("out.svg");
  for (const TOptionCase &c : cases) {
    std::vector<std::string> args = {kDemo, "-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const TRun r = RunTool(args, dir);
    EXPECT_EQ(r.status, vislin::kExitUsage) << r.err;
    EXPECT_EQ(r.err.rfind("vislin-draw: " + c.option, 0), 0u) << r.err;
    EXPECT_FALSE(Exists(out));
  }
}

TEST(ToolOptions, ValuesAtTheEndsOfTheRangesAreAccepted) {
  TempDir dir;
  struct TCase {
    std::string output, magic;
    std::vector<std::string> args;
  };
  const TCase cases[] = {
      {"wide.pdf", "%PDF", {"--width", "10000", "--stroke", "100", "--hidden-stroke", "0.001", "--hidden"}},
      {"narrow.png", "\x89PNG", {"--width", "1", "--margin", "0", "--dpi", "1"}},
      {"far.svg", "<?xml", {"--view-dir", "1e149,1e149,1e149", "--up", "0,0,1e-149"}},
      {"turned.svg", "<?xml", {"--rotate", "x:1e6,z:-1e6"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.output);
    if (c.magic != "<?xml" && !vislin::kHaveCairo) continue;  // PNG and PDF need cairo
    std::vector<std::string> args = {kDemo, "-o", dir.File(c.output)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TRun r = RunTool(args, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir.File(c.output)).substr(0, c.magic.size()), c.magic);
  }
}

TEST(ToolOptions, PagesAndLayersAreUsageErrorsWithTheReason) {
  TempDir dir;
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--page", "A9"},
       "--page: expected a page A4, A3, A2, letter or WIDTHxHEIGHT in mm (such as 300x200), not 'A9'"},
      {{"--page", "300x"}, "--page: expected a page size WIDTHxHEIGHT in mm (such as 300x200), not '300x'"},
      {{"--page", "0x200"}, "--page: the page width and height must be from 1 to 10000 mm, not '0x200'"},
      {{"--page", "20000x200"}, "--page: the page width and height must be from 1 to 10000 mm"},
      {{"--page="}, "--page: a page name or size is missing"},
      {{"--landscape"}, "--landscape needs --page"},
      {{"--page", "A4", "--width", "100"}, "--page and --width exclude each other"},
      {{"--page", "A4", "--margin", "105"},
       "--margin: 105 mm on each side leaves no room on the page of 210 x 297 mm"},
      {{"--layers", "colour"}, "--layers: expected visibility or kind, not 'colour'"},
      {{"--landscape=yes", "--page", "A4"}, "--landscape takes no value"},
  };
  const std::string out = dir.File("out.svg");
  for (const auto &[options, message] : cases) {
    std::vector<std::string> args = {kDemo, "-o", out};
    args.insert(args.end(), options.begin(), options.end());
    SCOPED_TRACE(options[0]);
    const TRun r = RunTool(args, dir);
    EXPECT_EQ(r.status, vislin::kExitUsage) << r.err;
    EXPECT_EQ(r.err.rfind("vislin-draw: " + message, 0), 0u) << r.err;
    EXPECT_FALSE(Exists(out));
  }
}

// ---- Outputs: all or none ---------------------------------------------------------------------

TEST(ToolOutputs, AnOutputThatCannotBeWrittenLeavesTheOthersUntouched) {
  TempDir dir;
  const std::string drawing = dir.File("drawing.svg"), old = dir.File("old.svg");
  const std::string badMasks = dir.File("no/such/dir/masks.txt");
  std::ofstream(old) << "old drawing";
  struct TCase {
    const char *name;
    std::string output, masks;
  };
  const TCase cases[] = {
      {"new drawing, masks into a missing directory", drawing, badMasks},
      {"existing drawing, masks into a missing directory", old, badMasks},
      {"new drawing, masks onto a directory", drawing, dir.File("")},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    const TRun r = RunTool({kDemo, "-o", c.output, "--masks", c.masks}, dir);
    EXPECT_EQ(r.status, vislin::kExitFailed);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(drawing));
    EXPECT_EQ(ReadFile(old), "old drawing");
  }
  // Nothing but the files made here is left in the directory: no temporary files.
  std::string names;
  FILE *ls = popen(("ls -A '" + dir.File("") + "'").c_str(), "r");
  char buf[256];
  while (ls && std::fgets(buf, sizeof buf, ls)) names += buf;
  if (ls) pclose(ls);
  EXPECT_EQ(names, "old.svg\nstderr\nstdout\n");
}

// An output that names the same file as another output or as an input is refused before any work,
// naming both, and nothing is written or changed: by the same path, by a path that differs only in
// form (of a file there or not yet there), by a link to the file, or by standard output twice.
TEST(ToolOutputs, AnOutputThatIsAnotherFileOfTheRunIsRefused) {
  TempDir dir;
  const std::string model =
      dir.Write("model.obj", ReadFile(std::string(VISLIN_SOURCE_DIR) + "/examples/blocks.obj"));
  const std::string scene = dir.Write("scene.svg", ReadFile(model));  // an OBJ file, despite its name
  const std::string lines = dir.Write("lines.txt", "0 0 0\n1 1 1\n");
  const std::string out = dir.File("out.svg"), masks = dir.File("masks.txt"), fresh = dir.File("fresh.svg");
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  ASSERT_EQ(link(model.c_str(), dir.File("hard.txt").c_str()), 0);
  ASSERT_EQ(symlink("out.svg", dir.File("soft.svg").c_str()), 0);
  struct TCase {
    const char *name;
    std::vector<std::string> args;
    std::string message;  // after "vislin-draw: "
  };
  const TCase cases[] = {
      {"masks onto the drawing",
       {model, "-o", out, "--masks", out},
       "--masks '" + out + "' is the same file as -o '" + out + "': one output would replace the other"},
      {"the same path in another form",
       {model, "-o", out, "--masks", dir.File("./sub/../out.svg")},
       "--masks '" + dir.File("./sub/../out.svg") + "' is the same file as -o '" + out + "'"},
      {"a new file's path in another form",
       {model, "-o", fresh, "--masks", dir.File("sub//.././fresh.svg")},
       "--masks '" + dir.File("sub//.././fresh.svg") + "' is the same file as -o '" + fresh + "'"},
      {"masks onto the input",
       {model, "--masks", model},
       "--masks '" + model + "' is the same file as the input '" + model +
           "': writing it would replace a file the run reads"},
      {"drawing onto the input",
       {scene, "--format", "obj", "-o", scene},
       "-o '" + scene + "' is the same file as the input '" + scene + "'"},
      {"masks onto a hard link of the input",
       {model, "-o", out, "--masks", dir.File("hard.txt")},
       "--masks '" + dir.File("hard.txt") + "' is the same file as the input '" + model + "'"},
      {"masks onto the lines",
       {model, "--lines", lines, "-o", out, "--masks", lines},
       "--masks '" + lines + "' is the same file as --lines '" + lines + "'"},
      {"both to standard output",
       {model, "-o", "-", "--masks", "-"},
       "-o - and --masks - would both write to standard output"},
  };
  std::ofstream(out) << "old drawing";
  const std::string modelBytes = ReadFile(model);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(masks.c_str());
    const TRun r = RunTool(c.args, dir);
    EXPECT_EQ(r.status, vislin::kExitUsage) << r.err;
    EXPECT_EQ(r.err.rfind("vislin-draw: " + c.message, 0), 0u) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(ReadFile(out), "old drawing");
    EXPECT_EQ(ReadFile(model), modelBytes);
    EXPECT_EQ(ReadFile(scene), modelBytes);
    EXPECT_EQ(ReadFile(lines), "0 0 0\n1 1 1\n");
    EXPECT_FALSE(Exists(fresh));
    EXPECT_FALSE(Exists(masks));
  }
  // A symbolic link to the drawing is the drawing: refused. Outputs whose names merely look alike
  // are written.
  const TRun linked = RunTool({model, "-o", out, "--masks", dir.File("soft.svg")}, dir);
  EXPECT_EQ(linked.status, vislin::kExitUsage) << linked.err;
  EXPECT_NE(linked.err.find("is the same file as -o '" + out + "'"), std::string::npos) << linked.err;
  const TRun alike = RunTool({model, "-o", out, "--masks", out + ".txt"}, dir);
  EXPECT_EQ(alike.status, 0) << alike.err;
  EXPECT_EQ(ReadFile(out).substr(0, 5), "<?xml");
  EXPECT_EQ(ReadFile(out + ".txt").substr(0, 2), "0 ");
}

// ---- Scenes with nothing to draw ----------------------------------------------------------------

// A binary STL file: facet i with the corners of corners(i).
template <class Corners>
void WriteBinaryStl(const std::string &path, uint32_t count, Corners corners) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  char header[80] = "generated";
  std::fwrite(header, 1, 80, f);
  std::fwrite(&count, 4, 1, f);
  std::vector<char> block;
  for (uint32_t i = 0; i < count; ++i) {
    float facet[12] = {0, 0, 0};
    corners(i, facet + 3);
    const char *bytes = reinterpret_cast<const char *>(facet);
    block.insert(block.end(), bytes, bytes + sizeof facet);
    block.push_back(0);
    block.push_back(0);
    if (block.size() >= (1u << 20) || i + 1 == count) {
      std::fwrite(block.data(), 1, block.size(), f);
      block.clear();
    }
  }
  std::fclose(f);
}

// Degenerate facets: two equal corners, or three corners on a line, by turns.
void DegenerateCorners(uint32_t i, float *c) {
  const float x = static_cast<float>(i % 1000);
  const float y = static_cast<float>(i / 1000);
  const float corners[9] = {x, y, 0, i % 2 ? x : x + 1, y, 0, x + 2, y, 0};
  std::memcpy(c, corners, sizeof corners);
}

TEST(ToolEmptyScene, SaysSoAndFailsOnlyWhenTheFacesWereUnusable) {
  TempDir dir;
  const std::string degenerateStl = dir.File("flat.stl");
  WriteBinaryStl(degenerateStl, 10, DegenerateCorners);
  struct TCase {
    const char *name;
    std::string input;
    int status;
    std::string message;
    bool written;
  };
  const TCase cases[] = {
      {"empty contour file", dir.Write("empty.arr", ""), 0, "empty.arr: no faces to draw", true},
      {"obj without faces", dir.Write("points.obj", "v 0 0 0\nv 1 0 0\n"), 0, "points.obj: no faces to draw",
       true},
      {"ascii stl without facets", dir.Write("none.stl", "solid x\nendsolid x\n"), 0,
       "none.stl: no faces to draw", true},
      {"degenerate contour blocks", dir.Write("line.arr", "{0/0/0\n1/1/1\n2/2/2\n}\n{5/5/5\n5/5/5\n5/5/5}\n"),
       1, "line.arr: no faces to draw: none of its 2 faces", false},
      {"degenerate obj faces", dir.Write("line.obj", "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n"), 1,
       "line.obj: no faces to draw: none of its 1 faces", false},
      {"degenerate binary stl facets", degenerateStl, 1, "flat.stl: no faces to draw: none of its 10 faces",
       false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.File("out.svg"), masks = dir.File("masks.txt");
    std::remove(out.c_str());
    std::remove(masks.c_str());
    const TRun r = RunTool({c.input, "-o", out, "--masks", masks}, dir);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.rfind("vislin-draw: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Exists(out), c.written);
    EXPECT_EQ(Exists(masks), c.written);
  }
  // A scene with a face says nothing of the kind.
  const TRun fine = RunTool({kDemo, "-o", dir.File("demo.svg")}, dir);
  EXPECT_EQ(fine.status, 0);
  EXPECT_EQ(fine.err.find("no faces"), std::string::npos) << fine.err;
}

// ---- Large binary STL files and memory -----------------------------------------------------------

struct TChildRun {
  int status = -1;
  long peakKb = 0;  // largest resident set
  std::string err;
};

// Runs the tool in a child of its own (so that its peak memory is its own), optionally with a
// limit on its address space.
TChildRun RunMeasured(const std::vector<std::string> &args, const TempDir &dir, rlim_t addressLimit = 0) {
  const std::string errPath = dir.File("stderr");
  const pid_t pid = fork();
  if (pid == 0) {
    std::FILE *err = std::freopen(errPath.c_str(), "w", stderr);
    std::FILE *out = std::freopen("/dev/null", "w", stdout);
    if (!err || !out) _exit(126);
    if (addressLimit > 0) {
      const rlimit limit{addressLimit, addressLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char *> argv;
    std::string exe = VISLIN_DRAW_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copies(args);
    for (std::string &a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  TChildRun r;
  int raw = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &raw, 0, &usage) == pid) {
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.peakKb = usage.ru_maxrss;
  }
  r.err = ReadFile(errPath);
  return r;
}

// A binary STL file is read in blocks straight into the scene, and its degenerate facets are
// dropped as they come: 400 000 of them (20 MB) cost next to no memory. (Held whole, with every
// facet a polygon, they took about six times the file size.)
TEST(ToolLargeStl, DegenerateFacetsCostNoMemory) {
  TempDir dir;
  constexpr uint32_t kFacets = 400000;
  const std::string big = dir.File("big.stl"), small = dir.File("small.stl");
  WriteBinaryStl(big, kFacets, DegenerateCorners);
  WriteBinaryStl(small, 1, DegenerateCorners);
  const TChildRun base = RunMeasured({small, "--stats"}, dir);
  const TChildRun run = RunMeasured({big, "--stats"}, dir);
  EXPECT_EQ(base.status, vislin::kExitFailed) << base.err;
  EXPECT_EQ(run.status, vislin::kExitFailed) << run.err;
  EXPECT_NE(run.err.find("none of its 400000 faces"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("polygons read        400000"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("(400000 skipped as degenerate)"), std::string::npos) << run.err;
  const long fileKb = static_cast<long>(kFacets) * 50 / 1024;
  if (!kThreadSanitizer) {
    EXPECT_LT(run.peakKb - base.peakKb, fileKb / 4) << "peak " << run.peakKb << " kB against " << base.peakKb;
  }
}

// Running out of memory while reading names the file and what did not fit, and writes nothing.
TEST(ToolLargeStl, RunningOutOfMemoryIsReportedWithTheFile) {
  if (kSanitizerReserves) GTEST_SKIP() << "the sanitizer needs far more address space than any limit here";
  TempDir dir;
  const std::string small = dir.Write("one.arr", "{0/0/0\n1/0/0\n0/1/0}\n");
  // The least address space (in steps of 16 MB) in which the tool draws a triangle.
  rlim_t base = 0;
  for (rlim_t mb = 32; mb <= 4096 && base == 0; mb += 16) {
    if (RunMeasured({small, "-o", dir.File("one.svg")}, dir, mb << 20).status == 0) base = mb << 20;
  }
  ASSERT_GT(base, 0u) << "the tool never ran under a memory limit";
  // 1 000 000 usable facets need far more than the 64 MB allowed on top.
  constexpr uint32_t kFacets = 1000000;
  const std::string big = dir.File("many.stl");
  WriteBinaryStl(big, kFacets, [](uint32_t i, float *c) {
    const float x = static_cast<float>(i % 1000), y = static_cast<float>(i / 1000);
    const float corners[9] = {x, y, 0, x + 1, y, 0, x, y + 1, 0};
    std::memcpy(c, corners, sizeof corners);
  });
  const std::string out = dir.File("many.svg");
  const TChildRun r = RunMeasured({big, "-o", out}, dir, base + (64 << 20));
  EXPECT_EQ(r.status, vislin::kExitFailed) << r.err;
  EXPECT_EQ(r.err, "vislin-draw: " + big + ": not enough memory to read 1000000 facets\n");
  EXPECT_FALSE(Exists(out));
}

}  // namespace
