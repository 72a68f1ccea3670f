#include "App.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// The whole content of a file, or of standard input for "-".
std::string ReadAll(const std::string &path) {
  FILE *f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot read '" + path + "': " + std::strerror(errno));
  std::string data;
  char chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, got);
  bool failed = std::ferror(f) != 0;
  int err = errno;
  if (f != stdin) std::fclose(f);
  if (failed) throw std::runtime_error("cannot read '" + path + "': " + std::strerror(err));
  return data;
}

TScene ReadScene(const TOptions &o) {
  const std::string name = o.input == "-" ? "<stdin>" : o.input;
  const std::string data = ReadAll(o.input);
  switch (o.format) {
    case TInputFormat::kObj:
      return ReadObj(data, name);
    case TInputFormat::kStl:
      return ReadStl(data, name);
    default:
      return ReadArr(data, name);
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
  std::fprintf(stderr, "polygons read        %d (%d faces in the file)\n", r.polygonsRead, scene.facesRead);
  std::fprintf(stderr, "polygons accepted    %d (%d skipped as degenerate)\n",
               r.polygonsRead - r.polygonsSkipped, r.polygonsSkipped);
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
  try {
    // Checked before the work starts, so that a typing error costs no computation.
    if (!o.output.empty()) FormatForPath(o.output);
    const TScene scene = ReadScene(o);
    const TView view = MakeView(o, scene);
    const TUserLines userLines =
        o.linesFile.empty() ? TUserLines{} : ReadLines(ReadAll(o.linesFile), o.linesFile);
    KVSetNoticeHandler(IgnoreNotice);
    CatchInterrupt();
    TRenderResult r = Render(scene, view, o, o.progress && isatty(STDERR_FILENO), userLines);
    if (r.interrupted) {
      std::fprintf(stderr, "vislin-draw: interrupted; nothing was written\n");
      return kExitInterrupted;
    }
    // Pieces that meet end to end become one polyline, so that a plotter lifts its pen less.
    const double tolerance = 1e-6 * kSceneRadius;
    TDrawing drawing = WithoutDuplicateSegments(r.drawing, tolerance);
    drawing.visible = JoinPolylines(drawing.visible, tolerance);
    drawing.hidden = JoinPolylines(drawing.hidden, tolerance);
    TStyle style = o.style;
    style.title = o.input == "-" ? "vislin-draw" : o.input;
    auto cancelled = [] { return Interrupted(); };
    if (!o.output.empty()) WriteDrawing(drawing, style, FormatForPath(o.output), o.output, cancelled);
    if (!o.masksFile.empty()) WriteTextFile(o.masksFile, MasksText(r), cancelled);
    if (Interrupted()) {
      std::fprintf(stderr, "vislin-draw: interrupted\n");
      return kExitInterrupted;
    }
    if (o.stats) {
      PrintStats(scene, r, view, drawing,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (!o.output.empty() && o.output != "-" && isatty(STDERR_FILENO) && !o.stats)
      std::fprintf(stderr, "wrote %s\n", o.output.c_str());
    return kExitOk;
  } catch (const TUsageError &e) {
    std::fprintf(stderr, "vislin-draw: %s\n", e.what());
    return kExitUsage;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "vislin-draw: %s\n", e.what());
    return kExitFailed;
  }
}

}  // namespace vd
