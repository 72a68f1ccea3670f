// Whole-contour operations: closing, area normal, signed area and point in polygon.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/ContourOps.h"
#include "geometry/geometry_checks.h"

namespace {

using kvtest::ArrayOf;

using kv::TGrowArray;
using kv::TXY;
using kv::TXyz;

// Takes the vector by value, so Reversed(kSquare) returns a reversed copy and leaves the shared
// fixture unchanged.
template <class T>
std::vector<T> Reversed(std::vector<T> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

// Traced (0,0) -> (0,2) -> (2,2) -> (2,0), this square runs clockwise seen from +z, and its last
// point repeats the first.
const std::vector<TXyz> kSquare = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}};

// The third row shows the closing tolerance: its last point is 1e-6 from the first in x, so it
// counts as closed and the count stays 4. A single point or an empty contour gets nothing
// appended.
TEST(XyzArrayClose, AppendsTheFirstPointOnlyWhenTheContourIsOpen) {
  struct Row {
    const char *name;
    std::vector<TXyz> points;
    int expectedCount;
  } rows[] = {
      {"open square", {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}, 5},
      {"already closed", kSquare, 5},
      {"last point within 1e-5 of the first", {{1, 1, 1}, {4, 1, 1}, {4, 5, 1}, {1.000001, 1, 1}}, 4},
      {"single point", {{3, 3, 3}}, 1},
      {"empty", {}, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    ArrayOf<TXyz> c(r.points);
    kv::XyzArrayClose(c.a);
    ASSERT_EQ(c.a.Count, r.expectedCount);
    // Whatever the case, the points already present must come back unchanged. Only the appended
    // slot is checked separately.
    for (size_t i = 0; i < r.points.size(); ++i) EXPECT_TRUE(kv::XyzEqual(c[int(i)], r.points[i])) << i;
    // Only rows whose count grew get the new last point compared exactly against the first point.
    if (r.expectedCount > int(r.points.size())) {
      EXPECT_EQ(c[r.expectedCount - 1].x, r.points[0].x);
      EXPECT_EQ(c[r.expectedCount - 1].y, r.points[0].y);
      EXPECT_EQ(c[r.expectedCount - 1].z, r.points[0].z);
    }
  }
}

// Worked numbers: the 2x2 square has area 4, so its normal has length 8 along +z, and reversing it
// flips the sign. The x-z triangle has legs 3 and 2, area 3, so its normal is length 6, pointing
// along -y. Lifting the square off the origin does not change the result.
TEST(XyzArrayNormal, TwiceTheAreaTowardsTheClockwiseSide) {
  struct Row {
    const char *name;
    std::vector<TXyz> points;
    TXyz normal;
  } rows[] = {
      {"square, clockwise seen from +z", kSquare, {0, 0, 8}},
      {"square reversed", Reversed(kSquare), {0, 0, -8}},
      {"open square", {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}, {0, 0, 8}},
      {"square lifted off the origin", {{5, 5, 3}, {5, 7, 3}, {7, 7, 3}, {7, 5, 3}}, {0, 0, 8}},
      {"triangle in the x-z plane", {{0, 0, 0}, {0, 0, 3}, {2, 0, 0}}, {0, -6, 0}},
      {"empty", {}, {0, 0, 0}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    ArrayOf<TXyz> c(r.points);
    TXyz n = kv::XyzArrayNormal(c.a);
    EXPECT_NEAR(n.x, r.normal.x, 1e-12);
    EXPECT_NEAR(n.y, r.normal.y, 1e-12);
    EXPECT_NEAR(n.z, r.normal.z, 1e-12);
  }
}

// The unit square gives 2 and its reverse -2. The triangle at (10,10) has legs 4 and 3 and area 6,
// so it gives 12 away from the origin as well. The closing repeat adds a zero term.
TEST(XYArrayArea2, TwiceTheSignedAreaPositiveClockwise) {
  const std::vector<TXY> square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  struct Row {
    const char *name;
    std::vector<TXY> points;
    double area2;
  } rows[] = {
      {"clockwise unit square", square, 2},
      {"counter-clockwise unit square", Reversed(square), -2},
      {"closed clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 2},
      {"triangle away from the origin", {{10, 10}, {10, 14}, {13, 10}}, 12},
      {"collinear points", {{0, 0}, {1, 1}, {2, 2}}, 0},
      {"empty", {}, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    ArrayOf<TXY> c(r.points);
    EXPECT_NEAR(kv::XYArrayArea2(c.a), r.area2, 1e-12);
  }
}

// With half-open edges, points on the lower and left edges count as inside and points on the upper
// and right edges as outside. A point level with a vertex must not be counted twice.
TEST(XYPointInPolygon, CrossingNumberWithHalfOpenEdges) {
  const std::vector<TXY> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // A U shape open at the top: the notch between x 1 and 2 is outside.
  const std::vector<TXY> u = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  struct Row {
    const char *name;
    const std::vector<TXY> *polygon;
    TXY q;
    bool inside;
  } rows[] = {
      {"centre", &square, {0.5, 0.5}, true},
      {"right of the square", &square, {1.5, 0.5}, false},
      {"on the lower edge", &square, {0.5, 0}, true},
      {"on the upper edge", &square, {0.5, 1}, false},
      {"on the left edge", &square, {0, 0.5}, true},
      {"on the right edge", &square, {1, 0.5}, false},
      {"left of the square", &square, {-0.5, 0.5}, false},
      {"level with a vertex, outside", &square, {-1, 0}, false},
      {"in the notch of the U", &u, {1.5, 2}, false},
      {"in the left arm of the U", &u, {0.5, 2}, true},
      {"in the base of the U", &u, {1.5, 0.5}, true},
  };
  // Each polygon is tested open and with its first point repeated at the end. The zero-length
  // closing edge that the repeat adds must not change the answer.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    ArrayOf<TXY> open(*r.polygon);
    std::vector<TXY> closedPoints = *r.polygon;
    closedPoints.push_back(closedPoints.front());
    ArrayOf<TXY> closed(closedPoints);
    EXPECT_EQ(kv::XYPointInPolygon(r.q, open.a), r.inside);
    EXPECT_EQ(kv::XYPointInPolygon(r.q, closed.a), r.inside);
  }
  // A polygon with no points contains no point.
  ArrayOf<TXY> empty({});
  EXPECT_FALSE(kv::XYPointInPolygon({0, 0}, empty.a));
}

}  // namespace
