// Joining of drawn pieces into long polylines, so that a pen plotter lifts its pen as rarely as
// possible.
#pragma once

#include <vector>

#include "Drawing.h"

namespace vd {

// Joins pieces whose end points lie within tolerance of each other (a negative tolerance counts as
// 0, which joins only equal points). First each piece loses consecutive points within tolerance of
// the point kept before them (its last point stays, replacing the previous one if need be); pieces
// left with fewer than two points or shorter than tolerance are dropped. Then, greedily: the
// lowest-numbered unused piece starts a polyline, which grows at its end, then at its start, by
// the lowest-numbered unused piece with an end point near the polyline's end point, reversed when
// needed; the shared point is kept once (the polyline's). A polyline whose ends meet within
// tolerance ends exactly on its first point. Output order follows the starting pieces; the result
// depends only on the input. Runs in about linear time (a hash grid on the end points).
std::vector<TPolyline> JoinPolylines(const std::vector<TPolyline> &pieces, double tolerance);

// The drawing cut into single segments, each drawn once: a segment whose ends (in either
// direction) match those of an earlier one within about tolerance is dropped, and so is a hidden
// segment that a visible one already draws. Two faces that share an edge both report it; a plotter
// should draw it once.
TDrawing WithoutDuplicateSegments(const TDrawing &drawing, double tolerance);

}  // namespace vd
