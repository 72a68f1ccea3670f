// Text scanning shared by the mesh readers (OBJ and ASCII STL): whitespace-separated tokens and
// numbers, all over string_views of the lines without copying.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace vislin {

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The next whitespace-separated token of text at or after pos, advancing pos past it; empty when
// only whitespace is left.
inline std::string_view NextToken(std::string_view text, size_t &pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  const size_t start = pos;
  while (pos < text.size() && !IsBlank(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

enum class TNumberStatus { kOk, kMalformed, kNonFinite };

// The value of a well-formed decimal number (no leading '+') that from_chars found out of the range
// of double: +-0 when too small, +-infinity when too large. Such a number is below 1e-323 or above
// 1e308 in magnitude, so the decimal exponent of its first significant digit tells which. (strtod
// would do, but it depends on the locale.)
inline double OutOfRangeValue(std::string_view number) {
  const bool negative = !number.empty() && number[0] == '-';
  size_t i = negative ? 1 : 0;
  int64_t integerDigits = 0, digitsBeforeSignificant = 0;
  bool inFraction = false, significant = false;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    if (number[i] == '.') {
      inFraction = true;
      continue;
    }
    if (!inFraction) ++integerDigits;
    if (number[i] != '0') significant = true;
    if (!significant) ++digitsBeforeSignificant;
  }
  int64_t exponent = 0;
  if (i + 1 < number.size()) {
    std::string_view e = number.substr(i + 1);
    if (e[0] == '+') e.remove_prefix(1);
    if (!e.empty() && std::from_chars(e.data(), e.data() + e.size(), exponent).ec != std::errc()) {
      exponent = e[0] == '-' ? -1000000 : 1000000;  // beyond int64: either way far out of range
    }
  }
  const bool tooLarge = significant && integerDigits - 1 - digitsBeforeSignificant + exponent >= 0;
  const double magnitude = tooLarge ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

// Reads the whole token as a decimal floating-point number (an optional sign, '+' included, and an
// optional exponent). A value too small for a double reads as 0 (or a subnormal number); "nan",
// "inf" and values too large for a double are kNonFinite.
inline TNumberStatus ParseDouble(std::string_view token, double &value) {
  const char *first = token.data();
  const char *last = first + token.size();
  // from_chars takes no leading '+'.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ptr != last || first == last || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    return TNumberStatus::kMalformed;
  }
  if (ec == std::errc::result_out_of_range) value = OutOfRangeValue(std::string_view(first, last - first));
  return std::isfinite(value) ? TNumberStatus::kOk : TNumberStatus::kNonFinite;
}

// Reads the whole token as a decimal integer with an optional sign ('+' included). False when the
// token is no integer or does not fit into 64 bits.
inline bool ParseInteger(std::string_view token, int64_t &value) {
  const char *first = token.data();
  const char *last = first + token.size();
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && ptr == last && first != last;
}

// text for messages: '?' for each control character, so that bytes of a file cannot act on the
// terminal the message is shown on.
inline std::string Printable(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (const char c : text) s += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return s;
}

// "'token'" for messages (or with another quote): shortened when long and with '?' for control
// characters, since the token may come from a binary file read as text.
inline std::string Quoted(std::string_view token, char quote = '\'') {
  constexpr size_t kMaxShown = 40;
  std::string s(1, quote);
  s += Printable(token.substr(0, kMaxShown));
  if (token.size() > kMaxShown) s += "...";
  return s + quote;
}

}  // namespace vislin
