// Lines, planes and frames: bases, contour planes, intersections and distances.
#include "geometry/Base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/PointLists.h"
#include "geometry/geometry_checks.h"
#include "support/KvError.h"

namespace {

using kvtest::ArrayOf;
using kvtest::ExpectXYNear;
using kvtest::ExpectXyzNear;

using kv::TGrowArray;
using kv::TXY;
using kv::TXyz;
using kv::TXyzBase;
using kv::TXyzLine;
using kv::TXyzPlane;

// This is each component of a unit vector at 45 degrees between two axes.
const double kS = std::sqrt(0.5);

TEST(Line, MakeLineNormalizesAndRawKeepsTheDirection) {
  // MakeLine scales the direction to unit length.
  TXyzLine l = kv::MakeLine({1, 2, 3}, {0, 0, -4});
  ExpectXyzNear(l.point, {1, 2, 3});
  ExpectXyzNear(l.direction, {0, 0, -1});
  TXyzLine raw = kv::MakeLineRaw({1, 2, 3}, {0, 0, -4});
  ExpectXyzNear(raw.direction, {0, 0, -4});
  TXyzBase b = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // A frame's view line starts at its origin and runs along its z axis.
  TXyzLine view = kv::BaseViewLine(b);
  ExpectXyzNear(view.point, {1, 1, 1});
  ExpectXyzNear(view.direction, {0, 0, 1});
}

TEST(Base, LocalAndWorldCoordinates) {
  TXyzBase b = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // With unit axes, local coordinates are the offset from the origin: (1,2,3) − (1,1,1) = (0,1,2).
  ExpectXyzNear(kv::BaseWorldToLocal(b, {1, 2, 3}), {0, 1, 2});
  ExpectXyzNear(kv::BaseLocalToWorld(b, 0, 1, 2), {1, 2, 3});
  ExpectXyzNear(kv::BaseLocalToWorld(b, TXyz{0, 1, 2}), {1, 2, 3});

  // A tilted frame: local z is the signed distance from the frame's plane.
  TXyzBase t;
  kv::BaseFromPlane({{4, 5, 6}, kv::XyzNormalize({1, 2, 3})}, nullptr, t);
  const TXyz points[] = {{0, 0, 0}, {4, 5, 6}, {-3, 7, 2.5}};
  for (const TXyz &p : points) {
    // Converting to local and back returns each point within 1e-12, so the two transforms invert
    // each other.
    ExpectXyzNear(kv::BaseLocalToWorld(t, kv::BaseWorldToLocal(t, p)), p, 1e-12);
  }
  TXyz above = kv::XyzAdd({4, 5, 6}, kv::XyzScale(t.ZAxis, 2));
  // A point two units along ZAxis from the origin has local z 2.
  EXPECT_NEAR(kv::BaseWorldToLocal(t, above).z, 2, 1e-12);
}

TEST(Base, FromPlaneBuildsAnOrthonormalLeftHandedFrame) {
  const TXyz xdir{1, 1, 0};
  struct Row {
    const char *name;
    TXyzPlane plane;
    const TXyz *xdir;
    TXyz x, y, z;
  } rows[] = {
      {"normal +z", {{0, 0, 0}, {0, 0, 1}}, nullptr, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {"normal +y", {{1, 2, 3}, {0, 1, 0}}, nullptr, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {"normal +x", {{0, 0, 0}, {1, 0, 0}}, nullptr, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
      {"normal scaled to unit length", {{0, 0, 0}, {0, 0, 5}}, nullptr, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {"given x direction", {{0, 0, 0}, {0, 0, 1}}, &xdir, {kS, kS, 0}, {kS, -kS, 0}, {0, 0, 1}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    TXyzBase b;
    // A given x direction is normalized: (1,1,0) becomes (kS,kS,0), and the y axis becomes
    // (kS,−kS,0).
    kv::BaseFromPlane(r.plane, r.xdir, b);
    // The origin is the plane's point, unchanged.
    ExpectXyzNear(b.Origin, r.plane.point);
    ExpectXyzNear(b.XAxis, r.x);
    ExpectXyzNear(b.YAxis, r.y);
    ExpectXyzNear(b.ZAxis, r.z);
    // In every row X × Y equals −Z, which is what makes the frame left-handed. For normal +z,
    // (1,0,0) × (0,−1,0) = (0,0,−1).
    ExpectXyzNear(kv::XyzCross(b.XAxis, b.YAxis), kv::XyzScale(b.ZAxis, -1));
  }
}

// A normal within 0.001 of the z axis in x and y takes the x axis from (0,1,0) x normal, which has
// no y component; further off it comes from (0,0,1) x normal, which has no z component.
TEST(Base, FromPlaneSwitchesHelperAxisNearTheZAxis) {
  const double n = std::sqrt(1 + 0.0005 * 0.0005);
  TXyzBase near, off;
  // Worked through: (0,1,0) × (0.0005,0.0002,1) = (1, 0, −0.0005), which is then divided by n to
  // reach unit length.
  kv::BaseFromPlane({{0, 0, 0}, {0.0005, 0.0002, 1}}, nullptr, near);
  ExpectXyzNear(near.XAxis, {1 / n, 0, -0.0005 / n});
  // Here 0.002 is past the threshold: (0,0,1) × (0.002,0,1) = (0, 0.002, 0), which normalizes to
  // (0,1,0).
  kv::BaseFromPlane({{0, 0, 0}, {0.002, 0, 1}}, nullptr, off);
  ExpectXyzNear(off.XAxis, {0, 1, 0});
  for (const TXyzBase &b : {near, off}) {
    // Whichever helper axis is used, the resulting frame stays orthonormal.
    EXPECT_NEAR(kv::XyzLength(b.YAxis), 1, 1e-12);
    EXPECT_NEAR(kv::XyzDot(b.XAxis, b.YAxis), 0, 1e-12);
    EXPECT_NEAR(kv::XyzDot(b.XAxis, b.ZAxis), 0, 1e-12);
    EXPECT_NEAR(kv::XyzDot(b.YAxis, b.ZAxis), 0, 1e-12);
  }
}

TEST(ContourPlane, PlaneThroughTheFirstPointWithTheUnitNormal) {
  ArrayOf<TXyz> c({{5, 5, 3}, {5, 7, 3}, {7, 7, 3}, {7, 5, 3}});
  TXyzPlane pl;
  // PlaneOfContour takes the first point as the plane's point.
  kv::PlaneOfContour(c.a, pl);
  ExpectXyzNear(pl.point, {5, 5, 3});
  ExpectXyzNear(pl.normal, {0, 0, 1});
  ArrayOf<TXyz> reversed({{7, 5, 3}, {7, 7, 3}, {5, 7, 3}, {5, 5, 3}});
  // Reversing the point order flips the normal to (0,0,−1) and moves the plane's point to the new
  // first point.
  kv::PlaneOfContour(reversed.a, pl);
  ExpectXyzNear(pl.point, {7, 5, 3});
  ExpectXyzNear(pl.normal, {0, 0, -1});
}

TEST(ContourPlane, BaseOfContourAlongTheFirstEdge) {
  struct Row {
    const char *name;
    std::vector<TXyz> points;
    TXyzBase expected;
  } rows[] = {
      {"square at the origin",
       {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}},
       {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {"repeated first point",
       {{1, 1, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}},
       {{1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {"triangle in the x-z plane",
       {{0, 0, 0}, {0, 0, 3}, {2, 0, 0}},
       {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    ArrayOf<TXyz> c(r.points);
    TXyzBase b;
    // The origin is the first point, and the x axis runs along the first edge of nonzero length.
    // In the square, (0,0)→(0,2) gives (0,1,0); the repeated point in the second row is skipped;
    // the triangle's first edge along +z gives x (0,0,1) and z (0,−1,0).
    kv::BaseOfContour(c.a, b);
    ExpectXyzNear(b.Origin, r.expected.Origin);
    ExpectXyzNear(b.XAxis, r.expected.XAxis);
    ExpectXyzNear(b.YAxis, r.expected.YAxis);
    ExpectXyzNear(b.ZAxis, r.expected.ZAxis);
    // Every contour point lies in the frame's plane, so its local z is 0.
    for (const TXyz &p : r.points) EXPECT_NEAR(kv::BaseWorldToLocal(b, p).z, 0, 1e-12);
  }
}

TEST(ContourPlane, ContourWithoutAreaRaisesNormalvektor0) {
  struct Row {
    const char *name;
    std::vector<TXyz> points;
  } rows[] = {
      {"all points equal", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
      {"collinear points", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},
      {"two points", {{0, 0, 0}, {1, 0, 0}}},
      {"area below the tolerance", {{0, 0, 0}, {0.001, 0, 0}, {0.001, 0.001, 0}}},
      {"empty", {}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    ArrayOf<TXyz> c(r.points);
    TXyzBase b;
    try {
      // A triangle with legs of 0.001, whose area is 5e-7, is still refused, as is the empty
      // contour.
      kv::BaseOfContour(c.a, b);
      ADD_FAILURE() << "no error raised";
    } catch (const kv::EKvError &e) {
      // The message ends with a space.
      EXPECT_EQ(std::string(e.what()), "Normalvektor 0 ");
    }
    TXyzPlane pl;
    // PlaneOfContour refuses the same contours.
    EXPECT_THROW(kv::PlaneOfContour(c.a, pl), kv::EKvError);
  }
}

TEST(LinePlaneIntersection, DistanceAlongTheUnitDirection) {
  // This is the distance from (0,0,5) to (5,0,0) along (1,0,−1).
  const double big = 5 * std::sqrt(2.0);
  struct Row {
    const char *name;
    TXyzLine line;
    TXyzPlane plane;
    bool hit;
    TXyz x;
    double t;
  } rows[] = {
      {"straight down", {{0, 0, 5}, {0, 0, -2}}, {{0, 0, 0}, {0, 0, 1}}, true, {0, 0, 0}, 5},
      {"plane behind the point", {{0, 0, 5}, {0, 0, 2}}, {{0, 0, 0}, {0, 0, 1}}, true, {0, 0, 0}, -5},
      {"oblique", {{0, 0, 5}, {1, 0, -1}}, {{0, 0, 0}, {0, 0, 1}}, true, {5, 0, 0}, big},
      {"plane off the origin", {{1, 1, 5}, {0, 0, -1}}, {{7, 7, 2}, {0, 0, 1}}, true, {1, 1, 2}, 3},
      {"parallel", {{0, 0, 5}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 1}}, false, {0, 0, 5}, -99},
      {"parallel within 1e-7", {{0, 0, 5}, {1, 0, -1e-8}}, {{0, 0, 0}, {0, 0, 1}}, false, {0, 0, 5}, -99},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // The sentinels show which outputs a miss leaves untouched.
    TXyz x{-99, -99, -99};
    double t = -99;
    // t is measured along the unit direction: (0,0,−2) still yields t = 5, and a plane behind the
    // point gives a negative t. On a miss, x receives the line's point and t keeps −99. A z
    // component of −1e-8 counts as parallel.
    EXPECT_EQ(kv::LinePlaneIntersection(r.line, r.plane, x, t), r.hit);
    ExpectXyzNear(x, r.x);
    EXPECT_NEAR(t, r.t, 1e-12);
  }
}

TEST(XYLineDistance, PerpendicularDistanceFootAndParameter) {
  struct Row {
    const char *name;
    TXY p, a, d;
    double distance, t;
    TXY foot;
  } rows[] = {
      {"above the middle", {1, 1}, {0, 0}, {2, 0}, 1, 0.5, {1, 0}},
      {"beyond the end of d", {3, -2}, {0, 0}, {2, 0}, 2, 1.5, {3, 0}},
      {"oblique line", {0, 2}, {0, 0}, {1, 1}, std::sqrt(2.0), 1, {1, 1}},
      {"zero direction", {4, 5}, {1, 1}, {0, 0}, 0, 0, {1, 1}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    double t = -99;
    TXY foot{-99, -99};
    // t is measured in units of d, not of length. The foot (1,0) on d = (2,0) gives t = 0.5, and
    // since the line runs on past d, (3,−2) gets distance 2 at t = 1.5.
    EXPECT_NEAR(kv::XYLineDistance(r.p, r.a, r.d, t, foot), r.distance, 1e-12);
    EXPECT_NEAR(t, r.t, 1e-12);
    ExpectXYNear(foot, r.foot);
  }
}

TEST(XyzSegmentDistance, DistanceOr1e20WhenTheFootLeavesTheSegment) {
  struct Row {
    const char *name;
    TXyz p;
    TXyzLine segment;
    double distance, t;
    TXyz foot;
  } rows[] = {
      {"above the middle", {1, 1, 0}, {{0, 0, 0}, {2, 0, 0}}, 1, 0.5, {1, 0, 0}},
      {"beyond the end", {3, 1, 0}, {{0, 0, 0}, {2, 0, 0}}, 1e20, 1.5, {3, 0, 0}},
      {"before the start", {-1, 2, 0}, {{0, 0, 0}, {2, 0, 0}}, 1e20, -0.5, {-1, 0, 0}},
      {"at the end point", {2, 0, 0}, {{0, 0, 0}, {2, 0, 0}}, 0, 1, {2, 0, 0}},
      {"beyond the end within tolerance",
       {2.00001, 1, 0},
       {{0, 0, 0}, {2, 0, 0}},
       1,
       1.000005,
       {2.00001, 0, 0}},
      {"off an offset segment", {1, 4, 3}, {{1, 1, 1}, {0, 0, 4}}, 3, 0.5, {1, 1, 3}},
      {"segment shorter than the tolerance",
       {1, 1, 0},
       {{0, 0, 0}, {0.000001, 0, 0}},
       1e20,
       -99,
       {-99, -99, -99}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    double t = -99;
    TXyz foot{-99, -99, -99};
    // The segment is its start point plus the vector to its end. A foot outside the segment
    // returns 1e20 but still fills t and foot; t = 1.000005 still counts as inside. A segment
    // shorter than the tolerance returns 1e20 and leaves t and foot at −99.
    EXPECT_NEAR(kv::XyzSegmentDistance(r.p, r.segment, t, foot), r.distance, 1e-9);
    EXPECT_NEAR(t, r.t, 1e-12);
    ExpectXyzNear(foot, r.foot, 1e-12);
  }
}

// One row drives both intersection tests.
struct IntersectionRow {
  const char *name;
  TXY p1, p2, q1, q2;
  bool result;
  double s, u, det;  // s and u are checked only when result is true
};

const IntersectionRow kIntersections[] = {
    {"crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, true, 0.5, 0.5, -4},
    {"lines crossing outside the segments", {0, 0}, {1, 0}, {3, -1}, {3, 1}, true, 3, 0.5, -2},
    {"joined end to start", {0, 0}, {1, 0}, {1, 0}, {2, 0}, true, 1, 0, 0},
    {"joined at an angle", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true, 1, 0, 0},
    {"joined and folding back", {0, 0}, {2, 0}, {2, 0}, {1, 0}, true, 0.5, 1, 0},
    {"common end point", {0, 0}, {1, 0}, {1, 1}, {1, 0}, true, 1, 1, 0},
    {"collinear, second ends inside first", {0, 0}, {2, 0}, {-1, 0}, {1, 0}, true, 0.5, 1, 0},
    {"collinear, first ends inside second", {0, 0}, {2, 0}, {3, 0}, {1, 0}, true, 1, 0.5, 0},
    {"collinear, same direction overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true, 1, 0.5, 0},
    {"collinear, second inside first", {0, 0}, {4, 0}, {1, 0}, {2, 0}, true, 0.5, 1, 0},
    {"collinear and apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false, 0, 0, 0},
    {"distinct parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, 0, 0, 0},
    {"same segment reversed", {0, 0}, {1, 0}, {1, 0}, {0, 0}, false, 0, 0, 0},
    {"degenerate first segment", {1, 1}, {1, 1.000001}, {0, 0}, {2, 2}, false, 0, 0, 0},
    {"degenerate second segment", {0, 0}, {2, 2}, {1, 0}, {1, 0}, false, 0, 0, 0},
};

TEST(XYLineIntersection, ParametersAndSpecialCasesOfPolygonClipping) {
  for (const IntersectionRow &r : kIntersections) {
    SCOPED_TRACE(r.name);
    double s = -99, u = -99, det = -99;
    // The lines are intersected without clipping to the segments, so crossing outside still
    // returns true, with s = 3. det is 0 for parallel directions. In that case only segments that
    // touch at an end or overlap on one line return true, with s and u at an end point lying on
    // the other segment: q2 = (1,0) sits at s = 0.5 on (0,0)–(2,0), with u = 1.
    EXPECT_EQ(kv::XYLineIntersection(r.p1, r.p2, r.q1, r.q2, s, u, det), r.result);
    EXPECT_NEAR(det, r.det, 1e-12);
    if (r.result) {
      EXPECT_NEAR(s, r.s, 1e-12);
      EXPECT_NEAR(u, r.u, 1e-12);
    }
  }
}

TEST(XYLineIntersection, SegmentFormGivesThePointAtS) {
  for (const IntersectionRow &r : kIntersections) {
    SCOPED_TRACE(r.name);
    double s = 0, u = 0, det = 0;
    TXY x{-99, -99};
    EXPECT_EQ(kv::XYSegmentIntersection(r.p1, r.p2, r.q1, r.q2, s, u, x, det), r.result);
    // For a hit the point is p1 + s(p2 − p1); on a miss, x keeps its sentinel.
    TXY expected = r.result ? kv::XYAdd(r.p1, kv::XYScale(kv::XYSub(r.p2, r.p1), r.s)) : TXY{-99, -99};
    ExpectXYNear(x, expected);
  }
}

// This frame has its origin at (1,2,3), with X along world y, Y along world z and Z along world x.
const TXyzBase kSideBase = {{1, 2, 3}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};

TEST(Lifting, ArrayIntoTheFramesPlane) {
  ArrayOf<TXY> src({{1, 0}, {0, 1}, {2, 3}});
  ArrayOf<TXyz> dst({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
  // Each point maps to Origin + x·XAxis + y·YAxis: (2,3) → (1,2,3) + (0,2,0) + (0,0,3) = (1,4,6).
  kv::XYArrayToXyzArray(kSideBase, src.a, dst.a);
  // The destination's seven old entries are replaced, not appended to.
  ASSERT_EQ(dst.a.Count, 3);
  ExpectXyzNear(dst[0], {1, 3, 3});
  ExpectXyzNear(dst[1], {1, 2, 4});
  ExpectXyzNear(dst[2], {1, 4, 6});
}

TEST(Lifting, ListIsAppendedToTheDestination) {
  kv::TlistOFXYArray src;
  TXY p{1, 0}, q{0, 1};
  kv::GrowArrayAppend(src.AddArray(), &p);
  TGrowArray &second = src.AddArray();
  kv::GrowArrayAppend(second, &p);
  kv::GrowArrayAppend(second, &q);
  kv::TlistOFxyzArray dst;
  // This existing empty array stays at index 0.
  dst.AddArray();  // kept

  // The list form appends one converted array per source array after whatever dst already holds.
  kv::XYListToXyzList(kSideBase, src, dst);
  ASSERT_EQ(dst.Count(), 3);
  EXPECT_EQ(dst.Arrays(0).Count, 0);
  ASSERT_EQ(dst.Arrays(1).Count, 1);
  ASSERT_EQ(dst.Arrays(2).Count, 2);
  ExpectXyzNear(kv::GrowItems<TXyz>(dst.Arrays(1))[0], {1, 3, 3});
  ExpectXyzNear(kv::GrowItems<TXyz>(dst.Arrays(2))[1], {1, 2, 4});
}

}  // namespace
