// Vector arithmetic on the public point types TXyz and TXY of vislin.h, for code that sees the
// library through its interface only: the client modules, the drawing layer, the tests and the benchmarks.
// The engine itself computes with the kernel's own types and functions (geometry/Xyz.h, geometry/XY.h).
//
// Each function spells its arithmetic out in a fixed order, so that results are the same to the bit
// wherever it is used (the project compiles with -ffp-contract=off, so nothing is fused either).
#pragma once

#include <cmath>

#include "vislin.h"

namespace vislin {
namespace vec {

inline TXyz Add(const TXyz &a, const TXyz &b) {
  return TXyz{a.x + b.x, a.y + b.y, a.z + b.z};
}
inline TXyz Sub(const TXyz &a, const TXyz &b) {
  return TXyz{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline TXyz Scale(const TXyz &a, double s) {
  return TXyz{a.x * s, a.y * s, a.z * s};
}
inline double Dot(const TXyz &a, const TXyz &b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The right-handed cross product a x b.
inline TXyz Cross(const TXyz &a, const TXyz &b) {
  return TXyz{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Euclidean length, sqrt(a . a).
inline double Length(const TXyz &a) {
  return std::sqrt(Dot(a, a));
}
// a times the reciprocal of its length. Nothing is checked: a zero vector gives NaN components.
inline TXyz Unit(const TXyz &a) {
  return Scale(a, 1 / Length(a));
}

// Unit(a), but a itself when its length is zero (a direction that may be missing).
inline TXyz UnitOrZero(const TXyz &a) {
  const double l = Length(a);
  return l > 0 ? Scale(a, 1 / l) : a;
}

// Whether both coordinates of a point of the plane are finite.
inline bool Finite(const TXY &p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}
// The distance between two points of the plane (std::hypot of their differences).
inline double Distance(const TXY &a, const TXY &b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace vec
}  // namespace vislin
