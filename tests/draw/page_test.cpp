// Fixed pages: page sizes by name, and a drawing fitted and centred on the page in every output
// format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "PageLayout.h"
#include "support/CaseName.h"
#include "vislin/drawing.h"

namespace {

using vislin::TDrawing;
using vislin::TOutputFormat;
using vislin::TPageSize;
using vislin::TStyle;

struct TSizeCase {
  std::string name, page;
  bool landscape;
  double width, height;
};

// Shows a row by its name in test listings.
void PrintTo(const TSizeCase &row, std::ostream *os) {
  *os << row.name;
}

class PageSizes : public testing::TestWithParam<TSizeCase> {};

TEST_P(PageSizes, AreKnownByNameOrGivenInMillimetres) {
  const TSizeCase &c = GetParam();
  const TPageSize size = vislin::PageSizeOf(c.page, c.landscape);
  EXPECT_EQ(size.widthMm, c.width);
  EXPECT_EQ(size.heightMm, c.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageSizes,
                         testing::Values(TSizeCase{"A4", "A4", false, 210, 297},
                                         TSizeCase{"a4 landscape", "a4", true, 297, 210},
                                         TSizeCase{"A3", "A3", false, 297, 420},
                                         TSizeCase{"A2 landscape", "A2", true, 594, 420},
                                         TSizeCase{"letter", "Letter", false, 215.9, 279.4},
                                         TSizeCase{"own size", "300x200", false, 300, 200},
                                         TSizeCase{"own size landscape", "300X200.5", true, 300, 200.5},
                                         TSizeCase{"own size turned", "200x300", true, 300, 200},
                                         TSizeCase{"ends of the range", "1x10000", false, 1, 10000}),
                         kvtest::CaseName<TSizeCase>);

TEST(PageSizes, OthersAreRefusedSayingWhatIsAccepted) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A9", "expected a page A4, A3, A2, letter or WIDTHxHEIGHT in mm (such as 300x200), not 'A9'"},
      {"", "not ''"},
      {"x200", "expected a page size WIDTHxHEIGHT in mm (such as 300x200), not 'x200'"},
      {"300x", "not '300x'"},
      {"300x200x1", "not '300x200x1'"},
      {"+300x200", "not '+300x200'"},
      {"300 x 200", "not '300 x 200'"},
      {"nanx200", "not 'nanx200'"},
      {"0x200", "the page width and height must be from 1 to 10000 mm, not '0x200'"},
      {"300x10001", "from 1 to 10000 mm, not '300x10001'"},
      {"-5x10", "from 1 to 10000 mm"},
      {"infxinf", "from 1 to 10000 mm"},
  };
  for (const auto &[page, message] : cases) {
    try {
      vislin::PageSizeOf(page, false);
      ADD_FAILURE() << page << ": no error";
    } catch (const std::invalid_argument &e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << page << ": " << e.what();
    }
  }
}

// A rectangle outline, one polyline from its bottom left corner round to it again.
TDrawing Rectangle(double width, double height) {
  TDrawing d;
  d.visible = {{{{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}}}};
  return d;
}

// The points of the first polyline of a file in page millimetres, y up from the bottom left of the
// page, read back from each format the way it writes them.
std::vector<TXY> PointsOnThePage(const std::string &file, TOutputFormat format, double pageHeightMm) {
  std::vector<TXY> points;
  if (format == TOutputFormat::kSvg) {
    const size_t start = file.find("points=\"") + 8;
    std::istringstream in(file.substr(start, file.find('"', start) - start));
    TXY p;
    char comma;
    while (in >> p.x >> comma >> p.y) points.push_back({p.x, pageHeightMm - p.y});
  } else if (format == TOutputFormat::kDxf) {
    // Group pairs: the 10 and 20 values of the vertices.
    std::istringstream in(file);
    std::string code, value;
    bool inVertex = false;
    while (std::getline(in, code) && std::getline(in, value)) {
      const int c = std::atoi(code.c_str());
      if (c == 0) inVertex = value == "VERTEX";
      if (inVertex && c == 10) points.push_back({std::atof(value.c_str()), 0});
      if (inVertex && c == 20) points.back().y = std::atof(value.c_str());
    }
  } else if (format == TOutputFormat::kHpgl) {
    // The numbers of PU and PD, 40 plotter units to the millimetre; the first PU is where the
    // polyline starts, the first PD goes down there (repeating it is left out).
    for (size_t at = file.find("PU"); at != std::string::npos;) {
      const size_t end = file.find(';', at);
      std::istringstream in(file.substr(at + 2, end - at - 2));
      long x, y;
      char comma;
      while (in >> x >> comma >> y) {
        points.push_back({x / 40.0, y / 40.0});
        in >> comma;
      }
      at = file.find_first_of("P", end);
      if (at != std::string::npos && file.compare(at, 2, "PD") != 0) break;
    }
  }
  return points;
}

struct TFitCase {
  std::string name;
  double drawingWidth, drawingHeight;
  bool landscape;
  double mmPerUnit, left, bottom;  // where the drawing lands: scale, its bottom left corner on the page
};

// Shows a row by its name in test listings.
void PrintTo(const TFitCase &row, std::ostream *os) {
  *os << row.name;
}

class PageFit : public testing::TestWithParam<TFitCase> {};

// On A4 (210 x 297 mm) with 10 mm margins the room is 190 x 277 mm, 277 x 190 in landscape.
TEST_P(PageFit, ScalesTheDrawingIntoTheMarginsAndCentresIt) {
  const TFitCase &c = GetParam();
  const TDrawing d = Rectangle(c.drawingWidth, c.drawingHeight);
  TStyle style;
  style.marginMm = 10;
  style.page = vislin::PageSizeOf("A4", c.landscape);
  const vislin::TPageLayout layout = vislin::MakePageLayout(d, style);
  EXPECT_EQ(layout.pageWidthMm, c.landscape ? 297 : 210);
  EXPECT_EQ(layout.pageHeightMm, c.landscape ? 210 : 297);
  EXPECT_NEAR(layout.mmPerUnit, c.mmPerUnit, 1e-12);
  const double right = c.left + c.drawingWidth * c.mmPerUnit, top = c.bottom + c.drawingHeight * c.mmPerUnit;
  // Centred: as much room on the left as on the right, below as above; one way it touches the margins.
  EXPECT_NEAR(c.left, layout.pageWidthMm - right, 1e-9);
  EXPECT_NEAR(c.bottom, layout.pageHeightMm - top, 1e-9);
  EXPECT_TRUE(std::fabs(c.left - 10) < 1e-9 || std::fabs(c.bottom - 10) < 1e-9);
  const std::vector<TXY> corners = {
      {c.left, c.bottom}, {right, c.bottom}, {right, top}, {c.left, top}, {c.left, c.bottom}};

  for (const TOutputFormat format : {TOutputFormat::kSvg, TOutputFormat::kDxf, TOutputFormat::kHpgl}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::vector<TXY> points =
        PointsOnThePage(vislin::RenderDrawing(d, style, format), format, layout.pageHeightMm);
    ASSERT_EQ(points.size(), corners.size());
    // SVG and DXF keep four decimals of a millimetre, HPGL 1/40 mm.
    const double tolerance = format == TOutputFormat::kHpgl ? 0.0125 : 5e-5;
    for (size_t i = 0; i < corners.size(); ++i) {
      EXPECT_NEAR(points[i].x, corners[i].x, tolerance) << i;
      EXPECT_NEAR(points[i].y, corners[i].y, tolerance) << i;
    }
  }
  if (!vislin::HaveCairo()) return;
  // The PDF page in points, the PNG image in pixels at 150 dpi.
  const std::string pdf = vislin::RenderDrawing(d, style, TOutputFormat::kPdf);
  double x0, y0, x1, y1;
  ASSERT_EQ(
      std::sscanf(pdf.c_str() + pdf.find("/MediaBox"), "/MediaBox [ %lf %lf %lf %lf ]", &x0, &y0, &x1, &y1),
      4);
  EXPECT_NEAR(x1, layout.pageWidthMm / 25.4 * 72, 1e-3);
  EXPECT_NEAR(y1, layout.pageHeightMm / 25.4 * 72, 1e-3);
  const std::string png = vislin::RenderDrawing(d, style, TOutputFormat::kPng);
  // The width and height of the image, big-endian in the header chunk.
  const auto word = [&png](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  EXPECT_EQ(word(16), c.landscape ? 1754u : 1240u);
  EXPECT_EQ(word(20), c.landscape ? 1240u : 1754u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageFit,
                         testing::Values(
                             // 200 x 50: the width fills the room across, the height is centred.
                             TFitCase{"wide on portrait", 200, 50, false, 190.0 / 200, 10, 124.75},
                             TFitCase{"wide on landscape", 200, 50, true, 277.0 / 200, 10, 70.375},
                             // 50 x 200: the height fills the room down, the width is centred.
                             TFitCase{"tall on portrait", 50, 200, false, 277.0 / 200, 70.375, 10},
                             TFitCase{"tall on landscape", 50, 200, true, 190.0 / 200, 124.75, 10}),
                         kvtest::CaseName<TFitCase>);

TEST(PageFit, LinesAndPointsAreCentred) {
  TStyle style;
  style.page = {100, 50};
  style.marginMm = 5;
  struct {
    const char *name;
    TDrawing drawing;
    double mmPerUnit, offsetX, offsetY;
  } cases[] = {
      // A horizontal line fills the width; a vertical one the height; a point stays 1:1.
      {"horizontal line", {{{{{0, 0}, {10, 0}}}}, {}}, 9, 5, 25},
      {"vertical line", {{{{{0, 0}, {0, 10}}}}, {}}, 4, 50, 5},
      {"point", {{{{{3, 3}, {3, 3}}}}, {}}, 1, 50, 25},
      {"empty", {}, 1, 50, 25},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const vislin::TPageLayout layout = vislin::MakePageLayout(c.drawing, style);
    EXPECT_EQ(layout.pageWidthMm, 100);
    EXPECT_EQ(layout.pageHeightMm, 50);
    EXPECT_DOUBLE_EQ(layout.mmPerUnit, c.mmPerUnit);
    EXPECT_DOUBLE_EQ(layout.offsetXMm, c.offsetX);
    EXPECT_DOUBLE_EQ(layout.offsetYMm, c.offsetY);
  }
}

TEST(PageFit, APageWithoutRoomInsideTheMarginsIsRefused) {
  TStyle style;
  style.page = {210, 297};
  style.marginMm = 105;
  try {
    vislin::RenderDrawing(Rectangle(2, 1), style, TOutputFormat::kSvg);
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "the page (210 x 297 mm) must be larger than twice the margin (105 mm) each way");
  }
  style.page = {210, 0};
  EXPECT_THROW(vislin::RenderDrawing(Rectangle(2, 1), style, TOutputFormat::kDxf), std::runtime_error);
}

}  // namespace
