// PNG and PDF output: file signatures, page and image sizes, and where the lines land in the image.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "CairoWriter.h"
#include "support/CaseName.h"

namespace {

using vislin::RenderPdf;
using vislin::RenderPng;
using vislin::TDrawing;
using vislin::TStyle;

// A decoded RGB image.
class TImage {
 public:
  explicit TImage(const std::string &png) : bytes_(png) {
    surface_.reset(cairo_image_surface_create_from_png_stream(Read, this));
  }
  bool Ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface_.get()); }
  int Height() const { return cairo_image_surface_get_height(surface_.get()); }
  // 0xRRGGBB of the pixel in column x, row y (row 0 at the top).
  uint32_t At(int x, int y) const {
    const unsigned char *row =
        cairo_image_surface_get_data(surface_.get()) + y * cairo_image_surface_get_stride(surface_.get());
    uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, 4);
    return pixel & 0xFFFFFF;
  }

 private:
  static cairo_status_t Read(void *closure, unsigned char *data, unsigned int length) {
    TImage *self = static_cast<TImage *>(closure);
    if (self->bytes_.size() - self->pos_ < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, self->bytes_.data() + self->pos_, length);
    self->pos_ += length;
    return CAIRO_STATUS_SUCCESS;
  }
  struct TFree {
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
  };
  std::string bytes_;
  size_t pos_ = 0;
  std::unique_ptr<cairo_surface_t, TFree> surface_;
};

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGray = 0x999999;

// A 10 x 10 box: visible lines along its left side and its top, a hidden one along its bottom. On a
// 110 mm page with 5 mm margins at 254 dpi (10 pixels per mm) the image is 1100 pixels square, the
// top runs along row 50 and the bottom along row 1050, both from column 50 to 1050.
TDrawing TopAndBottom() {
  TDrawing d;
  d.visible = {{{{0, 0}, {0, 10}, {10, 10}}}};
  d.hidden = {{{{0, 0}, {10, 0}}}};
  return d;
}

TStyle TenPixelsPerMm() {
  TStyle s;
  s.widthMm = 110;
  s.marginMm = 5;
  s.dpi = 254;
  s.hiddenStrokeMm = 0.3;  // 3 pixels: rows 1049 and 1050 fully covered, so exactly the line color
  return s;
}

TEST(Png, HasTheSignatureAndTheSizeOfThePageAtTheResolution) {
  const std::string png = RenderPng(TopAndBottom(), TStyle());
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
  const TImage image(png);
  ASSERT_TRUE(image.Ok());
  // 180 mm at 150 dpi: 1062.99 pixels; the drawing is square, so the page is too.
  EXPECT_EQ(image.Width(), 1063);
  EXPECT_EQ(image.Height(), 1063);

  const TImage empty(RenderPng({}, TStyle()));
  ASSERT_TRUE(empty.Ok());
  EXPECT_EQ(empty.Width(), 1063);
  EXPECT_EQ(empty.Height(), 59);  // the two 5 mm margins
  EXPECT_EQ(empty.At(500, 30), kWhite);
}

struct THiddenCase {
  std::string name;
  bool showHidden, dashHidden;
  bool expectGray, expectWhiteGaps;  // along the hidden line
};

// Shows a row by its name in test listings.
void PrintTo(const THiddenCase &row, std::ostream *os) {
  *os << row.name;
}

class PngLines : public testing::TestWithParam<THiddenCase> {};

TEST_P(PngLines, LandWhereThePageLayoutPutsThem) {
  const THiddenCase &c = GetParam();
  TStyle style = TenPixelsPerMm();
  style.showHidden = c.showHidden;
  style.dashHidden = c.dashHidden;
  const TImage image(RenderPng(TopAndBottom(), style));
  ASSERT_TRUE(image.Ok());
  ASSERT_EQ(image.Width(), 1100);
  ASSERT_EQ(image.Height(), 1100);
  // The visible line is solid black at the top: y points up in the drawing.
  for (int x = 60; x <= 1040; x += 10) ASSERT_EQ(image.At(x, 50), kBlack) << x;
  for (int corner : {0, 1099}) {
    EXPECT_EQ(image.At(corner, corner), kWhite);
    EXPECT_EQ(image.At(corner, 1099 - corner), kWhite);
  }
  EXPECT_EQ(image.At(550, 40), kWhite);  // a millimetre above the line
  EXPECT_EQ(image.At(550, 550), kWhite);
  bool gray = false, white = false;
  for (int x = 60; x <= 1040; ++x) {
    const uint32_t p = image.At(x, 1050);
    gray = gray || p == kGray;
    white = white || p == kWhite;
  }
  EXPECT_EQ(gray, c.expectGray);
  EXPECT_EQ(white, c.expectWhiteGaps);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngLines,
                         testing::Values(THiddenCase{"hidden not shown", false, true, false, true},
                                         THiddenCase{"hidden dashed", true, true, true, true},
                                         THiddenCase{"hidden solid", true, false, true, false}),
                         kvtest::CaseName<THiddenCase>);

TEST(Png, ReportsAnImageTooLargeForCairo) {
  TStyle style;
  style.dpi = 100000;
  try {
    RenderPng(TopAndBottom(), style);
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("708661 x 708661 pixels"), std::string::npos) << e.what();
  }
}

TEST(Pdf, IsOnePageOfThePageSizeInPoints) {
  TStyle style = TenPixelsPerMm();
  style.title = "bracket.obj";
  const std::string pdf = RenderPdf(TopAndBottom(), style);
  ASSERT_GE(pdf.size(), 100u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 16), std::string::npos);
  const size_t box = pdf.find("/MediaBox");
  ASSERT_NE(box, std::string::npos);
  double left, bottom, right, top;
  ASSERT_EQ(std::sscanf(pdf.c_str() + box, "/MediaBox [ %lf %lf %lf %lf ]", &left, &bottom, &right, &top), 4);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(bottom, 0);
  // 110 mm = 311.81 points.
  EXPECT_NEAR(right, 110 / 25.4 * 72, 1e-3);
  EXPECT_NEAR(top, 110 / 25.4 * 72, 1e-3);
  EXPECT_NE(pdf.find("/Title (bracket.obj)"), std::string::npos);
  int pages = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_EQ(pages, 1);
}

TEST(CairoOutput, RefusesAnInvalidColor) {
  TStyle style;
  style.visibleColor = "#00ff0";
  EXPECT_THROW(RenderPng(TopAndBottom(), style), std::runtime_error);
  EXPECT_THROW(RenderPdf(TopAndBottom(), style), std::runtime_error);
}

}  // namespace
