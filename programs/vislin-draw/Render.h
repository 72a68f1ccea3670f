// One run of the hidden-line engine over a scene: the polygons go into a math buffer in one batch,
// the engine computes every polygon's visibility, and the results come back out as projected
// points and masks, from which the drawing is made.
#pragma once

#include <cstdint>
#include <vector>

#include "Drawing.h"
#include "Features.h"
#include "LinesReader.h"
#include "Options.h"
#include "Scene.h"
#include "View.h"

namespace vd {

// One of the engine's lines: the user's own or an intersection line.
struct TLineResult {
  std::vector<TXY> points2d;
  std::vector<double> mask;     // +1/-1, then the positions where visibility flips
  int32_t faces[2] = {-1, -1};  // for an intersection line the two polygons (buffer order) it lies on
};

struct TRenderResult {
  // One per polygon the engine accepted, in buffer order; only when Render was asked to keep them.
  TPolygonResults polygons;
  std::vector<TLineResult> lines;  // the user's lines, then the intersection lines
  // The strokes as single segments, each drawn once (see WithoutDuplicateSegments); the hidden ones
  // only when options.style.showHidden asks for them. Join them before writing.
  TDrawing drawing;
  int32_t polygonsRead = 0;
  int32_t polygonsAccepted = 0;
  int32_t polygonsSkipped = 0;  // degenerate, or holes of a skipped contour
  int32_t frontFaces = 0;       // accepted contours whose face faces the viewer
  double computeSeconds = 0;    // closing the batch: the computation itself
  // All the time spent in the engine: adding the polygons, computing, reading the results back and
  // freeing the buffer (not the drawing pass, whose callbacks do the tool's own work).
  double engineSeconds = 0;
  bool interrupted = false;
};

// Stroke ends closer than this (in engine units) are one point: duplicate segments are found and
// strokes are joined with it.
constexpr double kStrokeTolerance = 1e-6 * kSceneRadius;

// Whether clockwise polygons face the viewer for these options and this scene.
bool ClockWiseFront(const TOptions &options, const TScene &scene);

// Computes the drawing of the scene with options.threads threads. With showProgress, a progress bar
// goes to standard error. Returns with interrupted set when Ctrl-C stopped the computation (see
// Progress.h). userLines are drawn with the scene (in model units). keepPolygons keeps every
// polygon's result in the TRenderResult (for --masks); the feature edges use them either way. With
// --edges all, the scene's geometry is released once the engine holds its own copy (pass it with
// std::move when it is not needed afterwards).
TRenderResult Render(TScene scene, const TView &view, const TOptions &options, bool showProgress,
                     const TUserLines &userLines = {}, bool keepPolygons = true);

// Visible (or hidden) projected length of the intersection lines, in drawing-plane units.
double IntersectionLength(const std::vector<TLineResult> &lines, bool visible);

// Total length of the polylines.
double PolylineLength(const TPolylines &lines);

}  // namespace vd
