// 3D points and vectors: the TXyz record and its arithmetic.
#pragma once

#include <cmath>

#include "geometry/Tolerance.h"

namespace kv {

// A 3D point or vector in world units; 24 bytes, x, y, z in this order.
struct TXyz {
  double x, y, z;
};
static_assert(sizeof(TXyz) == 24, "TXyz crosses the library boundary as 24 bytes");

inline TXyz MakeXyz(double x, double y, double z) {
  return TXyz{x, y, z};
}
inline TXyz XyzAdd(const TXyz &a, const TXyz &b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline TXyz XyzSub(const TXyz &a, const TXyz &b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline TXyz XyzScale(const TXyz &a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline double XyzDot(const TXyz &a, const TXyz &b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The right-handed cross product a x b.
inline TXyz XyzCross(const TXyz &a, const TXyz &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double XyzLength(const TXyz &a) {
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
inline double XyzDistance(const TXyz &a, const TXyz &b) {
  return XyzLength(XyzSub(a, b));
}
inline bool XyzEqual(const TXyz &a, const TXyz &b) {
  return FloatEqual(a.x, b.x) && FloatEqual(a.y, b.y) && FloatEqual(a.z, b.z);
}
inline bool XyzIsFinite(const TXyz &a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

// Unit vector of a; a itself when its length is zero within tolerance.
TXyz XyzNormalize(const TXyz &a);
inline void XyzNormalizeSelf(TXyz &a) {
  a = XyzNormalize(a);
}
// Unsigned angle between a and b in radians, 0..pi.
double XyzAngle(const TXyz &a, const TXyz &b);

}  // namespace kv
