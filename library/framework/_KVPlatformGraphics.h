// Colours, pens and brush styles as the framework stores them.
//
// A colour is a 32-bit RGB value with red in the low byte, then green, then blue. A value with its
// top bit set names a system colour instead (its low byte is the index of the colour in the
// system's colour scheme); ColorToRGB resolves it.
#pragma once

#include <cstdint>

namespace kv {

using TColor = int32_t;

// A plain RGB colour from its three components.
constexpr TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<TColor>(red | (green << 8) | (blue << 16));
}

constexpr TColor kColorBlack = 0x000000;
constexpr TColor kColorWhite = 0xFFFFFF;
constexpr TColor kColorGray = 0x808080;
constexpr TColor kColorRed = 0x0000FF;
constexpr TColor kColorGreen = 0x00FF00;
constexpr TColor kColorBlue = 0xFF0000;

// Bit that marks a system colour, and the number of system colours known.
constexpr uint32_t kSystemColorFlag = 0x80000000u;
constexpr int32_t kSystemColorCount = 31;

// The colour value that names system colour index (0 .. kSystemColorCount-1).
constexpr TColor SystemColor(int32_t index) {
  return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index & 0xFF));
}
constexpr TColor kColorWindow = SystemColor(5);
constexpr TColor kColorWindowText = SystemColor(8);
constexpr TColor kColorBtnFace = SystemColor(15);

// A plain RGB value: a system colour is replaced by its value in the standard colour scheme (an
// unknown index gives black); any other value is returned as it is.
TColor ColorToRGB(TColor color);

// Pen styles; stored as one byte.
enum TPenStyle : uint8_t {
  kPenSolid = 0,
  kPenDash = 1,
  kPenDot = 2,
  kPenDashDot = 3,
  kPenDashDotDot = 4,
  kPenClear = 5,
  kPenInsideFrame = 6,
};

// Brush styles a device knows: filled or hollow; stored as one byte.
enum TBrushStyle : uint8_t { kBrushSolid = 0, kBrushHollow = 1 };

// A pen: colour, width in pixels and style.
struct TPen {
  TColor Color = kColorBlack;
  int32_t Width = 1;
  TPenStyle Style = kPenSolid;
};

}  // namespace kv
