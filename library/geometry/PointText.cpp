/*
 * Converts points to and from the slash-separated text form with std::to_chars and
 * std::from_chars, which ignore the locale. Writing gives each coordinate two fixed decimals.
 * Reading splits at '/', trims blanks, checks the number grammar by hand, and only then converts
 * with from_chars. Malformed or missing fields surface as EConvertError from StrToFloat.
 */
#include "geometry/PointText.h"

#include <charconv>

#include "support/KvError.h"

namespace kv {

std::string FormatFloat2(double value) {
  // Room for the largest double in fixed notation: sign, 309 integer digits, point, two decimals.
  char buf[320];
  // Only negative values carry a minus sign; a negative zero is written as zero.
  if (value == 0) value = 0.0;
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  // A to_chars failure yields "0.00" instead of raising.
  if (res.ec != std::errc()) return "0.00";
  return std::string(buf, res.ptr);
}

std::string XyzToStr(const TXyz &p) {
  return FormatFloat2(p.x) + "/" + FormatFloat2(p.y) + "/" + FormatFloat2(p.z);
}

std::string XYToStr(const TXY &p) {
  return FormatFloat2(p.x) + "/" + FormatFloat2(p.y);
}

namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Skips a run of digits from i; returns how many were skipped.
size_t SkipDigits(std::string_view s, size_t &i) {
  size_t start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i - start;
}
}  // namespace

bool ParseNumber(std::string_view text, double &value) {
  size_t i = 0;
  // The hand check admits only sign, digits, an optional fraction and an optional exponent with
  // digits. Forms that from_chars would accept, such as "inf" or "nan", are rejected.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t intDigits = SkipDigits(text, i);
  size_t fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    fracDigits = SkipDigits(text, i);
  }
  // "." or "-" alone has no digits and fails here; "1." and ".5" pass.
  if (intDigits + fracDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (SkipDigits(text, i) == 0) return false;
  }
  if (i != text.size()) return false;
  // from_chars takes no leading '+'; its own syntax is a superset of what was checked above.
  const char *first = text.data() + (text[0] == '+' ? 1 : 0);
  double v = 0;
  auto res = std::from_chars(first, text.data() + text.size(), v, std::chars_format::general);
  // Overflow such as "1e400" counts as malformed instead of producing infinity.
  if (res.ec == std::errc::result_out_of_range) return false;
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
  value = v;
  return true;
}

double StrToFloat(std::string_view text) {
  // Only spaces are trimmed. An empty or all-blank text leaves an empty core, which ParseNumber
  // rejects.
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  std::string_view core = b == std::string_view::npos ? std::string_view() : text.substr(b, e - b + 1);
  double v = 0;
  if (!ParseNumber(core, v))
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return v;
}

std::vector<std::string> SplitFields(std::string_view text, char separator, size_t maxFields) {
  std::vector<std::string> fields;
  if (text.empty() || maxFields == 0) return fields;
  std::string_view rest = text;
  size_t pos;
  // Splitting stops once maxFields - 1 fields are taken, and the rest, separators included,
  // becomes the last field. "a/ b/c" with maxFields 2 gives "a" and "b/c".
  while (fields.size() + 1 < maxFields && (pos = rest.find(separator)) != std::string_view::npos) {
    fields.emplace_back(rest.substr(0, pos));
    rest.remove_prefix(pos + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  // The remainder is always appended, so text without a separator gives one field and a trailing
  // separator gives an empty last field.
  fields.emplace_back(rest);
  return fields;
}

namespace {
std::string_view FieldOrEmpty(const std::vector<std::string> &f, size_t i) {
  // A missing field becomes an empty view, which StrToFloat rejects, so short input raises instead
  // of reading past the vector.
  return i < f.size() ? std::string_view(f[i]) : std::string_view();
}
}  // namespace

void StrToXyz(std::string_view text, TXyz &p) {
  std::vector<std::string> f = SplitFields(text, '/');
  p.x = StrToFloat(FieldOrEmpty(f, 0));
  p.y = StrToFloat(FieldOrEmpty(f, 1));
  p.z = StrToFloat(FieldOrEmpty(f, 2));
}

void StrToXY(std::string_view text, TXY &p) {
  std::vector<std::string> f = SplitFields(text, '/');
  p.x = StrToFloat(FieldOrEmpty(f, 0));
  p.y = StrToFloat(FieldOrEmpty(f, 1));
}

}  // namespace kv
