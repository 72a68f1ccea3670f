/*
 * Normalizes 3D vectors and measures the angle between them with atan2.
 */
#include "geometry/Xyz.h"

namespace kv {

TXyz XyzNormalize(const TXyz &a) {
  double len = XyzLength(a);
  if (FloatEqual(len, 0)) return a;
  double k = 1.0 / len;
  return {a.x * k, a.y * k, a.z * k};
}

double XyzAngle(const TXyz &a, const TXyz &b) {
  TXyz bn = XyzNormalize(b);
  double c1 = XyzDot(a, bn);
  TXyz n = XyzNormalize(XyzCross(a, bn));
  // c2 equals the length of a x bn, never negative, so atan2 stays within 0..pi.
  double c2 = XyzDot(a, XyzCross(bn, n));
  return std::atan2(c2, c1);
}

}  // namespace kv
