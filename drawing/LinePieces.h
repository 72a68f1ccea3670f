// The engine's lines (the user's and the intersection lines) as drawing pieces and lengths.
#pragma once

#include <vector>

#include "vislin/drawing.h"

namespace vislin {

// Appends the visible and (withHidden) hidden pieces of the lines to the drawing, one two-point
// polyline per piece: kLine for the user's lines, kIntersection for the others. With view3d, the
// pieces get their 3D points in model units from enginePoints3d (per line, its points in engine
// units as the engine holds them).
void AppendLines(const std::vector<TLineResult> &lines, const std::vector<std::vector<TXyz>> &enginePoints3d,
                 bool withHidden, const TView *view3d, TDrawing &out);

// Visible (or hidden) projected length of the intersection lines, in drawing-plane units.
double IntersectionLength(const std::vector<TLineResult> &lines, bool visible);

}  // namespace vislin
