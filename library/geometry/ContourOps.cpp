/*
 * Whole-contour routines over raw point arrays: closing a 3D ring, its area normal, the doubled
 * signed 2D area, distance and nearness to the outline, and an even-odd inside test. Every edge
 * loop pairs each point with its predecessor, and the first point pairs with the last, so an open
 * ring and a closed one give the same edges. A closing duplicate only adds a zero-length edge,
 * which adds nothing to the sums and is never crossed.
 */
#include "geometry/ContourOps.h"

namespace kv {

void XyzArrayClose(TGrowArray &a) {
  if (a.Count <= 0) return;
  TXyz first = GrowItems<TXyz>(a)[0];
  // Closing only when the ends differ by more than GeoTolerance keeps an already closed ring from
  // gaining a second copy of its first point.
  if (XyzDistance(GrowItems<TXyz>(a)[a.Count - 1], first) > GeoTolerance) {
    GrowArraySetCount(a, a.Count + 1);
    GrowItems<TXyz>(a)[a.Count - 1] = first;
  }
}

TXyz XyzArrayNormal(const TXyz *p, int32_t count) {
  TXyz n{0, 0, 0};
  for (int32_t i = 0; i < count; ++i) {
    const TXyz &prev = p[i == 0 ? count - 1 : i - 1];
    n = XyzAdd(n, XyzCross(p[i], prev));
  }
  return n;
}

double XYArrayArea2(const TXY *p, int32_t count) {
  double s = 0;
  for (int32_t i = 0; i < count; ++i) {
    const TXY &prev = p[i == 0 ? count - 1 : i - 1];
    s += p[i].x * prev.y - p[i].y * prev.x;
  }
  return s;
}

double XYOutlineDistance(const TXY &q, const TXY *p, int32_t count) {
  double best = 1e300;
  for (int32_t i = 0, j = count - 1; i < count; j = i++) {
    TXY d = XYSub(p[i], p[j]);
    double len2 = XYDot(d, d);
    // A zero-length edge takes t = 0 and measures to its start point, and clamping keeps the foot
    // on the segment. Example: q (1,1) and edge (0,0)-(2,0) give t 0.5, foot (1,0) and distance 1.
    double t = len2 > 0 ? XYDot(XYSub(q, p[j]), d) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    double dist = XYDistance(q, XYAdd(p[j], XYScale(d, t)));
    if (dist < best) best = dist;
  }
  return best;
}

bool XYNearOutline(const TXY &q, const TXY *p, int32_t count, double margin) {
  const double m2 = margin * margin;
  for (int32_t i = 0, j = count - 1; i < count; j = i++) {
    const TXY &a = p[j], &b = p[i];
    // An edge whose two ends both lie more than margin beyond q on the same side, in x or in y,
    // cannot come within margin, so it is skipped untested.
    if ((q.x < a.x - margin && q.x < b.x - margin) || (q.x > a.x + margin && q.x > b.x + margin) ||
        (q.y < a.y - margin && q.y < b.y - margin) || (q.y > a.y + margin && q.y > b.y + margin))
      continue;
    const TXY d = XYSub(b, a);
    const double len2 = XYDot(d, d);
    double t = len2 > 0 ? XYDot(XYSub(q, a), d) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const TXY e = XYSub(q, XYAdd(a, XYScale(d, t)));
    if (XYDot(e, e) <= m2) return true;
  }
  return false;
}

bool XYPointInPolygon(const TXY &q, const TXY *p, int32_t count) {
  bool inside = false;
  for (int32_t i = 0, j = count - 1; i < count; j = i++) {
    const TXY &pi = p[i];
    const TXY &pj = p[j];
    // With the half-open y range [min, max), horizontal edges never count and never divide by
    // zero, and a vertex shared by two edges is counted once.
    if ((pi.y <= q.y && q.y < pj.y) || (pj.y <= q.y && q.y < pi.y)) {
      double xc = pi.x + (pj.x - pi.x) * (q.y - pi.y) / (pj.y - pi.y);
      // Each crossing strictly right of q toggles the result, giving the even-odd rule.
      if (xc > q.x) inside = !inside;
    }
  }
  return inside;
}

}  // namespace kv
