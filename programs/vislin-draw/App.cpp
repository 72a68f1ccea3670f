#include "App.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "ArrReader.h"
#include "LinesReader.h"
#include "ObjReader.h"
#include "OutputFile.h"
#include "PolylineJoin.h"
#include "Progress.h"
#include "Render.h"
#include "StlReader.h"
#include "View.h"
#include "vislin.h"

namespace vd {
namespace {

constexpr const char *kVersion = "vislin-draw 0.1.0";

// An open input file ("-": standard input), closed at the end of its scope.
class TInputFile {
 public:
  explicit TInputFile(const std::string &path) : path_(path) {
    file_ = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!file_) Fail(errno);
  }
  ~TInputFile() {
    if (file_ && file_ != stdin) std::fclose(file_);
  }
  TInputFile(const TInputFile &) = delete;
  TInputFile &operator=(const TInputFile &) = delete;
  FILE *get() const { return file_; }
  [[noreturn]] void Fail(int error) const {
    throw std::runtime_error("cannot read '" + path_ + "': " + std::strerror(error));
  }
  // Bytes from the current position to the end of a regular file; -1 for a pipe or a terminal.
  int64_t SizeLeft() const {
    struct stat st;
    if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const off_t at = ftello(file_);
    return at < 0 || at > st.st_size ? -1 : static_cast<int64_t>(st.st_size - at);
  }

 private:
  std::string path_;
  FILE *file_ = nullptr;
};

// The whole content of a file, or of standard input for "-".
std::string ReadAll(const std::string &path) {
  TInputFile in(path);
  std::string data;
  char chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) data.append(chunk, got);
  if (std::ferror(in.get())) in.Fail(errno);
  return data;
}

std::string InputName(const TOptions &o) {
  return o.input == "-" ? "<stdin>" : o.input;
}

TScene ReadScene(const TOptions &o) {
  const std::string name = InputName(o);
  try {
    if (o.format == TInputFormat::kStl) {
      // Binary STL goes straight from the file into the scene: no copy of a large file in memory.
      TInputFile in(o.input);
      return ReadStlFile(in.get(), in.SizeLeft(), name);
    }
    const std::string data = ReadAll(o.input);
    return o.format == TInputFormat::kObj ? ReadObj(data, name) : ReadArr(data, name);
  } catch (const std::bad_alloc &) {
    throw std::runtime_error(name + ": not enough memory to read it");
  }
}

// "index m0 t1 t2 ..." per polygon in buffer order; numbers in their shortest exact form.
std::string MasksText(const TRenderResult &r) {
  std::string text;
  char buf[64];
  for (size_t i = 0; i < r.polygons.size(); ++i) {
    const std::vector<double> &m = r.polygons[i].mask;
    text += std::to_string(i);
    text += m.empty() || m[0] > 0 ? " +1" : " -1";
    for (size_t k = 1; k < m.size(); ++k) {
      auto res = std::to_chars(buf, buf + sizeof buf, m[k]);
      text += ' ';
      text.append(buf, res.ptr);
    }
    text += '\n';
  }
  if (!r.lines.empty())
    text += "# lines: \"# line index user m0 t1 ...\" or \"# line index intersection F G m0 t1 ...\"\n";
  for (size_t i = 0; i < r.lines.size(); ++i) {
    const TLineResult &l = r.lines[i];
    text += "# line " + std::to_string(i);
    text += l.faces[0] < 0 ? " user"
                           : " intersection " + std::to_string(l.faces[0]) + " " + std::to_string(l.faces[1]);
    text += l.mask.empty() || l.mask[0] > 0 ? " +1" : " -1";
    for (size_t k = 1; k < l.mask.size(); ++k) {
      auto res = std::to_chars(buf, buf + sizeof buf, l.mask[k]);
      text += ' ';
      text.append(buf, res.ptr);
    }
    text += '\n';
  }
  return text;
}

void PrintStats(const TScene &scene, const TRenderResult &r, const TView &view, const TDrawing &drawing,
                double totalSeconds) {
  const double toModel = 1 / view.scale;
  // Faces a reader left out as degenerate count as read and skipped, as if the engine had refused them.
  std::fprintf(stderr, "polygons read        %d (%d faces in the file)\n",
               r.polygonsRead + scene.facesDropped, scene.facesRead);
  std::fprintf(stderr, "polygons accepted    %d (%d skipped as degenerate)\n",
               r.polygonsRead - r.polygonsSkipped, r.polygonsSkipped + scene.facesDropped);
  std::fprintf(stderr, "faces to the viewer  %d\n", r.frontFaces);
  std::fprintf(stderr, "compute time         %.3f s\n", r.computeSeconds);
  std::fprintf(stderr, "total time           %.3f s\n", totalSeconds);
  std::fprintf(stderr, "visible length       %.6g\n", PolylineLength(drawing.visible) * toModel);
  std::fprintf(stderr, "hidden length        %.6g\n", PolylineLength(drawing.hidden) * toModel);
  std::fprintf(stderr, "intersection length  %.6g\n", IntersectionLength(r.lines, true) * toModel);
}

// The library's notices are meant for a person at a desktop program (a beep, a note that a very
// large point array was released); a command-line tool has nothing to show for them.
void IgnoreNotice(int, const char *) {}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int RunApp(int argc, const char *const *argv) {
  const auto start = std::chrono::steady_clock::now();
  TOptions o;
  try {
    o = ParseOptions(argc, argv);
  } catch (const TUsageError &e) {
    std::fprintf(stderr, "vislin-draw: %s\n", e.what());
    return kExitUsage;
  }
  if (o.help) {
    std::fputs(HelpText().c_str(), stdout);
    return kExitOk;
  }
  if (o.version) {
    std::puts(kVersion);
    return kExitOk;
  }
  const std::string inputName = InputName(o);
  try {
    // Checked before the work starts, so that a typing error costs no computation.
    if (!o.output.empty()) FormatForPath(o.output);
    const TScene scene = ReadScene(o);
    const TView view = MakeView(o, scene);
    const TUserLines userLines =
        o.linesFile.empty() ? TUserLines{} : ReadLines(ReadAll(o.linesFile), o.linesFile);
    KVSetNoticeHandler(IgnoreNotice);
    CatchInterrupt();
    TRenderResult r;
    TDrawing drawing;
    try {
      r = Render(scene, view, o, o.progress && isatty(STDERR_FILENO), userLines);
      if (r.interrupted) {
        std::fprintf(stderr, "vislin-draw: interrupted; nothing was written\n");
        return kExitInterrupted;
      }
      // Pieces that meet end to end become one polyline, so that a plotter lifts its pen less.
      const double tolerance = 1e-6 * kSceneRadius;
      drawing = WithoutDuplicateSegments(r.drawing, tolerance);
      drawing.visible = JoinPolylines(drawing.visible, tolerance);
      drawing.hidden = JoinPolylines(drawing.hidden, tolerance);
    } catch (const std::bad_alloc &) {
      throw std::runtime_error(inputName + ": not enough memory to compute the drawing of " +
                               std::to_string(scene.polygons.size()) + " polygons");
    }
    // No face to draw. A file without faces (an empty one, say) is no fault of the tool's: the
    // empty page is written, with a word on standard error. A file whose faces were all unusable
    // (degenerate: no area, equal corners) gave nothing of what it held: that run fails and
    // writes nothing.
    if (r.polygons.empty()) {
      const int32_t faces = scene.facesRead;
      if (faces > 0) {
        std::fprintf(
            stderr,
            "vislin-draw: %s: no faces to draw: none of its %d faces could be used (all degenerate)\n",
            inputName.c_str(), faces);
        if (o.stats) PrintStats(scene, r, view, drawing, Seconds(start));
        return kExitFailed;
      }
      std::fprintf(stderr, "vislin-draw: %s: no faces to draw: the file holds none\n", inputName.c_str());
    }
    TStyle style = o.style;
    style.title = o.input == "-" ? "vislin-draw" : o.input;
    auto cancelled = [] { return Interrupted(); };
    // Every output is made completely before any is put in place: a failed run leaves none.
    TOutputSet outputs;
    if (!o.output.empty() && !cancelled())
      outputs.AddDrawing(drawing, style, FormatForPath(o.output), o.output);
    if (!o.masksFile.empty() && !cancelled()) outputs.AddText(o.masksFile, MasksText(r));
    if (!outputs.Commit(cancelled) || Interrupted()) {
      std::fprintf(stderr, "vislin-draw: interrupted\n");
      return kExitInterrupted;
    }
    if (o.stats) PrintStats(scene, r, view, drawing, Seconds(start));
    if (!o.output.empty() && o.output != "-" && isatty(STDERR_FILENO) && !o.stats)
      std::fprintf(stderr, "wrote %s\n", o.output.c_str());
    return kExitOk;
  } catch (const TUsageError &e) {
    std::fprintf(stderr, "vislin-draw: %s\n", e.what());
    return kExitUsage;
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "vislin-draw: %s: not enough memory\n", inputName.c_str());
    return kExitFailed;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "vislin-draw: %s\n", e.what());
    return kExitFailed;
  }
}

}  // namespace vd
