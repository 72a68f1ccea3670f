// Decomposition of a planar face with holes into triangles, for renderers that fill only convex
// polygons without holes. Each hole is joined to the outer ring by a bridge at the closest pair of
// points, which turns the face into one polygon that passes every bridge once in each direction;
// ears are then cut off that polygon one by one. On request the triangles are split further until
// their perimeter does not exceed a resolution. Everything works on the 3D points of one plane and
// decides convexity against the polygon's own normal, so no projection is needed.
//
// Input faces are never changed: the operations work on copies. Bad input (rings of fewer than
// three points, rings without area, points that are not finite, holes outside the ring) produces
// fewer pieces or none, never an endless loop or a crash.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/GrowArray.h"
#include "geometry/PointLists.h"
#include "geometry/Xyz.h"

namespace kv {

// A working polygon: its points in order. Whether the last repeats the first is said where it matters.
using TXyzPolygon = std::vector<TXyz>;

// Distances at or above this bound never make a bridge.
constexpr double kNoBridge = 1e10;

// Finer levels of splitting than this are not made: a triangle becomes at most 4^8 pieces, however
// small the resolution (a resolution far below the face's size would otherwise exhaust memory).
constexpr int32_t kMaxSubdivideDepth = 8;

// The closest approach of a polygon M and a hole H: the bridge runs from position RPos + TR along M
// to position SPos + TS along H. Distance is kNoBridge when no pair was found.
struct TClosestPair {
  double Distance = kNoBridge;
  int32_t RPos = 0;
  double TR = 0;
  int32_t SPos = 0;
  double TS = 0;
};

// Appends closed triangles (4 points, the first repeated) covering face (ring 0 outer, then holes) to out.
void DecomposeFace(const TlistOFxyzArray &face, TlistOFxyzArray &out);

// Appends open triangles (3 points) to out: every triangle of pieces split until its perimeter is at
// most resolution.
void RefinePieces(const TlistOFxyzArray &pieces, TlistOFxyzArray &out, double resolution);

// The point at position x (edge index plus fraction, wrapping both ways) along the count points at p.
TXyz PointAt(const TXyz *p, int32_t count, double x);
// The point at position x along a point array.
TXyz PointAt(const TGrowArray &poly, double x);
// The point at position x along a working polygon.
inline TXyz PointAt(const TXyzPolygon &poly, double x) {
  return PointAt(poly.data(), static_cast<int32_t>(poly.size()), x);
}

// The building blocks of the decomposition, in the order in which it uses them.

// One closed polygon M: the outer ring of face with every usable hole spliced in; empty without a ring.
TXyzPolygon MergeHoles(const TlistOFxyzArray &face);

// The shortest bridge between the points and edges of m and those of h (both closed).
TClosestPair ClosestPair(const TXyzPolygon &m, const TXyzPolygon &h);

// m up to point rPos, then h cyclically from sPos, then h[sPos] and m[rPos] again, then the rest of m.
TXyzPolygon SpliceHole(const TXyzPolygon &m, const TXyzPolygon &h, int32_t rPos, int32_t sPos);

// Cuts ears off the polygon m (closed or open) and appends them to out as closed triangles.
void CutEars(const TXyzPolygon &m, TlistOFxyzArray &out);

// Drops every point equal (XyzEqual) to the point after it, the last point's successor being point 0.
void RemoveDuplicates(TXyzPolygon &w);

// +1 when the corner p0-p1-p2 turns convex seen against the polygon normal n, -1 reflex, 0 straight.
int32_t Turn(const TXyz &p0, const TXyz &p1, const TXyz &p2, const TXyz &n);

// The first index i whose corner w[i], w[i+1], w[i+2] is an ear of w; -1 when there is none.
int32_t FindEar(const TXyzPolygon &w, const TXyz &n);

// Appends the n points of w from s on (wrapping) plus w[s] to out unless they enclose no area, then
// removes the n - 2 points after w[s] from w.
void EmitPiece(TXyzPolygon &w, int32_t s, int32_t n, TlistOFxyzArray &out);

// Appends the triangle a, b, c to out as open triangles, split into four at the edge midpoints while
// the perimeter exceeds resolution (at most kMaxSubdivideDepth levels; no split when resolution is not
// a positive number).
void SubdivideTriangle(const TXyz &a, const TXyz &b, const TXyz &c, double resolution, TlistOFxyzArray &out);

}  // namespace kv
