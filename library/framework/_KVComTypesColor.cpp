/*
 * Converts a colour to OpenGL floats, e.g. RGB 0x0080FF gives red 1, green 128/255 ≈ 0.502, blue
 * 0.
 */
#include "framework/_KVComTypesColor.h"

#include <cstdint>

namespace kv {

void ColorToGLColor(TColor color, TGLColor &glColor) {
  uint32_t rgb = static_cast<uint32_t>(ColorToRGB(color));
  glColor[0] = static_cast<float>(rgb & 0xFFu) / 255.0f;
  glColor[1] = static_cast<float>((rgb >> 8) & 0xFFu) / 255.0f;
  glColor[2] = static_cast<float>((rgb >> 16) & 0xFFu) / 255.0f;
  glColor[3] = 1.0f;
}

}  // namespace kv
