#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "geometry/ContourOps.h"
#include "hidden/CrossList.h"
#include "support/CaseName.h"

namespace kv {
namespace {

using TPoly = std::vector<TXY>;

// The unit square, clockwise with y up, closed.
const TPoly kUnit = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};

TCrossList Cross(const TPoly &a, const TPoly &b) {
  TCrossList list;
  const int32_t na = static_cast<int32_t>(a.size()), nb = static_cast<int32_t>(b.size());
  list.Reset(a.data(), na, XYArrayArea2(a.data(), na), b.data(), nb, XYArrayArea2(b.data(), nb), 7);
  list.ComputeCrossings();
  return list;
}

struct TCrossCase {
  const char *name;
  TPoly a, b;
  std::vector<double> posA;  // expected positions along A, in order
  bool inside;
};

const TCrossCase kCrossCases[] = {
    {"squares shifted by half a unit",
     {{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}, {0.5, 0.5}},
     kUnit,
     {0.5, 3.5},
     false},
    {"small square strictly inside",
     {{0.2, 0.2}, {0.2, 0.4}, {0.4, 0.4}, {0.4, 0.2}, {0.2, 0.2}},
     kUnit,
     {},
     true},
    {"large square around a small one",
     kUnit,
     {{0.2, 0.2}, {0.2, 0.4}, {0.4, 0.4}, {0.4, 0.2}, {0.2, 0.2}},
     {},
     false},
    {"vertex touches an edge from outside",
     {{0.5, 1}, {0, 1.5}, {0.5, 2}, {1, 1.5}, {0.5, 1}},
     kUnit,
     {},
     false},
    {"vertex touches an edge from outside, other winding",
     {{0.5, 1}, {1, 1.5}, {0.5, 2}, {0, 1.5}, {0.5, 1}},
     kUnit,
     {},
     false},
    {"runs along an edge, then turns inside",
     {{-1, 1}, {0.5, 1}, {0.5, 0.5}, {2, 0.5}, {2, 2}, {-1, 2}, {-1, 1}},
     kUnit,
     {2.0 / 3.0, 2 + 1.0 / 3.0},
     false},
    {"edge through a corner from outside to inside",
     {{-1, -1}, {0.5, 0.5}, {-1, 0.5}, {-1, -1}},
     kUnit,
     {2.0 / 3.0, 1 + 1.0 / 3.0},
     false},
    {"vertex on a corner from outside turns back",
     {{-1, 0.5}, {0, 0}, {-0.5, -1}, {-1, 0.5}},
     kUnit,
     {},
     false},
    {"corner of B on an edge of A from outside",
     {{-1, 1.5}, {2, 1.5}, {2, 3}, {-1, 3}, {-1, 1.5}},
     {{0.5, 1.5}, {0, 0.5}, {1, 0.5}, {0.5, 1.5}},
     {},
     false},
    {"left half of the face, along three of its edges",
     {{0, 0}, {0, 1}, {0.5, 1}, {0.5, 0}, {0, 0}},
     kUnit,
     {},
     true},
    {"neighbour sharing an edge", {{1, 0}, {1, 1}, {2, 1}, {2, 0}, {1, 0}}, kUnit, {}, false},
    // A face of a smooth mesh seen almost edge-on, next to its neighbour across a shared edge:
    // both meetings are shared vertices and the sliver has nearly no area, so only a point clearly
    // off the neighbour's outline can tell that it lies outside.
    {"sliver seen edge-on beside its neighbour",
     {{1.914214155, -0.500000155},
      {1.968863907, -0.350829907},
      {2.062299699, -0.095652699},
      {2.006312422, -0.248473422},
      {1.914214155, -0.500000155}},
     {{1.915803439, -0.775998439},
      {1.971790715, -0.623177715},
      {1.968863907, -0.350829907},
      {1.914214155, -0.500000155},
      {1.915803439, -0.775998439}},
     {},
     false},
    // A's first point lies on B's corner; the passage there is reported as the end of A's closing
    // edge, at position 5 (the closing point), not at 0.
    {"first vertex on a corner, arriving along an edge",
     {{0, 1}, {0.5, 0.5}, {2, 0.5}, {2, 2}, {0, 2}, {0, 1}},
     kUnit,
     {1 + 1.0 / 3.0, 5.0},
     false},
};

// Shows a row by its name in test listings.
void PrintTo(const TCrossCase &row, std::ostream *os) {
  *os << row.name;
}

class CrossListTest : public ::testing::TestWithParam<TCrossCase> {};

TEST_P(CrossListTest, FindsCompleteCrossingsOnly) {
  const TCrossCase &c = GetParam();
  TCrossList list = Cross(c.a, c.b);
  EXPECT_EQ(list.Inside, c.inside);
  ASSERT_EQ(list.Crosses.size(), c.posA.size());
  for (size_t i = 0; i < c.posA.size(); ++i) {
    EXPECT_NEAR(list.Crosses[i].PosA, c.posA[i], 1e-9) << "crossing " << i;
    EXPECT_LT(list.Crosses[i].DirA * list.Crosses[i].DirB, 0) << "crossing " << i << " is complete";
    if (i > 0) {
      EXPECT_EQ(list.Crosses[i].DirA, -list.Crosses[i - 1].DirA) << "passages alternate";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CrossListTest, ::testing::ValuesIn(kCrossCases),
                         kvtest::CaseName<TCrossCase>);

TEST(CrossListTest, DirectionsAndPositionsOfAProperCrossing) {
  // A leaves the square through its top edge and comes back through its right edge.
  TCrossList list = Cross({{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}, {0.5, 0.5}}, kUnit);
  ASSERT_EQ(list.Crosses.size(), 2u);
  // Leaving a clockwise face: A's edge ends on the left of the face's directed edge.
  EXPECT_EQ(list.Crosses[0].DirA, -1);
  EXPECT_NEAR(list.Crosses[0].PosB, 1.5, 1e-12);
  EXPECT_EQ(list.Crosses[1].DirA, +1);
  EXPECT_NEAR(list.Crosses[1].PosB, 2.5, 1e-12);
  EXPECT_EQ(list.OtherIndex, 7);
  EXPECT_EQ(list.SignA, 1);
  EXPECT_EQ(list.SignB, 1);
}

TEST(CrossListTest, TooFewPointsGiveNothing) {
  TPoly one = {{0.5, 0.5}};
  TCrossList list = Cross(one, kUnit);
  EXPECT_TRUE(list.Crosses.empty());
  EXPECT_FALSE(list.Inside);
}

}  // namespace
}  // namespace kv
