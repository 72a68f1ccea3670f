// The command line of vislin-draw.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Drawing.h"
#include "vislin.h"

namespace vd {

enum class TInputFormat { kAuto, kArr, kObj, kStl };
enum class TEdgeMode { kAuto, kAll, kFeature };
enum class TWinding { kAuto, kClockwise, kCounterClockwise };

struct TOptions {
  std::string input;  // path, or "-" for standard input
  TInputFormat format = TInputFormat::kAuto;
  std::string output;  // path, "-" for SVG on standard output, "" for none
  // View: the start view of the demonstration programs unless turns or a direction are given.
  std::vector<std::pair<char, double>> rotations;  // world axis ('x', 'y', 'z') and degrees, in order
  bool viewDirGiven = false;
  TXyz viewDir{0, 0, -1};  // the direction the viewer looks in
  bool upGiven = false;
  TXyz up{0, 0, 1};
  TWinding winding = TWinding::kAuto;
  double perspective = 0;  // eye distance from the scene's centre; 0 for a parallel view
  TEdgeMode edges = TEdgeMode::kAuto;
  double creaseDeg = 30;
  bool intersections = true;  // draw the lines where faces pass through each other
  std::string linesFile;      // the user's own 3D polylines, "" for none
  TStyle style;
  bool stats = false;
  std::string masksFile;
  bool progress = true;  // shown only when standard error is a terminal
  int32_t threads = 1;   // of the computation: 1 to kMaxThreads (ParseOptions: DefaultThreads() unless given)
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

// The input format for a path by its extension (case-insensitive): .arr, .obj, .stl; kAuto when
// the extension is none of these.
TInputFormat FormatOfPath(const std::string &path);

}  // namespace vd
