// Points and vectors of the drawing plane (TXY), integer pixel points (TXYi) and 2D boxes.
#pragma once

#include <cmath>
#include <cstdint>

#include "geometry/Tolerance.h"
#include "geometry/Xyz.h"

namespace kv {

// A point of the drawing plane; 16 bytes, x then y.
struct TXY {
  double x, y;
};
static_assert(sizeof(TXY) == 16, "TXY crosses the library boundary as 16 bytes");

// A device (pixel) point.
struct TXYi {
  int32_t x, y;
};

// A 2D box, Min = (xmin, ymin), Max = (xmax, ymax).
struct TXYBox {
  TXY Min, Max;
};

inline TXY MakeXY(double x, double y) {
  return TXY{x, y};
}
inline TXYi MakeXYi(int32_t x, int32_t y) {
  return TXYi{x, y};
}
inline TXyz XYiToXyz(const TXYi &p) {
  return {double(p.x), double(p.y), 0.0};
}

inline TXY XYAdd(const TXY &a, const TXY &b) {
  return {a.x + b.x, a.y + b.y};
}
inline TXY XYSub(const TXY &a, const TXY &b) {
  return {a.x - b.x, a.y - b.y};
}
inline TXY XYScale(const TXY &a, double s) {
  return {a.x * s, a.y * s};
}
inline double XYDot(const TXY &a, const TXY &b) {
  return a.x * b.x + a.y * b.y;
}
inline double XYLength(const TXY &a) {
  return std::sqrt(a.x * a.x + a.y * a.y);
}
inline double XYDistance(const TXY &a, const TXY &b) {
  return XYLength(XYSub(a, b));
}
inline bool XYEqual(const TXY &a, const TXY &b) {
  return FloatEqual(a.x, b.x) && FloatEqual(a.y, b.y);
}
// a.y*b.x - a.x*b.y: positive when b points clockwise of a (y axis up). Note the sign: this is the
// negative of the usual orientation value.
inline double XYCross(const TXY &a, const TXY &b) {
  return a.y * b.x - a.x * b.y;
}
// a turned a quarter turn clockwise.
inline TXY XYPerp(const TXY &a) {
  return {a.y, -a.x};
}

// Unit vector of a; a itself when its length is zero within tolerance.
TXY XYNormalize(const TXY &a);
inline TXY XYSetLength(const TXY &a, double len) {
  return XYScale(XYNormalize(a), len);
}
// Unsigned angle between a and b in radians.
double XYAngle(const TXY &a, const TXY &b);
// True when direction c lies strictly inside the clockwise sweep from direction a to direction b.
// Directions collinear with a or b (within tolerance on the cross value) are never inside.
bool XYInSweep(const TXY &a, const TXY &b, const TXY &c);

// Widens box so that it holds p with a margin of one unit on every bound that p reaches or passes.
inline void BoxExtend(TXYBox &box, const TXY &p) {
  if (!(p.x > box.Min.x)) box.Min.x = p.x - 1;
  if (!(p.x < box.Max.x)) box.Max.x = p.x + 1;
  if (!(p.y > box.Min.y)) box.Min.y = p.y - 1;
  if (!(p.y < box.Max.y)) box.Max.y = p.y + 1;
}

// True when the boxes do not overlap (strict comparisons: touching boxes overlap).
inline bool BoxesDisjoint(const TXYBox &a, const TXYBox &b) {
  return a.Min.x > b.Max.x || b.Min.x > a.Max.x || a.Min.y > b.Max.y || b.Min.y > a.Max.y;
}

}  // namespace kv
