// Colour values and their OpenGL form.
#include <gtest/gtest.h>

#include "framework/_KVComTypesColor.h"
#include "framework/_KVPlatformGraphics.h"
#include "support/CaseName.h"

namespace {

// One case: the colour passed in and the red, green and blue floats it must give. The name labels
// the generated test through CaseName.
struct ColorRow {
  const char *name;
  kv::TColor color;
  float r, g, b;
};

class ColorToGLColor : public ::testing::TestWithParam<ColorRow> {};

// The low byte becomes red, the next byte green and the third blue, each divided by 255. Alpha is
// 1 for every row. For example, grey 0x808080 gives 128/255, about 0.502, in all three channels.
TEST_P(ColorToGLColor, LowByteIsRedAndAlphaIsOne) {
  const ColorRow &row = GetParam();
  kv::TGLColor c{};
  kv::ColorToGLColor(row.color, c);
  EXPECT_FLOAT_EQ(c[0], row.r);
  EXPECT_FLOAT_EQ(c[1], row.g);
  EXPECT_FLOAT_EQ(c[2], row.b);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
}

// The rows from kColorWindowText on are system colours, which are resolved to RGB before the
// conversion. SystemColor(200) comes out black.
INSTANTIATE_TEST_SUITE_P(Cases, ColorToGLColor,
                         ::testing::Values(ColorRow{"red", 0x0000FF, 1, 0, 0},
                                           ColorRow{"green", 0x00FF00, 0, 1, 0},
                                           ColorRow{"blue", 0xFF0000, 0, 0, 1}, ColorRow{"black", 0, 0, 0, 0},
                                           ColorRow{"grey", 0x808080, 128 / 255.f, 128 / 255.f, 128 / 255.f},
                                           ColorRow{"mixed", kv::RGBColor(51, 102, 204), 0.2f, 0.4f, 0.8f},
                                           ColorRow{"window text (system)", kv::kColorWindowText, 0, 0, 0},
                                           ColorRow{"window (system)", kv::kColorWindow, 1, 1, 1},
                                           ColorRow{"button face (system)", kv::kColorBtnFace, 240 / 255.f,
                                                    240 / 255.f, 240 / 255.f},
                                           ColorRow{"unknown system colour", kv::SystemColor(200), 0, 0, 0}),
                         kvtest::CaseName<ColorRow>);

// Plain values up to 0x7FFFFFFF come back unchanged, while SystemColor(13) is resolved to the RGB
// triple shown.
TEST(ColorToRGB, OnlyValuesWithTheTopBitAreResolved) {
  EXPECT_EQ(kv::ColorToRGB(0x123456), 0x123456);
  EXPECT_EQ(kv::ColorToRGB(0x7FFFFFFF), 0x7FFFFFFF);
  EXPECT_EQ(kv::ColorToRGB(kv::SystemColor(13)), kv::RGBColor(0, 120, 215));
}

}  // namespace
