// Every page line drawn once: pieces of a drawing that lie on one another (edges of different faces
// that the view lines up, pieces that overlap, a hidden piece under a visible one) are cut to what
// no other piece draws, so that a pen plotter draws no line twice.
#pragma once

#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/View.h"

namespace vislin {

// How far apart (in drawing units) two pieces may lie and still be one line on paper: 1e-4 of the
// drawing's larger side (of the camera's field of view when it has one), so that it means the same
// on any page the drawing is scaled to: 0.02 to 0.03 mm on an A4 page, a tenth of a thin pen's
// line, and well above the rounding of coordinates written with 6 significant digits that lets
// edges which the view lines up part by a little.
double OverlapTolerance(const TDrawing &drawing, const TView &view);

// The drawing with each stretch of a page line drawn by one piece only. A stretch of a segment is
// covered by another segment running the same way (their directions within 2.5 degrees) when it
// lies within tolerance of it all along and runs inside its extent, from where the one begins (or
// the other ends) to where the one ends (or the other begins): collinear pieces that overlap,
// however little or much, one lying wholly on the other, but not two pieces that cross or merely
// meet at a corner, even at a small angle. Of two segments that cover each other, the one of
// higher rank keeps the stretch and the other loses it: visible segments rank above hidden ones,
// then by kind (silhouette, boundary, crease, edge, intersection, line), then by their order in the
// drawing. So overlapping pieces of one kind become their union (A over [0, 2] and B over [1, 3] on
// one line: A, and B cut to [2, 3]), and a hidden piece lying under a visible one is left out where
// it does. Where a segment is cut at the end of the one that covers it, what it keeps ends on
// that end point, so that the pieces join there: moved onto it when that turns the piece by a
// quarter of a degree at most, else joined to it by a step (no longer than the tolerance), which
// keeps the piece from coming to lie on another line. What is left of a segment shorter than
// pointTolerance is left out, and a segment that short covers nothing. Uncovered polylines are
// kept as they are; the rest keep their runs of uncovered segments. Kinds stay, and 3D points,
// when the drawing carries them, are interpolated along their segments (as view3d projects them,
// or at the same fraction without it). Points that are not finite cover nothing and are kept.
// Near-linear in the number of segments (a grid of about as many cells, and buckets of
// directions within each).
TDrawing WithoutOverlaps(const TDrawing &drawing, double tolerance, double pointTolerance,
                         const TView *view3d = nullptr);
// The same for a drawing that is not needed afterwards: returned as it is when nothing covers
// anything.
TDrawing WithoutOverlaps(TDrawing &&drawing, double tolerance, double pointTolerance,
                         const TView *view3d = nullptr);

}  // namespace vislin
