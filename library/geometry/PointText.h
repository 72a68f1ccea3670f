// The short text form of points ("1.50/-2.00/0.33") and the locale-independent number syntax.
// The decimal separator is always '.', whatever the locale, for writing and for reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/XY.h"
#include "geometry/Xyz.h"

namespace kv {

// Pattern of the text form: two decimals, at least one integer digit.
constexpr const char *PointFormat = "0.00";

// Formats value with two decimals, '.' as decimal separator, no thousands separator.
std::string FormatFloat2(double value);
// "x/y/z", each number with PointFormat.
std::string XyzToStr(const TXyz &p);
// "x/y", each number with PointFormat.
std::string XYToStr(const TXY &p);

// Parses text that is exactly a number: optional sign, digits, optionally '.' and digits,
// optionally 'E' or 'e' with optional sign and digits. No blanks. Returns false when malformed.
bool ParseNumber(std::string_view text, double &value);
// As ParseNumber with leading and trailing blanks allowed; raises EConvertError when malformed.
double StrToFloat(std::string_view text);

// Splits text at separator into at most 12 fields; spaces right after a separator are dropped,
// the text after the eleventh separator stays in the last field. An empty text gives no fields.
std::vector<std::string> SplitFields(std::string_view text, char separator, size_t maxFields = 12);

// Fields 0, 1, 2 of "x/y/z" into p (further fields ignored). Raises EConvertError on an empty or
// malformed field; components assigned before the failing field keep their new values.
void StrToXyz(std::string_view text, TXyz &p);
// Fields 0 and 1 of "x/y" into p, as StrToXyz.
void StrToXY(std::string_view text, TXY &p);

}  // namespace kv
