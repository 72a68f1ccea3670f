// Operations on whole contours: closing, area normal, signed area, point in polygon.
#pragma once

#include "geometry/GrowArray.h"
#include "geometry/XY.h"
#include "geometry/Xyz.h"

namespace kv {

// Appends a copy of the first point when the last lies farther than 1e-5 from it.
void XyzArrayClose(TGrowArray &a);
// Sum of XyzCross(p[i], p[i-1]) (p[-1] the last point): perpendicular to a planar contour, twice
// its area long, pointing to the side from which the contour runs clockwise.
TXyz XyzArrayNormal(const TXyz *p, int32_t count);
inline TXyz XyzArrayNormal(const TGrowArray &a) {
  return XyzArrayNormal(GrowItems<TXyz>(a), a.Count);
}
// Twice the signed area, positive when the polygon runs clockwise with the y axis up.
double XYArrayArea2(const TXY *p, int32_t count);
inline double XYArrayArea2(const TGrowArray &a) {
  return XYArrayArea2(GrowItems<TXY>(a), a.Count);
}
// Distance of q from the nearest edge of the polygon p (closed or open: the last point is joined to
// the first); 1e300 for an empty polygon.
double XYOutlineDistance(const TXY &q, const TXY *p, int32_t count);
// Whether q lies within margin of an edge of the polygon p (closed or open, as XYOutlineDistance):
// XYOutlineDistance(q, p, count) <= margin, with an early end and without square roots.
bool XYNearOutline(const TXY &q, const TXY *p, int32_t count, double margin);
// Crossing-number test along a ray towards +x with a half-open rule on y; exact comparisons.
bool XYPointInPolygon(const TXY &q, const TXY *p, int32_t count);
inline bool XYPointInPolygon(const TXY &q, const TGrowArray &a) {
  return XYPointInPolygon(q, GrowItems<TXY>(a), a.Count);
}

}  // namespace kv
