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
  std::vector<TPolygonResult> polygons;  // one per polygon the engine accepted, in buffer order
  std::vector<TLineResult> lines;        // the user's lines, then the intersection lines
  TDrawing drawing;                      // pieces as made; join them before writing
  int32_t polygonsRead = 0;
  int32_t polygonsSkipped = 0;  // degenerate, or holes of a skipped contour
  int32_t frontFaces = 0;       // accepted contours whose face faces the viewer
  double computeSeconds = 0;
  bool interrupted = false;
};

// Whether clockwise polygons face the viewer for these options and this scene.
bool ClockWiseFront(const TOptions &options, const TScene &scene);

// Computes the drawing of the scene. With showProgress, a progress bar goes to standard error.
// Returns with interrupted set when Ctrl-C stopped the computation (see Progress.h).
// userLines are drawn with the scene (in model units).
TRenderResult Render(const TScene &scene, const TView &view, const TOptions &options, bool showProgress,
                     const TUserLines &userLines = {});

// Visible (or hidden) projected length of the intersection lines, in drawing-plane units.
double IntersectionLength(const std::vector<TLineResult> &lines, bool visible);

// Total length of the polylines.
double PolylineLength(const std::vector<TPolyline> &lines);

}  // namespace vd
