// Page sizes by name: the ISO and US paper sizes a plotter or printer takes, or any width x height.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "vislin/drawing.h"

namespace vislin {
namespace {

// Bounds of a page side, those of the tool's --width.
constexpr double kMinSideMm = 1, kMaxSideMm = 10000;

struct TNamedPage {
  const char *name;  // lower case
  TPageSize portrait;
};

constexpr TNamedPage kPages[] = {
    {"a4", {210, 297}},
    {"a3", {297, 420}},
    {"a2", {420, 594}},
    {"letter", {215.9, 279.4}},
};

// The number the whole text is, as std::from_chars reads it (no sign), or NaN.
double Side(const std::string &text) {
  double v = NAN;
  const char *last = text.data() + text.size();
  const auto r = std::from_chars(text.data(), last, v);
  return text.empty() || r.ec != std::errc() || r.ptr != last ? NAN : v;
}

}  // namespace

TPageSize PageSizeOf(const std::string &name, bool landscape) {
  std::string lower = name;
  for (char &c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  TPageSize page;
  const auto named = std::find_if(std::begin(kPages), std::end(kPages),
                                  [&lower](const TNamedPage &p) { return lower == p.name; });
  if (named != std::end(kPages)) {
    page = named->portrait;
  } else {
    const size_t x = lower.find('x');
    if (x == std::string::npos)
      throw std::invalid_argument(
          "expected a page A4, A3, A2, letter or WIDTHxHEIGHT in mm (such as 300x200), not '" + name + "'");
    page.widthMm = Side(lower.substr(0, x));
    page.heightMm = Side(lower.substr(x + 1));
    if (std::isnan(page.widthMm) || std::isnan(page.heightMm))
      throw std::invalid_argument("expected a page size WIDTHxHEIGHT in mm (such as 300x200), not '" + name +
                                  "'");
    const auto inRange = [](double side) { return side >= kMinSideMm && side <= kMaxSideMm; };
    if (!inRange(page.widthMm) || !inRange(page.heightMm))
      throw std::invalid_argument("the page width and height must be from 1 to 10000 mm, not '" + name + "'");
  }
  if (landscape && page.widthMm < page.heightMm) std::swap(page.widthMm, page.heightMm);
  return page;
}

}  // namespace vislin
