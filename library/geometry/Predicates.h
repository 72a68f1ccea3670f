// Exact geometric predicates: the side of a line or plane a point lies on, the signs of the cross
// and dot products of two difference vectors, and the order of two crossings along a segment.
// Each is decided exactly for double inputs, with no tolerance: the answer is the sign of the
// expression computed in real arithmetic from the given doubles.
//
// Method: adaptive-precision arithmetic after Shewchuk ("Adaptive Precision Floating-Point
// Arithmetic and Fast Robust Geometric Predicates", 1997). The plain floating-point expression is
// computed first together with a bound on its rounding error; when its magnitude exceeds the bound
// its sign is right and it is returned at once (a few flops, inline here). Otherwise the value is
// refined out of line in stages of growing precision, ending in exact arithmetic on expansions
// (sums of doubles that hold a value without rounding).
//
// Range. The out-of-line stages first scale the inputs by a power of two (which changes no sign),
// so no absolute magnitude is too large or too small: inputs whose plain expression overflows or
// underflows are still decided exactly. What is required is that the nonzero coordinates of one
// call do not span too many orders of magnitude, so that no product formed in the exact stages
// underflows below the smallest double. The answer is exact when every nonzero coordinate is at
// least the largest coordinate magnitude of the call times
//   2^-480 (about 1e-144) for Orient2d, CrossSign and DotSign (products of two coordinates),
//   2^-300 (about 5e-91)  for Orient3d (products of three),
//   2^-210 (about 6e-64)  for CompareParameters (products of four).
// Beyond that there is no guarantee (the answer may be wrong, but nothing fails).
//
// Non-finite input: a call with any infinite or NaN coordinate returns 0 (0.0 for the value
// functions): no side is decided.
//
// The functions allocate nothing, throw nothing and keep no state; they may run on any thread.
// Their expansions live in fixed arrays on the stack: up to about 26 KB in the exact stage of
// CompareParameters, 8 KB in Orient3d's, about 1 KB in the others.
// They assume IEEE doubles rounded to nearest, without extended precision and without contraction
// into fused multiply-adds (the project compiles with -ffp-contract=off; x86-64 uses SSE2).
#pragma once

#include <cmath>

#include "geometry/XY.h"
#include "geometry/Xyz.h"

namespace kv {

namespace predicates_detail {

// Half the distance between 1 and the next double: the relative rounding error of one operation.
constexpr double kEpsilon = 0x1p-53;
// Error bounds of the plain expressions (Shewchuk's ccwerrboundA and o3derrboundA), relative to
// the sum of the magnitudes of their products.
constexpr double kOrient2dBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kOrient3dBound = (7.0 + 56.0 * kEpsilon) * kEpsilon;
// Added to every bound: a value within the smallest normal double of zero is never trusted, since
// products that underflow lose the relative accuracy the bounds assume.
constexpr double kUnderflowMargin = 0x1p-1022;
// The largest finite double.
constexpr double kMaxFinite = 0x1.fffffffffffffp1023;

// The refining stages of each predicate, called when the plain expression is too close to zero.
double Orient2dAdaptive(const TXY &a, const TXY &b, const TXY &c) noexcept;
double Orient3dAdaptive(const TXyz &a, const TXyz &b, const TXyz &c, const TXyz &d) noexcept;
double CrossAdaptive(const TXY &a, const TXY &b, const TXY &c, const TXY &d) noexcept;
double DotAdaptive(const TXY &a, const TXY &b, const TXY &c, const TXY &d) noexcept;

// -1, 0 or +1; 0 for NaN.
inline int SignOf(double v) noexcept {
  return (v > 0) - (v < 0);
}

}  // namespace predicates_detail

// A value whose sign is exactly the sign of (b - a) x (c - a) = (b.x - a.x)(c.y - a.y) -
// (b.y - a.y)(c.x - a.x): positive when a, b, c turn counterclockwise (y axis up), negative when
// they turn clockwise, zero when they lie on one line (or coincide). When the points are far from
// collinear the value is the plain floating-point expression above; near collinearity it is an
// estimate of the determinant whose sign is exact. It may be +-infinity when the determinant
// exceeds the double range, and +-the smallest subnormal double when it is nonzero but below it.
inline double Orient2d(const TXY &a, const TXY &b, const TXY &c) noexcept {
  using namespace predicates_detail;
  const double bax = b.x - a.x, cay = c.y - a.y, bay = b.y - a.y, cax = c.x - a.x;
  const double left = bax * cay;
  const double right = bay * cax;
  const double det = left - right;
  const double bound = kOrient2dBound * (std::fabs(left) + std::fabs(right)) + kUnderflowMargin;
  if (det > bound || -det > bound) return det;
  // Products of opposite signs leave no doubt about the sign of their difference. Nor does a
  // product that is exactly zero because a difference is (coinciding points, points level with
  // each other): shared corners and axis-aligned edges, the common near-zero cases, end here.
  // (Products beyond the double range, and non-finite input, go on to the refining stages.)
  if (!(std::fabs(left) <= kMaxFinite && std::fabs(right) <= kMaxFinite)) return Orient2dAdaptive(a, b, c);
  if ((left > 0 && right < 0) || (left < 0 && right > 0)) return det;
  const bool leftZero = bax == 0 || cay == 0, rightZero = bay == 0 || cax == 0;
  if (leftZero && (rightZero || right != 0)) return -right;
  if (rightZero && left != 0) return left;
  // Points that coincide (as neighbouring faces' shared corners do) lie on one line.
  if ((c.x == a.x && c.y == a.y) || (c.x == b.x && c.y == b.y) || (a.x == b.x && a.y == b.y)) return 0;
  return Orient2dAdaptive(a, b, c);
}

// The sign of Orient2d: +1 counterclockwise, -1 clockwise, 0 collinear (or non-finite input).
inline int Orient2dSign(const TXY &a, const TXY &b, const TXY &c) noexcept {
  return predicates_detail::SignOf(Orient2d(a, b, c));
}

// A value whose sign is exactly the sign of the determinant
//   | a.x - d.x  a.y - d.y  a.z - d.z |
//   | b.x - d.x  b.y - d.y  b.z - d.z |  =  (a - d) . ((b - d) x (c - d)).
//   | c.x - d.x  c.y - d.y  c.z - d.z |
// Sign convention (Shewchuk's): positive when d lies below the plane through a, b and c, where
// "above" is the side from which a, b, c appear counterclockwise; that is, positive when d lies
// on the side opposite to the right-handed normal (b - a) x (c - a). Negative when d lies above,
// zero when the four points lie in one plane (or three of them on one line, or any coincide).
// Example: a = (0,0,0), b = (1,0,0), c = (0,1,0) and d = (0,0,-1) give +1. The value is the plain
// expression when the points are far from coplanar and an estimate with the exact sign otherwise,
// with the same limits as Orient2d's.
inline double Orient3d(const TXyz &a, const TXyz &b, const TXyz &c, const TXyz &d) noexcept {
  using namespace predicates_detail;
  const double adx = a.x - d.x, bdx = b.x - d.x, cdx = c.x - d.x;
  const double ady = a.y - d.y, bdy = b.y - d.y, cdy = c.y - d.y;
  const double adz = a.z - d.z, bdz = b.z - d.z, cdz = c.z - d.z;
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double det = adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * std::fabs(adz) +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * std::fabs(bdz) +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * std::fabs(cdz);
  const double bound = kOrient3dBound * permanent + kUnderflowMargin;
  if (det > bound || -det > bound) return det;
  return Orient3dAdaptive(a, b, c, d);
}

// The sign of Orient3d: +1 when d lies below the plane of a, b, c (see Orient3d), -1 above, 0 in it.
inline int Orient3dSign(const TXyz &a, const TXyz &b, const TXyz &c, const TXyz &d) noexcept {
  return predicates_detail::SignOf(Orient3d(a, b, c, d));
}

// The exact sign of the cross product (b - a) x (d - c) = (b.x - a.x)(d.y - c.y) -
// (b.y - a.y)(d.x - c.x): +1 when the direction c->d turns counterclockwise from the direction
// a->b (y axis up), -1 clockwise, 0 when they are parallel or either has zero length.
inline int CrossSign(const TXY &a, const TXY &b, const TXY &c, const TXY &d) noexcept {
  using namespace predicates_detail;
  const double left = (b.x - a.x) * (d.y - c.y);
  const double right = (b.y - a.y) * (d.x - c.x);
  const double det = left - right;
  const double bound = kOrient2dBound * (std::fabs(left) + std::fabs(right)) + kUnderflowMargin;
  if (det > bound || -det > bound) return SignOf(det);
  return SignOf(CrossAdaptive(a, b, c, d));
}

// The exact sign of the dot product (b - a) . (d - c): +1 when the directions a->b and c->d are
// less than a quarter turn apart, -1 when more, 0 when perpendicular or either has zero length.
inline int DotSign(const TXY &a, const TXY &b, const TXY &c, const TXY &d) noexcept {
  using namespace predicates_detail;
  const double left = (b.x - a.x) * (d.x - c.x);
  const double right = (b.y - a.y) * (d.y - c.y);
  const double det = left + right;
  const double bound = kOrient2dBound * (std::fabs(left) + std::fabs(right)) + kUnderflowMargin;
  if (det > bound || -det > bound) return SignOf(det);
  return SignOf(DotAdaptive(a, b, c, d));
}

// Orders two crossings on one segment. The lines through b0, b1 and through c0, c1 cross the line
// of the segment a0->a1 at the parameters
//   t_b = ((b1 - b0) x (b0 - a0)) / ((b1 - b0) x (a1 - a0)),  t_c likewise with c0, c1,
// (0 at a0, 1 at a1; the lines are unbounded, so t may lie outside 0..1). Returns the exact sign of
// t_b - t_c: -1 when the b line crosses nearer a0 than the c line, +1 when farther, 0 when both
// cross at the same point (or are the same line). The sign is decided without dividing, from the
// products of the 2x2 determinants. Either line parallel to the segment (its denominator exactly
// zero, including b0 == b1, c0 == c1 or a0 == a1) has no crossing: the result is then 0.
int CompareParameters(const TXY &a0, const TXY &a1, const TXY &b0, const TXY &b1, const TXY &c0,
                      const TXY &c1) noexcept;

}  // namespace kv
