#include "PageLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace vislin {
namespace {

struct TBox {
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  bool Empty() const { return minX > maxX; }
  void Add(const TXY &p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  void Add(const TPolylines &lines) {
    for (const TXY &p : lines.AllPoints()) Add(p);
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// value in the shortest form that reads back the same ("nan" and "inf" included), for messages.
std::string Shortest(double value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Length of the well-formed UTF-8 sequence at s[i] if its code point is a character XML 1.0
// allows, else 0.
size_t XmlCharLength(const std::string &s, size_t i) {
  const auto byte = [&](size_t k) { return k < s.size() ? static_cast<uint8_t>(s[k]) : 0; };
  const uint8_t b0 = byte(i);
  if (b0 < 0x80) return (b0 >= 0x20 || b0 == '\t' || b0 == '\n' || b0 == '\r') ? 1 : 0;
  size_t length;
  uint32_t code;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    code = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    code = b0 & 0x07;
  } else {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    const uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates, beyond U+10FFFF and the non-characters U+FFFE/U+FFFF are refused.
  static const uint32_t kMinCode[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kMinCode[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || code == 0xFFFE ||
      code == 0xFFFF)
    return 0;
  return length;
}

// The layout on a fixed page: the box scaled to fit inside the margins both ways, centred.
TPageLayout FixedPageLayout(const TBox &box, const TStyle &style) {
  const TPageSize &page = style.page;
  if (!(std::isfinite(page.widthMm) && page.widthMm > 0 && std::isfinite(page.heightMm) && page.heightMm > 0))
    throw std::runtime_error("invalid page size " + Shortest(page.widthMm) + " x " + Shortest(page.heightMm) +
                             " mm");
  if (std::min(page.widthMm, page.heightMm) - 2 * style.marginMm <= 0)
    throw std::runtime_error("the page (" + Shortest(page.widthMm) + " x " + Shortest(page.heightMm) +
                             " mm) must be larger than twice the margin (" + Shortest(style.marginMm) +
                             " mm) each way");
  TPageLayout layout;
  layout.pageWidthMm = page.widthMm;
  layout.pageHeightMm = page.heightMm;
  const double roomX = page.widthMm - 2 * style.marginMm, roomY = page.heightMm - 2 * style.marginMm;
  double contentWidthMm = 0, contentHeightMm = 0;
  if (!box.Empty()) {
    const double width = box.maxX - box.minX, height = box.maxY - box.minY;
    // The smaller of the scales that fill the room across and down; a side of no length sets none.
    double scale = HUGE_VAL;
    if (width > 0) scale = roomX / width;
    if (height > 0) scale = std::min(scale, roomY / height);
    // A huge scale (a drawing a few ulps wide) would overflow; such drawings, and single points,
    // stay at 1:1.
    if (std::isfinite(scale) && scale > 0 && std::isfinite(width * scale) && std::isfinite(height * scale))
      layout.mmPerUnit = scale;
    contentWidthMm = width * layout.mmPerUnit;
    contentHeightMm = height * layout.mmPerUnit;
    layout.originX = box.minX;
    layout.originY = box.maxY;
  }
  layout.offsetXMm = style.marginMm + (roomX - contentWidthMm) / 2;
  layout.offsetYMm = style.marginMm + (roomY - contentHeightMm) / 2;
  return layout;
}

}  // namespace

TPageLayout MakePageLayout(const TDrawing &drawing, const TStyle &style) {
  if (!std::isfinite(style.marginMm) || style.marginMm < 0)
    throw std::runtime_error("invalid margin " + Shortest(style.marginMm) + " mm");
  if (style.page.widthMm != 0 || style.page.heightMm != 0) {
    TBox box;
    box.Add(drawing.visible);
    if (style.showHidden) box.Add(drawing.hidden);
    return FixedPageLayout(box, style);
  }
  if (!std::isfinite(style.widthMm) || style.widthMm - 2 * style.marginMm <= 0)
    throw std::runtime_error("the page width (" + Shortest(style.widthMm) +
                             " mm) must be larger than twice the margin (" + Shortest(style.marginMm) +
                             " mm)");
  TBox box;
  box.Add(drawing.visible);
  if (style.showHidden) box.Add(drawing.hidden);

  TPageLayout layout;
  layout.pageWidthMm = style.widthMm;
  const double roomMm = style.widthMm - 2 * style.marginMm;
  double contentWidthMm = 0, contentHeightMm = 0;
  if (!box.Empty()) {
    const double width = box.maxX - box.minX, height = box.maxY - box.minY;
    // The width the page is fitted to: the drawing's own, or a wider one for very thin drawings.
    const double fitWidth = std::max(width, height / kMaxAspect);
    if (fitWidth > 0) layout.mmPerUnit = roomMm / fitWidth;
    // A huge scale (a drawing a few ulps wide) would overflow; such drawings stay at 1:1.
    if (!std::isfinite(layout.mmPerUnit) || !std::isfinite(height * layout.mmPerUnit)) layout.mmPerUnit = 1;
    contentWidthMm = width * layout.mmPerUnit;
    contentHeightMm = height * layout.mmPerUnit;
    layout.originX = box.minX;
    layout.originY = box.maxY;
  }
  layout.pageHeightMm = std::max(contentHeightMm + 2 * style.marginMm, kMinPageMm);
  layout.offsetXMm = style.marginMm + (roomMm - contentWidthMm) / 2;
  layout.offsetYMm = (layout.pageHeightMm - contentHeightMm) / 2;
  return layout;
}

TRgb ParseColor(const std::string &text) {
  int digits[6];
  bool ok = text.size() == 7 && text[0] == '#';
  for (size_t i = 0; ok && i < 6; ++i) ok = (digits[i] = HexDigit(text[i + 1])) >= 0;
  if (!ok) throw std::runtime_error("invalid color '" + text + "': use #rrggbb");
  TRgb color;
  color.r = static_cast<uint8_t>(digits[0] * 16 + digits[1]);
  color.g = static_cast<uint8_t>(digits[2] * 16 + digits[3]);
  color.b = static_cast<uint8_t>(digits[4] * 16 + digits[5]);
  return color;
}

std::string FormatColor(const TRgb &color) {
  static const char kHex[] = "0123456789abcdef";
  std::string s = "#";
  for (uint8_t c : {color.r, color.g, color.b}) {
    s += kHex[c >> 4];
    s += kHex[c & 15];
  }
  return s;
}

namespace {

// What WriteNumber writes, the slow way: std::to_chars with four decimals, trimmed.
char *WriteNumberByToChars(char *out, double value) {
  char buffer[kMaxNumberLength];
  std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  if (r.ec != std::errc()) {  // beyond 1e50 mm: not a page coordinate anyone can use
    *out = '0';
    return out + 1;
  }
  char *end = r.ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {  // "-0.0000" trimmed
    *out = '0';
    return out + 1;
  }
  return std::copy(buffer, end, out);
}

}  // namespace

char *WriteNumber(char *out, double value) {
  if (!std::isfinite(value)) value = 0;
  // The value in ten-thousandths, rounded: y is value * 1e4 within half an ulp, below 2^-13 for
  // |y| < 2^40, so y rounds to the same integer as the exact product unless its fraction lies
  // within that of one half. Those values, and larger ones, take the exact way.
  const double y = value * 1e4;
  if (!(std::fabs(y) < 0x1p40)) return WriteNumberByToChars(out, value);
  const double down = std::floor(y);
  if (std::fabs(y - down - 0.5) < 0x1p-10) return WriteNumberByToChars(out, value);
  const auto n = static_cast<int64_t>(y - down < 0.5 ? down : down + 1);
  if (n == 0) {
    *out = '0';
    return out + 1;
  }
  uint64_t magnitude = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
  if (n < 0) *out++ = '-';
  const uint64_t whole = magnitude / 10000;
  auto fraction = static_cast<uint32_t>(magnitude % 10000);
  out = std::to_chars(out, out + 24, whole).ptr;
  if (fraction != 0) {
    int digits = 4;
    while (fraction % 10 == 0) fraction /= 10, --digits;
    *out++ = '.';
    for (int i = digits - 1; i >= 0; --i, fraction /= 10) out[i] = static_cast<char>('0' + fraction % 10);
    out += digits;
  }
  return out;
}

void AppendNumber(std::string &out, double value) {
  char buffer[kMaxNumberLength];
  out.append(buffer, WriteNumber(buffer, value));
}

std::string FormatNumber(double value) {
  std::string s;
  AppendNumber(s, value);
  return s;
}

std::string CleanText(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = XmlCharLength(text, i);
    if (length == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

void CheckStyle(const TStyle &style) {
  auto check = [](double value, bool ok, const char *what) {
    if (!std::isfinite(value) || !ok)
      throw std::runtime_error(std::string("invalid ") + what + " " + Shortest(value));
  };
  check(style.visibleStrokeMm, style.visibleStrokeMm >= 0, "stroke width");
  check(style.hiddenStrokeMm, style.hiddenStrokeMm >= 0, "stroke width");
}

}  // namespace vislin
