#include "hidden/PolygonCheck.h"

#include <algorithm>
#include <cmath>

#include "hidden/WorkScale.h"

namespace kv {
namespace {

double MaxNorm(const TXyz &a) {
  return std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
}

TXyz Unit(const TXyz &a) {
  return XyzScale(a, 1 / XyzLength(a));
}

}  // namespace

TPolygonCheck CheckPolygon(const TXyz *points, int32_t count) {
  TPolygonCheck r;
  if (points == nullptr || count < 3) {
    r.Reason = TRejectReason::kTooFewPoints;
    return r;
  }
  double largest = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!XyzIsFinite(points[i])) {
      r.Reason = TRejectReason::kNotFinite;
      return r;
    }
    largest = std::max(largest, MaxNorm(points[i]));
  }
  // Scaled by a power of two to coordinates of at most 1 (exact), the differences from the first
  // point cannot overflow.
  int exponent = 0;
  std::frexp(largest, &exponent);
  exponent = std::max(-1000, std::min(1000, exponent));  // keeps the factor itself finite and normal
  const double unit = std::ldexp(1.0, -exponent);
  const TXyz origin = XyzScale(points[0], unit);
  auto rel = [&](int32_t i) { return XyzSub(XyzScale(points[i], unit), origin); };
  double extent = 0;
  for (int32_t i = 1; i < count; ++i) extent = std::max(extent, MaxNorm(rel(i)));
  if (!(extent > 0)) {
    r.Reason = TRejectReason::kNoArea;
    return r;
  }
  // The area normal of the polygon scaled to extent 1; the sum of the cross products of
  // consecutive points does not change when every point moves by the same vector.
  const double k = 1 / extent;
  TXyz n{0, 0, 0};
  TXyz prev = XyzScale(rel(count - 1), k);
  int32_t xIndex = -1;
  for (int32_t i = 0; i < count; ++i) {
    const TXyz p = XyzScale(rel(i), k);
    n = XyzAdd(n, XyzCross(p, prev));
    if (xIndex < 0 && MaxNorm(p) > kRelativeTolerance) xIndex = i;
    prev = p;
  }
  // At the working extent the kernel takes a normal below its tolerance as zero; against extent 1
  // that bound shrinks with the square of the scale.
  const double bound = kRelativeTolerance / kWorkExtent;
  if (!(std::fabs(n.x) >= bound || std::fabs(n.y) >= bound || std::fabs(n.z) >= bound) || xIndex < 0) {
    r.Reason = TRejectReason::kNoArea;
    return r;
  }
  r.Plane.Origin = points[0];
  r.Plane.ZAxis = Unit(n);
  r.Plane.XAxis = Unit(rel(xIndex));
  r.Plane.YAxis = Unit(XyzCross(r.Plane.XAxis, r.Plane.ZAxis));
  r.Closed = MaxNorm(rel(count - 1)) * k <= kRelativeTolerance;
  return r;
}

}  // namespace kv
