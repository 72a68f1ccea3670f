/*
 * Implements the rounding and modulo helpers declared in the header, clamping or returning
 * unchanged the inputs the arithmetic cannot handle.
 */
#include "geometry/Tolerance.h"

#include <cmath>
#include <limits>

#include "support/Notice.h"

namespace kv {

int32_t FloorRound(double x) {
  double r = std::nearbyint(x - 0.4999999);
  // The negated comparisons also send NaN to INT32_MIN; for example, 3e10 clamps to INT32_MAX.
  if (!(r > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(r < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

int32_t IntMod(int32_t a, int32_t b) {
  if (b == 0) {
    Beep();
    return a;
  }
  // Widen so that INT32_MIN rem -1 cannot overflow.
  int64_t r = static_cast<int64_t>(a) % b;
  if (r < 0) r += b;
  return static_cast<int32_t>(r);
}

double FloatMod(double value, double period) {
  if (!(period > 0) || !std::isfinite(value)) return value;  // would never terminate otherwise
  // Removes whole periods in one step first, leaving about one period extra, so the loop runs a
  // few times: 100 with period 1 becomes 1, then 0.
  if (value > period * 4) value -= std::floor(value / period - 1) * period;
  while (FloatLess(period, value) || FloatEqual(period, value)) value -= period;
  if (value < -period * 4) value += std::floor(-value / period - 1) * period;
  while (FloatLess(value, 0)) value += period;
  return value;
}

}  // namespace kv
