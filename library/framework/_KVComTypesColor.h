// The conversion of a colour value to OpenGL's four floating-point components.
#pragma once

#include <array>

#include "framework/_KVPlatformGraphics.h"

namespace kv {

// Red, green, blue and alpha, each 0..1.
using TGLColor = std::array<float, 4>;

// Resolves a system colour to RGB, then divides red (low byte), green and blue by 255; alpha is 1.
void ColorToGLColor(TColor color, TGLColor &glColor);

}  // namespace kv
