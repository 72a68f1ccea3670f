// What every output format shares, so that SVG, PNG, PDF, DXF and HPGL agree: the page layout (the
// drawing scaled to the page width minus the margins, the page height following the drawing's
// proportions, or fitted and centred on a fixed page; y flipped: page coordinates run in
// millimetres from the top left), the dash pattern, colors, number formatting and text cleaning.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Style.h"

namespace vislin {

// Dash pattern of hidden lines on the page: drawn length, then gap.
constexpr double kDashOnMm = 1.2;
constexpr double kDashOffMm = 0.8;
// Least page height (an empty drawing without margins still gets a page).
constexpr double kMinPageMm = 1.0;
// A drawing taller than this many times its width is fitted as if it were only this tall, so it is
// narrower than the page, centred: very thin drawings do not give absurdly tall pages.
constexpr double kMaxAspect = 10.0;
constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;

struct TPageLayout {
  double pageWidthMm = 0;
  double pageHeightMm = 0;
  double mmPerUnit = 1;  // drawing units to millimetres
  // Page position of a drawing point: x = offsetXMm + (p.x - originX) * mmPerUnit,
  // y = offsetYMm + (originY - p.y) * mmPerUnit.
  double originX = 0, originY = 0;
  double offsetXMm = 0, offsetYMm = 0;

  TXY ToPage(const TXY &p) const {
    return {offsetXMm + (p.x - originX) * mmPerUnit, offsetYMm + (originY - p.y) * mmPerUnit};
  }
  // The page position with y up from the bottom left corner of the page, as CAD programs and
  // plotters count.
  TXY ToPageYUp(const TXY &p) const {
    const TXY q = ToPage(p);
    return {q.x, pageHeightMm - q.y};
  }
};

// Lays out the page for the drawing: the bounding box of the visible lines (and of the hidden ones
// when style.showHidden) fills the page width less twice the margin; the page height is the
// scaled box height plus twice the margin. Drawings taller than kMaxAspect times their width,
// single points and empty drawings are centred horizontally (an empty drawing gives a page
// 2 * margin high). With a fixed page (style.page) the box is scaled to fit inside its margins
// both ways and centred on it; a box without width or height is fitted by its other side, a single
// point and an empty drawing are drawn at 1 mm per unit in the middle. Non-finite points are
// ignored. Throws std::runtime_error when the style's width or page and margin leave no room for
// a drawing.
TPageLayout MakePageLayout(const TDrawing &drawing, const TStyle &style);

// The drawing point at the page's top left corner, where a plotter's pen starts.
TXY PageCorner(const TPageLayout &layout);

// An sRGB color with channels 0..255.
struct TRgb {
  uint8_t r = 0, g = 0, b = 0;
};

// Parses "#rrggbb" (hex digits in either case). Throws std::runtime_error naming the text
// otherwise.
TRgb ParseColor(const std::string &text);
// "#rrggbb" in lower case.
std::string FormatColor(const TRgb &color);

// Calls visit(first, count) for each run of at least two consecutive finite points of the
// polyline; a non-finite point splits the polyline.
template <class TVisit>
void ForEachFiniteRun(const TPolyline &line, TVisit visit) {
  const TPointSpan &p = line.points;
  size_t start = 0;
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i < p.size() && std::isfinite(p[i].x) && std::isfinite(p[i].y)) continue;
    if (i - start >= 2) visit(p.data() + start, i - start);
    start = i + 1;
  }
}

// Most characters WriteNumber writes.
constexpr size_t kMaxNumberLength = 64;

// Writes value at out with at most four decimals, trailing zeros (and a bare '.') trimmed, '.' as
// the decimal separator whatever the locale, and "0" for values that round to zero; non-finite
// values are written as "0". The digits are those of the value rounded correctly to four decimals
// (as std::to_chars gives them). Returns the end of what was written (at most kMaxNumberLength
// characters).
char *WriteNumber(char *out, double value);
// WriteNumber appended to out.
void AppendNumber(std::string &out, double value);
std::string FormatNumber(double value);

// text as valid UTF-8 holding only characters XML 1.0 allows: each byte of an invalid sequence and
// each control character other than tab, line feed and carriage return becomes U+FFFD.
std::string CleanText(const std::string &text);

// Checks the stroke widths of the style: finite and >= 0. Throws std::runtime_error otherwise.
void CheckStyle(const TStyle &style);

}  // namespace vislin
