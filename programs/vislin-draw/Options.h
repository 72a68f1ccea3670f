// The command line of vislin-draw.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vislin.h"
#include "vislin/drawing.h"

namespace vislin {

struct TOptions {
  std::string input;   // path, or "-" for standard input
  std::string format;  // the input's format by name (--format, else the input's extension)
  std::string output;  // path, "-" for SVG on standard output, "" for none
  // The view, the edges, the winding, the crease angle, intersections and threads; hidden follows
  // style.showHidden. threads: 1 to kMaxThreads (ParseOptions: DefaultThreads() unless given).
  TDrawOptions draw;
  std::string linesFile;  // the user's own 3D polylines, "" for none
  TStyle style;
  // How the strokes are made ready for the page: order, least length, dashes (PlotterDrawing).
  TPlotterOptions plotter;
  bool stats = false;
  std::string masksFile;
  bool progress = true;  // shown only when standard error is a terminal
  bool help = false;
  bool version = false;
};

// Bounds of --threads, as the engine takes them.
constexpr int32_t kMaxThreads = 256;

// The default of --threads: one per processor core (std::thread::hardware_concurrency), at least 1
// and at most kMaxThreads.
int32_t DefaultThreads();

// A fault in the command line; the message says what is wrong.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses argv. Raises TUsageError for unknown options, missing or malformed values.
TOptions ParseOptions(int argc, const char *const *argv);

// The text of --help.
std::string HelpText();

}  // namespace vislin
