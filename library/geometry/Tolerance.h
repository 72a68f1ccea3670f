// Tolerant scalar comparisons and the integer helpers used along polygon positions.
#pragma once

#include <cstdint>

namespace kv {

// Absolute tolerance of coordinate comparisons, in coordinate units.
constexpr double GeoTolerance = 0.00001;

// True when abs(a - b) < GeoTolerance (strict).
inline bool FloatEqual(double a, double b) {
  double d = a - b;
  return d < GeoTolerance && d > -GeoTolerance;
}

// True when a is smaller than b by more than GeoTolerance.
inline bool FloatLess(double a, double b) {
  return a - b < -GeoTolerance;
}

// The integer nearest to x - 0.4999999, ties to even: floor(x), except that values less than 1e-7
// below an integer give that integer. Values beyond the 32-bit range are clamped.
int32_t FloorRound(double x);

// a mod b with a result in 0..b-1 for b > 0. b = 0 beeps and returns a unchanged.
int32_t IntMod(int32_t a, int32_t b);

// value reduced into about [0, period); a value equal to the period within tolerance becomes 0.
// period must be positive.
double FloatMod(double value, double period);

}  // namespace kv
