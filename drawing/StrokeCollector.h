// The engine's own drawing of a buffer (KVSDDraw) as single segments, each drawn once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vislin/drawing/Polylines.h"

namespace vislin {

// A stretch of the engine's drawing pass: the pen moves and strokes up to (not including) event
// number end of the pass are of the kind.
struct TKindRun {
  size_t end;
  TStrokeKind kind;
};

// How many pen moves and strokes (together) the engine's drawing pass makes for an outline of
// count projected points with the mask: one per point, and one per change of visibility before
// the last edge's end.
size_t OutlineEvents(size_t count, const double *mask, size_t maskSize);

// The visible segments of the engine's drawing, and with showHidden the hidden ones (otherwise the
// engine is not asked for them at all). A segment that matches one drawn before is left out, and
// so is a hidden segment that a visible one draws. runs gives each segment its kind by its place
// in the pass (polygons, then lines, as the engine draws them); when the pass does not make the
// number of events the runs add up to, and when there are no runs, every segment is of kind kEdge. corners:
// of all polygons, for the room reserved.
TDrawing EngineDrawing(int32_t handle, bool showHidden, size_t corners, const std::vector<TKindRun> &runs);

}  // namespace vislin
