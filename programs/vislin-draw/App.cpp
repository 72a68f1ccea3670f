#include "App.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "CairoWriter.h"
#include "LinePieces.h"
#include "Options.h"
#include "OutputFile.h"
#include "OutputPaths.h"
#include "Progress.h"
#include "vislin.h"
#include "vislin/drawing.h"

namespace vislin {
namespace {

constexpr const char *kVersion = "vislin-draw 0.1.0";

std::string InputName(const TOptions &o) {
  return o.input == "-" ? "<stdin>" : o.input;
}

// Writes the masks as "index m0 t1 t2 ..." per polygon in buffer order, numbers in their shortest
// exact form, then the lines' masks as comments.
void WriteMasks(const TDrawResult &r, TByteSink &out) {
  const auto writeMask = [&out](const TSpan<double> &m) {
    char *at = out.Room(4);
    at = std::copy_n(m.empty() || m[0] > 0 ? " +1" : " -1", 3, at);
    out.Commit(at);
    for (size_t k = 1; k < m.size(); ++k) {
      at = out.Room(40);
      *at++ = ' ';
      out.Commit(std::to_chars(at, at + 32, m[k]).ptr);
    }
    out.Put('\n');
  };
  for (size_t i = 0; i < r.polygons.size(); ++i) {
    char *at = out.Room(24);
    out.Commit(std::to_chars(at, at + 24, i).ptr);
    writeMask(r.polygons[i].mask);
  }
  if (!r.lines.empty())
    out.Write("# lines: \"# line index user m0 t1 ...\" or \"# line index intersection F G m0 t1 ...\"\n");
  for (size_t i = 0; i < r.lines.size(); ++i) {
    const TLineResult &l = r.lines[i];
    std::string head = "# line " + std::to_string(i);
    head += l.faces[0] < 0 ? " user"
                           : " intersection " + std::to_string(l.faces[0]) + " " + std::to_string(l.faces[1]);
    out.Write(head);
    writeMask(TSpan<double>{l.mask.data(), l.mask.size()});
  }
}

// What PrintStats shows of the scene, kept when the scene itself is handed to the engine.
struct TSceneCounts {
  int32_t facesRead = 0;
  int32_t facesDropped = 0;
};

// The lengths of the computed drawing in the input's units (before it is made ready for the page),
// for PrintStats.
struct TModelLengths {
  double visible = 0, hidden = 0;
};

TModelLengths ModelLengths(const TDrawing &drawing, const TView &view) {
  return {PolylineLength(drawing.visible) / view.scale, PolylineLength(drawing.hidden) / view.scale};
}

void PrintLayer(const char *name, const TLayerStats &layer) {
  std::fprintf(stderr, "%-20s %zu strokes, drawn %.1f mm, pen-up travel %.1f mm\n", name, layer.strokes,
               layer.drawnMm, layer.travelMm);
}

// page: the drawing as it goes onto the page (PlotterDrawing), with the style it is written with;
// null when the style leaves no room for one.
void PrintStats(const TSceneCounts &scene, const TDrawResult &r, const TView &view, const TOptions &o,
                const TModelLengths &lengths, const TDrawing *page, const TStyle &style,
                double totalSeconds) {
  const double toModel = 1 / view.scale;
  // Faces a reader left out as degenerate count as read and skipped, as if the engine had refused them.
  std::fprintf(stderr, "polygons read        %d (%d faces in the file)\n",
               r.polygonsRead + scene.facesDropped, scene.facesRead);
  std::fprintf(stderr, "polygons accepted    %d (%d skipped as degenerate)\n",
               r.polygonsRead - r.polygonsSkipped, r.polygonsSkipped + scene.facesDropped);
  std::fprintf(stderr, "faces to the viewer  %d\n", r.frontFaces);
  std::fprintf(stderr, "threads              %d\n", o.draw.threads);
  std::fprintf(stderr, "compute time         %.3f s\n", r.computeSeconds);
  std::fprintf(stderr, "engine time          %.3f s (adding, computing, reading back, freeing)\n",
               r.engineSeconds);
  std::fprintf(stderr, "handover time        %.3f s (the scene handed to the engine)\n", r.handoverSeconds);
  std::fprintf(stderr, "total time           %.3f s\n", totalSeconds);
  std::fprintf(stderr, "visible length       %.6g\n", lengths.visible);
  if (o.style.showHidden)
    std::fprintf(stderr, "hidden length        %.6g\n", lengths.hidden);
  else
    std::fprintf(stderr, "hidden length        not drawn (--hidden draws it)\n");
  std::fprintf(stderr, "intersection length  %.6g\n", IntersectionLength(r.lines, true) * toModel);
  // What a plotter does with the page: how far it draws, how far it moves the pen up.
  if (!page) {
    std::fprintf(stderr, "on the page          no room for a drawing between the margins\n");
    return;
  }
  const TPageStats pageStats = PageStats(*page, style);
  PrintLayer("visible on the page", pageStats.visible);
  if (o.style.showHidden) PrintLayer("hidden on the page", pageStats.hidden);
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
    CheckOutputPaths(o);
    if (!o.output.empty()) RequireCairo(OutputFormatOfPath(o.output));
    TScene scene = ReadScene(o.input, o.format);
    // The view is made before the lines are read, so that a fault in it is told first.
    TView view;
    try {
      view = MakeView(o.draw.view, scene);
    } catch (const std::invalid_argument &bad) {
      throw TUsageError(bad.what());
    }
    TDrawOptions drawOptions = o.draw;
    if (!o.linesFile.empty()) drawOptions.lines = ReadUserLines(o.linesFile);
    drawOptions.keepResults = !o.masksFile.empty();
    TProgressBar bar(o.progress && isatty(STDERR_FILENO));
    // Ctrl-C stops the computation whether the bar shows or not; the bar's fractions (and the
    // estimate behind them) are asked for only when it shows.
    if (bar.Shown()) drawOptions.progress = [&bar](double fraction) { return bar.Update(fraction); };
    drawOptions.stop = [] { return Interrupted(); };
    const TSceneCounts counts{scene.facesRead, scene.facesDropped};
    KVSetNoticeHandler(IgnoreNotice);
    CatchInterrupt();
    TDrawResult r;
    try {
      r = Draw(std::move(scene), drawOptions);
    } catch (const TOutOfMemory &full) {
      throw std::runtime_error(inputName + ": " + full.what());
    }
    if (r.interrupted) {
      bar.Stopped();
      std::fprintf(stderr, "vislin-draw: interrupted; nothing was written\n");
      return kExitInterrupted;
    }
    const TModelLengths lengths = ModelLengths(r.drawing, r.view);
    TStyle style = o.style;
    style.title = o.input == "-" ? "vislin-draw" : o.input;
    // No face to draw. A file without faces (an empty one, say) is no fault of the tool's: the
    // empty page is written, with a word on standard error. A file whose faces were all unusable
    // (degenerate: no area, equal corners) gave nothing of what it held: that run fails and
    // writes nothing.
    if (r.polygonsAccepted == 0) {
      const int32_t faces = counts.facesRead;
      if (faces > 0) {
        std::fprintf(
            stderr,
            "vislin-draw: %s: no faces to draw: none of its %d faces could be used (all degenerate)\n",
            inputName.c_str(), faces);
        if (o.stats) PrintStats(counts, r, r.view, o, lengths, &r.drawing, style, Seconds(start));
        return kExitFailed;
      }
      std::fprintf(stderr, "vislin-draw: %s: no faces to draw: the file holds none\n", inputName.c_str());
    }
    // The drawing as it goes onto the page: ordered for a plotter, short strokes left out, hidden
    // lines dashed as strokes, as the options say.
    // A style that leaves no room for a drawing is a fault of the output; without one only the
    // page's statistics are missing.
    TDrawing drawing;
    bool paged = true;
    try {
      drawing = PlotterDrawing(std::move(r.drawing), style, o.plotter);
    } catch (const std::runtime_error &e) {
      if (!o.output.empty()) throw std::runtime_error("cannot write '" + o.output + "': " + e.what());
      paged = false;
    }
    if (o.plotter.dashes == TDashes::kGeometry) style.dashHidden = false;
    auto cancelled = [] { return Interrupted(); };
    // Every output is made completely before any is put in place: a failed run leaves none.
    TOutputSet outputs;
    if (!o.output.empty() && !cancelled())
      outputs.AddDrawing(drawing, style, OutputFormatOfPath(o.output), o.output);
    if (!o.masksFile.empty() && !cancelled())
      outputs.AddStream(o.masksFile, [&r](TByteSink &out) { WriteMasks(r, out); });
    if (!outputs.Commit(cancelled) || Interrupted()) {
      std::fprintf(stderr, "vislin-draw: interrupted\n");
      return kExitInterrupted;
    }
    if (o.stats) PrintStats(counts, r, r.view, o, lengths, paged ? &drawing : nullptr, style, Seconds(start));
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

}  // namespace vislin
