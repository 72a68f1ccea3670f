// Points and vectors: TXyz, TXY, TXYi and TXYBox.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "geometry/XY.h"
#include "geometry/Xyz.h"
#include "geometry/geometry_checks.h"

namespace {

using kvtest::ExpectXYNear;
using kvtest::ExpectXyzNear;
using kvtest::kPi;

using kv::TXY;
using kv::TXYBox;
using kv::TXyz;

// The records cross the library boundary, so their layout is fixed.
TEST(PointRecords, LayoutIsPackedDoublesAndInts) {
  // The sizes and offsets imply 8-byte components in TXyz and TXY, 4-byte components in TXYi, and
  // TXYBox laid out as Min followed by Max with no padding.
  EXPECT_EQ(sizeof(TXyz), 24u);
  EXPECT_EQ(offsetof(TXyz, x), 0u);
  EXPECT_EQ(offsetof(TXyz, y), 8u);
  EXPECT_EQ(offsetof(TXyz, z), 16u);
  EXPECT_EQ(sizeof(TXY), 16u);
  EXPECT_EQ(offsetof(TXY, y), 8u);
  EXPECT_EQ(sizeof(kv::TXYi), 8u);
  EXPECT_EQ(offsetof(kv::TXYi, y), 4u);
  EXPECT_EQ(sizeof(TXYBox), 32u);
  EXPECT_EQ(offsetof(TXYBox, Max), 16u);
}

TEST(PointRecords, Constructors) {
  TXyz p = kv::MakeXyz(1, -2, 3.5);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, -2);
  EXPECT_EQ(p.z, 3.5);
  TXY q = kv::MakeXY(-4, 0.25);
  EXPECT_EQ(q.x, -4);
  EXPECT_EQ(q.y, 0.25);
  kv::TXYi i = kv::MakeXYi(-7, 12);
  EXPECT_EQ(i.x, -7);
  EXPECT_EQ(i.y, 12);
  // XYiToXyz lifts an integer point into the plane z = 0.
  TXyz lifted = kv::XYiToXyz(i);
  EXPECT_EQ(lifted.x, -7);
  EXPECT_EQ(lifted.y, 12);
  EXPECT_EQ(lifted.z, 0);
}

TEST(XyzVector, Arithmetic) {
  TXyz a{1, 2, 3}, b{-4, 5, 0.5};
  ExpectXyzNear(kv::XyzAdd(a, b), {-3, 7, 3.5});
  ExpectXyzNear(kv::XyzSub(a, b), {5, -3, 2.5});
  ExpectXyzNear(kv::XyzScale(a, -2), {-2, -4, -6});
  EXPECT_DOUBLE_EQ(kv::XyzDot(a, b), -4 + 10 + 1.5);
  // The lengths use the 2-3-6 triple, sqrt(4 + 9 + 36) = 7. The distance case shifts the same
  // triple by (1, 1, 1).
  EXPECT_DOUBLE_EQ(kv::XyzLength({2, 3, 6}), 7);
  EXPECT_DOUBLE_EQ(kv::XyzDistance({1, 1, 1}, {3, 4, 7}), 7);
}

TEST(XyzVector, CrossIsRightHanded) {
  ExpectXyzNear(kv::XyzCross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  ExpectXyzNear(kv::XyzCross({0, 1, 0}, {0, 0, 1}), {1, 0, 0});
  ExpectXyzNear(kv::XyzCross({0, 0, 1}, {1, 0, 0}), {0, 1, 0});
  TXyz a{1, 2, 3}, b{-4, 5, 0.5};
  TXyz ab = kv::XyzCross(a, b);
  // Swapping the operands negates the product, and the product is perpendicular to both inputs.
  ExpectXyzNear(ab, kv::XyzScale(kv::XyzCross(b, a), -1));
  EXPECT_NEAR(kv::XyzDot(ab, a), 0, 1e-12);
  EXPECT_NEAR(kv::XyzDot(ab, b), 0, 1e-12);
}

TEST(XyzVector, NormalizeLeavesVectorsShorterThanTheToleranceUnchanged) {
  struct Row {
    const char *name;
    TXyz in, out;
  } rows[] = {
      {"3-4-5", {0, 3, 4}, {0, 0.6, 0.8}},
      {"negative axis", {0, 0, -2}, {0, 0, -1}},
      {"tiny vector unchanged", {0, 0, 0.000001}, {0, 0, 0.000001}},
      {"zero vector unchanged", {0, 0, 0}, {0, 0, 0}},
      {"just above tolerance is scaled", {0.00002, 0, 0}, {1, 0, 0}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // The cut-off is on length: 0.000001 is left as it is, while 0.00002 is scaled to unit length,
    // so callers cannot assume a unit result. The value form and the in-place form must agree on
    // every row.
    ExpectXyzNear(kv::XyzNormalize(r.in), r.out);
    TXyz self = r.in;
    kv::XyzNormalizeSelf(self);
    ExpectXyzNear(self, r.out);
  }
}

TEST(XyzVector, EqualComparesEachComponentWithinTolerance) {
  // Each component here differs by at most 0.000009, inside the tolerance. A single component
  // 0.00002 off makes the whole comparison fail.
  EXPECT_TRUE(kv::XyzEqual({1, 2, 3}, {1.000009, 1.999991, 3}));
  EXPECT_FALSE(kv::XyzEqual({1, 2, 3}, {1, 2, 3.00002}));
  EXPECT_FALSE(kv::XyzEqual({1, 2, 3}, {1.00002, 2, 3}));
}

TEST(XyzVector, AngleIsUnsigned) {
  struct Row {
    const char *name;
    TXyz a, b;
    double angle;
  } rows[] = {
      {"perpendicular, different lengths", {1, 0, 0}, {0, 5, 0}, kPi / 2},
      {"antiparallel", {1, 0, 0}, {-2, 0, 0}, kPi},
      {"parallel", {3, 0, 0}, {1, 0, 0}, 0},
      {"45 degrees", {1, 1, 0}, {1, 0, 0}, kPi / 4},
      {"45 degrees the other way", {1, -1, 0}, {1, 0, 0}, kPi / 4},
      {"out of plane", {0, 0, 2}, {0, 1, 1}, kPi / 4},
      {"obtuse", {1, 0, 0}, {-1, 1, 0}, 3 * kPi / 4},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // Lengths do not matter, and the result lies in 0..pi with no sign. Out of plane: dot 2 over
    // lengths 2 and sqrt 2 gives cos = 1/sqrt 2, so pi/4. Obtuse: dot -1 over sqrt 2 gives 3pi/4.
    EXPECT_NEAR(kv::XyzAngle(r.a, r.b), r.angle, 1e-12);
  }
}

TEST(XYVector, ArithmeticAsOnTwoComponents) {
  TXY a{1, 2}, b{-4, 5};
  ExpectXYNear(kv::XYAdd(a, b), {-3, 7});
  ExpectXYNear(kv::XYSub(a, b), {5, -3});
  ExpectXYNear(kv::XYScale(a, 3), {3, 6});
  EXPECT_DOUBLE_EQ(kv::XYDot(a, b), 6);
  EXPECT_DOUBLE_EQ(kv::XYLength({3, 4}), 5);
  EXPECT_DOUBLE_EQ(kv::XYDistance({1, 1}, {4, 5}), 5);
  EXPECT_TRUE(kv::XYEqual({1, 2}, {1.000009, 2}));
  EXPECT_FALSE(kv::XYEqual({1, 2}, {1, 2.00002}));
}

// XYCross is the negative of the usual orientation value: positive when b is clockwise of a.
TEST(XYVector, CrossIsPositiveForClockwiseAndPerpTurnsClockwise) {
  // Worked: (1, 0) and (0, 1) give 1 in the usual orientation, so XYCross gives -1. Parallel
  // vectors give 0.
  EXPECT_DOUBLE_EQ(kv::XYCross({1, 0}, {0, 1}), -1);
  EXPECT_DOUBLE_EQ(kv::XYCross({1, 0}, {0, -1}), 1);
  EXPECT_DOUBLE_EQ(kv::XYCross({2, 3}, {4, 6}), 0);
  // XYPerp maps (x, y) to (y, -x), a quarter turn clockwise: (1, 0) goes to (0, -1), and (0, -1)
  // goes to (-1, 0).
  ExpectXYNear(kv::XYPerp({1, 0}), {0, -1});
  ExpectXYNear(kv::XYPerp({0, -1}), {-1, 0});
  TXY a{2, 1};
  // For a = (2, 1), XYPerp(a) = (1, -2). The usual orientation value is 2 * -2 - 1 * 1 = -5, so
  // XYCross is 5.
  EXPECT_GT(kv::XYCross(a, kv::XYPerp(a)), 0);
  EXPECT_DOUBLE_EQ(kv::XYDot(a, kv::XYPerp(a)), 0);
}

TEST(XYVector, NormalizeAndSetLength) {
  ExpectXYNear(kv::XYNormalize({3, -4}), {0.6, -0.8});
  // As in 3D, a vector shorter than the tolerance comes back unchanged.
  ExpectXYNear(kv::XYNormalize({0.000001, 0}), {0.000001, 0});
  ExpectXYNear(kv::XYSetLength({3, -4}, 10), {6, -8});
  // A tiny vector is scaled as it is, not first made a unit vector.
  ExpectXYNear(kv::XYSetLength({0.000001, 0}, 2), {0.000002, 0});
}

TEST(XYVector, AngleIsUnsigned) {
  EXPECT_NEAR(kv::XYAngle({0, 1}, {1, 0}), kPi / 2, 1e-12);
  EXPECT_NEAR(kv::XYAngle({1, 0}, {0, 1}), kPi / 2, 1e-12);
  EXPECT_NEAR(kv::XYAngle({1, 0}, {-3, 0}), kPi, 1e-12);
  EXPECT_NEAR(kv::XYAngle({2, 2}, {1, 1}), 0, 1e-12);
}

TEST(XYVector, InSweepIsStrictlyInsideTheClockwiseSweep) {
  struct Row {
    const char *name;
    TXY a, b, c;
    bool inside;
  } rows[] = {
      {"half turn, below is inside", {1, 0}, {-1, 0}, {0, -1}, true},
      {"half turn, above is outside", {1, 0}, {-1, 0}, {0, 1}, false},
      {"three quarter turn, left is inside", {1, 0}, {0, 1}, {-1, 0}, true},
      {"three quarter turn, below is inside", {1, 0}, {0, 1}, {0, -1}, true},
      {"three quarter turn, first quadrant is outside", {1, 0}, {0, 1}, {1, 1}, false},
      {"quarter turn, between", {0, 1}, {1, 0}, {1, 1}, true},
      {"quarter turn, opposite", {0, 1}, {1, 0}, {-1, -1}, false},
      {"collinear with a", {1, 0}, {0, -1}, {2, 0}, false},
      {"collinear with b", {1, 0}, {0, -1}, {0, -3}, false},
      {"within tolerance of a", {1, 0}, {0, -1}, {1, -0.000005}, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // The sweep runs clockwise from a to b and excludes both bounding rays. From (1, 0) to (-1, 0)
    // it passes (0, -1), so that point is inside and (0, 1) is not. A point within tolerance of
    // a's direction, such as (1, -0.000005), counts as lying on a and so is outside.
    EXPECT_EQ(kv::XYInSweep(r.a, r.b, r.c), r.inside);
  }
}

// Compares exactly, with no tolerance, because every expected bound is a whole number that
// BoxExtend's unit steps reach exactly.
bool SameBox(const TXYBox &a, const TXYBox &b) {
  return a.Min.x == b.Min.x && a.Min.y == b.Min.y && a.Max.x == b.Max.x && a.Max.y == b.Max.y;
}

TEST(Box, ExtendAddsOneUnitOnTheBoundsThePointReaches) {
  struct Row {
    const char *name;
    TXY p;
    TXYBox expected;
  } rows[] = {
      {"above", {5, 12}, {{0, 0}, {10, 13}}},
      {"on the right bound", {10, 5}, {{0, 0}, {11, 10}}},
      {"on the lower left corner", {0, 0}, {{-1, -1}, {10, 10}}},
      {"below left", {-3, -4}, {{-4, -5}, {10, 10}}},
      {"inside", {5, 5}, {{0, 0}, {10, 10}}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    TXYBox box{{0, 0}, {10, 10}};
    // A point on or beyond a bound moves that bound to one unit past the point. For example, (5,
    // 12) sets Max.y to 13, and (10, 5), lying on Max.x, still pushes it to 11. Points strictly
    // inside leave the box alone.
    kv::BoxExtend(box, r.p);
    EXPECT_TRUE(SameBox(box, r.expected))
        << box.Min.x << "," << box.Min.y << " - " << box.Max.x << "," << box.Max.y;
  }
}

TEST(Box, DisjointUsesStrictComparisons) {
  struct Row {
    const char *name;
    TXYBox a, b;
    bool disjoint;
  } rows[] = {
      {"touching in x", {{0, 0}, {1, 1}}, {{1, 0}, {2, 1}}, false},
      {"touching at a corner", {{0, 0}, {1, 1}}, {{1, 1}, {2, 2}}, false},
      {"apart in x", {{0, 0}, {1, 1}}, {{1.001, 0}, {2, 1}}, true},
      {"apart in y", {{0, 0}, {1, 1}}, {{0, -3}, {1, -0.5}}, true},
      {"overlapping", {{0, 0}, {2, 2}}, {{1, 1}, {3, 3}}, false},
      {"containing", {{0, 0}, {5, 5}}, {{1, 1}, {2, 2}}, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // Boxes that only touch share a bound and count as overlapping, while a gap as small as 0.001
    // makes them disjoint. Both argument orders are checked, so the result must not depend on
    // order.
    EXPECT_EQ(kv::BoxesDisjoint(r.a, r.b), r.disjoint);
    EXPECT_EQ(kv::BoxesDisjoint(r.b, r.a), r.disjoint);
  }
}

}  // namespace
