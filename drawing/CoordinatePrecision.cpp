/*
 * Reads the precision of a file's coordinates from the digits of its numbers. Note tallies each
 * number's significant digits and decimals, Precision chooses a fixed decimal unit or a relative
 * significant-digit unit, and UnitAt turns that into an absolute unit at a given magnitude.
 */
#include "CoordinatePrecision.h"

#include <algorithm>
#include <cmath>

namespace vislin {

double TCoordinatePrecision::UnitAt(double m) const {
  double unit = decimalUnit;
  if (significantUnit > 0 && m > 0 && std::isfinite(m)) {
    // The power of the radix of the leading digit.
    const double leading =
        radix == 2 ? std::ldexp(1.0, std::ilogb(m)) : std::pow(10.0, std::floor(std::log10(m)));
    // The larger unit wins: with significantUnit 1e-5 and m = 347, leading is 100 and the unit is
    // 1e-3.
    unit = std::max(unit, significantUnit * leading);
  }
  return unit;
}

void TDigitCounter::Note(std::string_view number) {
  size_t i = 0;
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
  int significant = 0, fraction = 0;
  bool started = false, inFraction = false;
  char last = 0;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    const char c = number[i];
    if (c == '.') {
      inFraction = true;
      continue;
    }
    if (c < '0' || c > '9') return;  // not a number this counts
    started = started || c != '0';
    if (started) ++significant;
    if (inFraction) ++fraction;
    last = c;
  }
  const bool hasExponent = i < number.size();
  significant_ = std::max(significant_, significant);
  // A number with an exponent adds only its significant digits; its decimals mark no fixed place.
  if (!hasExponent) {
    lastPlace_ = std::min(lastPlace_, -fraction);
    trailingZero_ = trailingZero_ || (fraction > 0 && last == '0');
  }
}

TCoordinatePrecision TDigitCounter::Precision() const {
  TCoordinatePrecision p;
  if (trailingZero_ && lastPlace_ < 0) {
    p.decimalUnit = std::pow(10.0, lastPlace_);
  } else if (significant_ >= 4) {
    p.significantUnit = std::pow(10.0, 1 - significant_);
  }
  return p;
}

}  // namespace vislin
