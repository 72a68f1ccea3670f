// Where two planar faces pass through each other: the pieces of the line common to their planes
// that lie inside both faces (inside the contour, outside every hole).
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Xyz.h"

namespace kv {

// One ring of a face: closed, its last point repeats the first.
struct TRing {
  const TXyz *Points;
  int32_t Count;
};

// A planar face: its rings (the contour first, then the holes) and its plane.
struct TFaceRings {
  const TRing *Rings;
  int32_t RingCount;
  TXyz PlanePoint;
  TXyz PlaneNormal;  // unit length
};

struct TSegment3 {
  TXyz A, B;
};

// Appends to out the segments where faces f and g pass through each other, longer than tol.
// tol is the length below which points count as one (and below which a distance from a plane
// counts as zero). Faces whose planes are parallel within 1e-9 radians have no such line; pieces
// that run along an edge of either face (as where neighbouring faces of a mesh share an edge) are
// outline, not intersection, and are left out, as are pieces shorter than what the faces' own
// departure from planarity blurs.
void FaceIntersection(const TFaceRings &f, const TFaceRings &g, double tol, std::vector<TSegment3> &out);

}  // namespace kv
