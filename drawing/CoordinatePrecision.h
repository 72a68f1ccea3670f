// The precision with which a file gives its coordinates, as the digits of its numbers show it:
// exporters write a fixed number of decimals (%.6f) or of significant digits (%g), or store single
// precision floats, and a coordinate is then known only to within half a unit of its last place.
#pragma once

#include <climits>
#include <string_view>

namespace vislin {

struct TCoordinatePrecision {
  // Numbers written with a fixed number of decimals: the unit of the last one (1e-6 for six
  // decimals); 0 otherwise.
  double decimalUnit = 0;
  // Numbers written with a fixed number of significant digits in base radix: the unit of the last
  // one relative to that of the first (1e-5 for six decimal digits, 2^-23 for single precision
  // floats); 0 otherwise.
  double significantUnit = 0;
  int radix = 10;

  // Single precision floats, as binary formats and Assimp's importers hold coordinates.
  static TCoordinatePrecision SinglePrecision() { return {0, 0x1p-23, 2}; }

  // The unit of the last place of a coordinate of magnitude m; 0 for numbers taken as exact.
  double UnitAt(double m) const;
};

// Gathers what the numbers of a file show of their precision, number by number.
class TDigitCounter {
 public:
  // A well-formed decimal number as written in the file ("-7.22836", "20.000000", "1.5e-3").
  void Note(std::string_view number);

  // The precision the numbers noted show:
  // - written with fixed decimals when one of them, written without an exponent, ends in a zero
  //   after the decimal point (as %.6f writes 20.000000; %g leaves such zeros out): the unit of
  //   the last decimal of the numbers with the most decimals;
  // - else written with a fixed number of significant digits when the longest numbers have at
  //   least four: the unit of the last of as many digits;
  // - else none: short numbers, as people write them, are taken as exact.
  TCoordinatePrecision Precision() const;

 private:
  int significant_ = 0;        // most significant digits of a number
  int lastPlace_ = INT_MAX;    // least power of ten of a number's last digit, without exponent
  bool trailingZero_ = false;  // a number without exponent ends in a zero after the point
};

}  // namespace vislin
