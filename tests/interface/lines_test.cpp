// Lines: the caller's 3D polylines, hidden by front faces as edges are, and the intersection lines
// where two front faces pass through each other. Through vislin.h, viewed along -z with
// counter-clockwise faces in front (ClockWise false).
#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

using vislin_test::Buffer;
using vislin_test::MaskNear;
using vislin_test::MaskText;
using vislin_test::P3;
using vislin_test::Probe;

const std::vector<TXyz> kF = {P3(0, 0, 0), P3(4, 0, 0), P3(4, 4, 0), P3(0, 4, 0)};

std::vector<double> LineMask(int32_t h, int32_t i) {
  return vislin_test::CopyOut(KVSDGetLineMask, h, i);
}
std::vector<TXY> Line2d(int32_t h, int32_t i) {
  return vislin_test::CopyOut(KVSDGetLineArray2d, h, i);
}
std::vector<TXyz> Line3d(int32_t h, int32_t i) {
  return vislin_test::CopyOut(KVSDGetLineArray3d, h, i);
}
int32_t AddLine(const Buffer &b, const std::vector<TXyz> &pts) {
  return KVSDAddLine(b.h(), static_cast<int32_t>(pts.size()), pts.data());
}

struct LineCase {
  const char *name;
  std::vector<TXyz> line;
  std::vector<double> mask;
};

void PrintTo(const LineCase &row, std::ostream *os) {
  *os << row.name;
}

class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, HiddenWhereBehindAFace) {
  const LineCase &c = GetParam();
  Probe probe;
  Buffer b(&probe);
  b.SetClockWise(false);
  KVSDSetChanging(b.h(), -1);
  b.AddContour(kF);
  EXPECT_EQ(AddLine(b, c.line), 0);
  KVSDSetChanging(b.h(), 0);
  ASSERT_EQ(KVSDGetLineCount(b.h()), 1);
  EXPECT_TRUE(MaskNear(LineMask(b.h(), 0), c.mask, 1e-9));
  EXPECT_TRUE(MaskNear(vislin_test::MaskOf(b.h(), 0), {1.0})) << "lines hide nothing";
  EXPECT_EQ(Line3d(b.h(), 0).size(), c.line.size());
  ASSERT_EQ(Line2d(b.h(), 0).size(), c.line.size());
  EXPECT_EQ(Line2d(b.h(), 0)[0].x, c.line[0].x);
}

// F is the square [0,4]x[0,4] at z = 0. Lines along y = 2 from x = -1 to 5 enter F's projection at
// 1/6 of their length and leave it at 5/6.
INSTANTIATE_TEST_SUITE_P(
    Interface, Lines,
    ::testing::Values(LineCase{"behind", {P3(-1, 2, -1), P3(5, 2, -1)}, {1.0, 1.0 / 6, 5.0 / 6}},
                      LineCase{"on_the_face", {P3(-1, 2, 0), P3(5, 2, 0)}, {1.0}},
                      LineCase{"in_front", {P3(-1, 2, 1), P3(5, 2, 1)}, {1.0}},
                      // z = -1 + (x + 1) / 3 passes through F at x = 2, half way.
                      LineCase{"through", {P3(-1, 2, -1), P3(5, 2, 1)}, {1.0, 1.0 / 6, 0.5}},
                      // Starts behind F: hidden at position 0 up to x = 4 (5/6).
                      LineCase{"starting_behind", {P3(2, 2, -1), P3(5, 2, -1)}, {-1.0, 2.0 / 3}},
                      // Two segments behind F: (-1,1) to (2,1), inside from x = 0 (1/3); then up to (2,5),
                      // inside until y = 4 (3/4 of the second segment).
                      LineCase{"polyline", {P3(-1, 1, -1), P3(2, 1, -1), P3(2, 5, -1)}, {1.0, 1.0 / 3, 1.75}},
                      // Ends behind F: hidden from x = 0 to its end, no toggle at the end.
                      LineCase{"ending_behind", {P3(-2, 3, -1), P3(2, 3, -1)}, {1.0, 0.5}}),
    [](const ::testing::TestParamInfo<LineCase> &p) { return std::string(p.param.name); });

// A square over a hole of F is seen through it: the line behind the hole is visible there.
TEST(Lines, SeenThroughAHole) {
  Probe probe;
  Buffer b(&probe);
  b.SetClockWise(false);
  KVSDSetChanging(b.h(), -1);
  b.AddContour(kF);
  b.AddHole({P3(1, 1, 0), P3(1, 3, 0), P3(3, 3, 0), P3(3, 1, 0)});
  AddLine(b, {P3(-1, 2, -1), P3(5, 2, -1)});
  KVSDSetChanging(b.h(), 0);
  // Hidden over x in [0,1] and [3,4]: positions 1/6 to 2/6 and 4/6 to 5/6.
  EXPECT_TRUE(MaskNear(LineMask(b.h(), 0), {1.0, 1.0 / 6, 2.0 / 6, 4.0 / 6, 5.0 / 6}, 1e-9));
}

// KVSDDraw draws the lines after the polygons in each pass: hidden strokes of both first.
TEST(Lines, DrawnAfterThePolygonsInEachPass) {
  Probe probe;
  Buffer b(&probe);
  b.SetClockWise(false);
  b.SetShowHidden(true);
  KVSDSetChanging(b.h(), -1);
  b.AddContour(kF);
  AddLine(b, {P3(-1, 2, -1), P3(5, 2, -1)});
  KVSDSetChanging(b.h(), 0);
  probe.events.clear();
  KVSDDraw(b.h(), 0);
  // Square, hidden pass: one move, four moves (nothing hidden). Line, hidden pass: move to (-1,2),
  // move to the entry at x = 0, stroke (hidden) to x = 4, move to the end. Then the visible pass:
  // the square's four strokes, the line's move, stroke to x = 0, move to x = 4, stroke to x = 5.
  std::string kinds;
  for (const auto &e : probe.events) kinds += e.line ? (e.down ? 'V' : 'H') : 'm';
  EXPECT_EQ(kinds,
            "mmmmm"
            "mmHm"
            "mVVVV"
            "mVmV");
  ASSERT_EQ(probe.events.size(), 18u);
  EXPECT_DOUBLE_EQ(probe.events[7].x, 4);
  EXPECT_DOUBLE_EQ(probe.events[17].x, 5);
}

// Two faces passing through each other: F, and G in the plane z = y - 2 over x in [1,3]. Their
// intersection line runs along y = 2, z = 0 from x = 1 to 3. With the option off there is none.
TEST(IntersectionLines, FoundOnRequestAndHiddenByOtherFaces) {
  const std::vector<TXyz> g = {P3(1, 0, -2), P3(3, 0, -2), P3(3, 4, 2), P3(1, 4, 2)};
  // H, in front of everything, over x in [2.5,5]: it hides the line's last quarter.
  const std::vector<TXyz> hFace = {P3(2.5, 1, 5), P3(5, 1, 5), P3(5, 3, 5), P3(2.5, 3, 5)};
  for (int on : {0, 1}) {
    Probe probe;
    Buffer b(&probe);
    b.SetClockWise(false);
    EXPECT_EQ(KVSDGetOption(b.h(), KV_OPTION_INTERSECTIONS), 0);
    ASSERT_EQ(KVSDSetOption(b.h(), KV_OPTION_INTERSECTIONS, on), 0);
    EXPECT_EQ(KVSDGetOption(b.h(), KV_OPTION_INTERSECTIONS), on);
    KVSDSetChanging(b.h(), -1);
    b.AddContour(kF);
    b.AddContour(g);
    b.AddContour(hFace);
    KVSDSetChanging(b.h(), 0);
    if (!on) {
      EXPECT_EQ(KVSDGetLineCount(b.h()), 0);
      continue;
    }
    ASSERT_EQ(KVSDGetLineCount(b.h()), 1);
    int32_t faces[2] = {9, 9};
    EXPECT_EQ(KVSDGetLineFaces(b.h(), 0, faces), 1);
    EXPECT_EQ(faces[0], 0);
    EXPECT_EQ(faces[1], 1);
    const std::vector<TXyz> pts = Line3d(b.h(), 0);
    ASSERT_EQ(pts.size(), 2u);
    const double x0 = std::min(pts[0].x, pts[1].x), x1 = std::max(pts[0].x, pts[1].x);
    EXPECT_NEAR(x0, 1, 1e-9);
    EXPECT_NEAR(x1, 3, 1e-9);
    for (const TXyz &p : pts) {
      EXPECT_NEAR(p.y, 2, 1e-9);
      EXPECT_NEAR(p.z, 0, 1e-9);
    }
    // Hidden from x = 2.5 to 3, whichever way the line runs.
    const std::vector<double> mask = LineMask(b.h(), 0);
    const std::vector<double> expected =
        pts[0].x < pts[1].x ? std::vector<double>{1.0, 0.75} : std::vector<double>{-1.0, 0.25};
    EXPECT_TRUE(MaskNear(mask, expected, 1e-9));
    // Clearing the polygons takes their intersection lines along.
    KVSDClear(b.h());
    EXPECT_EQ(KVSDGetLineCount(b.h()), 0);
  }
}

// Faces of a mesh that meet at a shared edge, or a face standing on another along its own edge,
// do not pass through each other: no intersection line.
TEST(IntersectionLines, NoneWhereFacesOnlyMeetAtEdges) {
  Probe probe;
  Buffer b(&probe);
  b.SetClockWise(false);
  KVSDSetOption(b.h(), KV_OPTION_INTERSECTIONS, 1);
  KVSDSetChanging(b.h(), -1);
  b.AddContour(kF);
  b.AddContour({P3(4, 0, 0), P3(6, 0, 1), P3(6, 4, 1), P3(4, 4, 0)});  // folded on along x = 4
  b.AddContour({P3(1, 2, 0), P3(3, 2, 0), P3(3, 3, 2), P3(1, 3, 2)});  // a slope standing on F
  KVSDSetChanging(b.h(), 0);
  EXPECT_EQ(KVSDGetLineCount(b.h()), 0);
}

// Lines are validated like polygons and numbered apart from them.
TEST(Lines, RejectedLinesAndBadIndexes) {
  Buffer b;
  const double nan = std::nan("");
  struct Row {
    std::vector<TXyz> pts;
    int32_t reason;
  };
  const Row rows[] = {
      {{P3(0, 0, 0)}, KV_REJECT_LINE_TOO_FEW_POINTS},
      {{P3(0, 0, 0), P3(nan, 0, 0)}, KV_REJECT_NOT_FINITE},
      {{P3(1, 1, 1), P3(1, 1, 1), P3(1, 1, 1)}, KV_REJECT_NO_LENGTH},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(AddLine(b, row.pts), -1);
    EXPECT_EQ(KVSDGetRejectReason(b.h()), row.reason) << KVSDRejectText(row.reason);
  }
  EXPECT_EQ(KVSDAddLine(b.h(), 2, nullptr), -1);
  EXPECT_EQ(KVSDGetLineCount(b.h()), 0);
  EXPECT_EQ(AddLine(b, {P3(0, 0, 0), P3(1, 0, 0)}), 0);
  EXPECT_EQ(AddLine(b, {P3(0, 1, 0), P3(1, 1, 0), P3(2, 2, 0)}), 1);
  EXPECT_EQ(KVSDGetLineCount(b.h()), 2);
  EXPECT_EQ(b.FaceCount(), 0);
  int32_t faces[2] = {5, 5};
  EXPECT_EQ(KVSDGetLineFaces(b.h(), 1, faces), 0);
  EXPECT_EQ(faces[0], -1);
  EXPECT_EQ(KVSDGetLineArray3d(b.h(), 1, nullptr), 3);
  for (int32_t index : {-1, 2}) {
    EXPECT_EQ(KVSDGetLineArray3d(b.h(), index, nullptr), -1);
    EXPECT_EQ(KVSDGetLineArray2d(b.h(), index, nullptr), -1);
    EXPECT_EQ(KVSDGetLineMask(b.h(), index, nullptr), -1);
    EXPECT_EQ(KVSDGetLineFaces(b.h(), index, nullptr), -1);
    EXPECT_NE(std::string(KVLastError()), "");
  }
  EXPECT_EQ(KVSDSetOption(b.h(), 99, 1), -1);
  EXPECT_EQ(KVSDGetOption(b.h(), 99), -1);
  KVSDClearLines(b.h());
  EXPECT_EQ(KVSDGetLineCount(b.h()), 0);
  const int32_t bad = 987654;
  EXPECT_EQ(KVSDAddLine(bad, 2, nullptr), -1);
  EXPECT_EQ(KVSDGetLineCount(bad), -1);
  EXPECT_EQ(KVSDSetOption(bad, KV_OPTION_INTERSECTIONS, 1), -1);
  KVSDClearLines(bad);
  EXPECT_NE(std::string(KVLastError()), "");
}

}  // namespace
