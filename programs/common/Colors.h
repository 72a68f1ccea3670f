// Colour values as the library and the forms give them (0x00BBGGRR: red in the low byte) turned
// into FLTK colours.
#pragma once

#include <FL/Enumerations.H>

#include <cstdint>

inline Fl_Color ColorToFl(uint32_t color) {
  return fl_rgb_color(static_cast<uchar>(color & 0xFF), static_cast<uchar>((color >> 8) & 0xFF),
                      static_cast<uchar>((color >> 16) & 0xFF));
}

// The colour value of red r, green g, blue b.
constexpr uint32_t RGBColor(uint32_t r, uint32_t g, uint32_t b) {
  return r | (g << 8) | (b << 16);
}
