#include "geometry/XY.h"

namespace kv {

TXY XYNormalize(const TXY &a) {
  double len = XYLength(a);
  if (FloatEqual(len, 0)) return a;
  double k = 1.0 / len;
  return {a.x * k, a.y * k};
}

double XYAngle(const TXY &a, const TXY &b) {
  return XyzAngle({a.x, a.y, 0}, {b.x, b.y, 0});
}

bool XYInSweep(const TXY &a, const TXY &b, const TXY &c) {
  if (XYCross(a, b) < -GeoTolerance) {
    // The clockwise sweep from a to b exceeds a half turn.
    return XYCross(a, c) > GeoTolerance || XYCross(c, b) > GeoTolerance;
  }
  return XYCross(a, c) > GeoTolerance && XYCross(c, b) > GeoTolerance;
}

}  // namespace kv
