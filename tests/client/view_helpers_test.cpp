// The view helpers: the parallel projection and the depth test against ViewBase, the line-plane
// intersection, the axis rotations and turning the base.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "_KVUtils.h"
#include "support/CaseName.h"

namespace vislin::client {

namespace {

// Pi as acos(-1), giving the quarter and eighth turns used below.
const double kPi = std::acos(-1.0);

// Checks each coordinate on its own against the same tolerance; passing 0 demands exact equality.
void ExpectXyzNear(const TXyz &got, const TXyz &want, double tol = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

class ViewHelpers : public ::testing::Test {
 protected:
  // ViewBase is global state that the projection reads, so it is reset before and after each test
  // to keep a turned view from leaking into other tests.
  void SetUp() override { ResetViewBase(); }
  void TearDown() override { ResetViewBase(); }
};

TEST_F(ViewHelpers, ProjectionOntoTheBase) {
  const TXyz p = MakeXyz(3, 4, 5);
  TXY q{};
  ViewProjection(0, &p, &q);
  EXPECT_EQ(q.x, 3);
  EXPECT_EQ(q.y, 4);
  // Origin moved and the view turned a quarter about z: x' = d.XAxis, y' = d.YAxis.
  ViewBase = TransformBase(AxisRotationMatrix(0, kPi / 2), ViewBase);
  ViewBase.Origin = MakeXyz(1, 1, 1);
  ViewProjection(0, &p, &q);
  // Traced: p minus the origin is (2,3,4); after the quarter turn XAxis is (0,-1,0) and YAxis is
  // (1,0,0), so x' is -3 and y' is 2.
  EXPECT_NEAR(q.x, -3, 1e-12);
  EXPECT_NEAR(q.y, 2, 1e-12);
}

TEST_F(ViewHelpers, DistanceIsPositiveInFrontOfThePlaneAndNegativeBehindIt) {
  const TXyz planePkt = MakeXyz(0, 0, 0), normal = MakeXyz(0, 0, 1);
  const TXyz front = MakeXyz(0, 0, 2), behind = MakeXyz(0, 0, -2);
  // The point lies 2 along the unit normal from the plane point, so the signed distance is +2, and
  // -2 for the mirrored point.
  EXPECT_NEAR(ViewDistance(0, &front, &planePkt, &normal), 2, 1e-9);
  EXPECT_NEAR(ViewDistance(0, &behind, &planePkt, &normal), -2, 1e-9);
  // A plane seen edge-on (its normal across the viewing direction) gives a finite 0.
  const TXyz edgeOn = MakeXyz(1, 0, 0);
  EXPECT_EQ(ViewDistance(0, &front, &planePkt, &edgeOn), 0.0);
}

TEST_F(ViewHelpers, LinePlaneIntersection) {
  TXyz x = MakeXyz(9, 9, 9);
  // Direction not normalized: t = ((q - p) . n) / (d . n) = 4 / 2.
  ASSERT_TRUE(ViewLinePlane(MakeXyz(1, 1, 0), MakeXyz(0, 0, 2), MakeXyz(5, 5, 4), MakeXyz(0, 0, 1), x));
  ExpectXyzNear(x, MakeXyz(1, 1, 4));
  x = MakeXyz(9, 9, 9);
  // A direction parallel to the plane (d . n = 0) gives false, and the lines below check that the
  // output point is left untouched.
  EXPECT_FALSE(ViewLinePlane(MakeXyz(1, 1, 0), MakeXyz(1, 0, 0), MakeXyz(0, 0, 4), MakeXyz(0, 0, 1), x));
  EXPECT_EQ(x.x, 9);
  EXPECT_EQ(x.y, 9);
  EXPECT_EQ(x.z, 9);
}

struct TRotationCase {
  std::string name;
  // 0 turns about z, 1 about x and 2 about y; the cases expect any other value to give the
  // identity.
  int axis;
  double angle;
  TXyz in, out;
};

void PrintTo(const TRotationCase &c, std::ostream *os) {
  *os << c.name;
}

class AxisRotation : public ::testing::TestWithParam<TRotationCase> {};

TEST_P(AxisRotation, TurnsAPoint) {
  const TRotationCase &c = GetParam();
  ExpectXyzNear(TransformPoint(AxisRotationMatrix(c.axis, c.angle), c.in), c.out);
}

// A positive quarter turn about z takes (1,0,0) to (0,-1,0), and the same sign holds for x and y,
// as in the expected results below.
INSTANTIATE_TEST_SUITE_P(Cases, AxisRotation,
                         ::testing::Values(TRotationCase{"z_quarter", 0, kPi / 2, {1, 0, 0}, {0, -1, 0}},
                                           TRotationCase{"x_quarter", 1, kPi / 2, {0, 1, 0}, {0, 0, -1}},
                                           TRotationCase{"y_quarter", 2, kPi / 2, {1, 0, 0}, {0, 0, -1}},
                                           TRotationCase{"z_keeps_z", 0, 1.0, {0, 0, 7}, {0, 0, 7}},
                                           TRotationCase{"axis_3_is_identity", 3, 1.0, {1, 2, 3}, {1, 2, 3}},
                                           TRotationCase{
                                               "axis_minus_1_is_identity", -1, 1.0, {1, 2, 3}, {1, 2, 3}}),
                         kvtest::CaseName<TRotationCase>);

TEST_F(ViewHelpers, TransformPointDividesByElement15) {
  // Axis 3 gives the identity; the row 3 entries then act as a translation added to the point, so
  // (1,1,1) becomes (2,3,4).
  TXyzMatrix M = AxisRotationMatrix(3, 0);
  M(3, 0) = 1, M(3, 1) = 2, M(3, 2) = 3;
  ExpectXyzNear(TransformPoint(M, MakeXyz(1, 1, 1)), MakeXyz(2, 3, 4));
  M(3, 3) = 2;
  // With element (3,3) set to 2 the result is divided by 2: (2,3,4) becomes (1,1.5,2).
  ExpectXyzNear(TransformPoint(M, MakeXyz(1, 1, 1)), MakeXyz(1, 1.5, 2));
}

TEST_F(ViewHelpers, QuarterTurnOfTheIdentityBase) {
  // Turns each axis of the identity base; the origin stays at zero, and the z axis is unchanged by
  // a turn about z.
  const TXyzBase b = TransformBase(AxisRotationMatrix(0, kPi / 2), IdentityBase());
  ExpectXyzNear(b.Origin, MakeXyz(0, 0, 0));
  ExpectXyzNear(b.XAxis, MakeXyz(0, -1, 0));
  ExpectXyzNear(b.YAxis, MakeXyz(1, 0, 0));
  ExpectXyzNear(b.ZAxis, MakeXyz(0, 0, 1));
}

// The start view of the math demonstration: 45 degrees about z, then x, then y.
TEST_F(ViewHelpers, ThreeEighthTurnsGiveTheStartView) {
  // Axes 0, 1 and 2 in turn, so the base is turned about z, then x, then y, each by 45 degrees.
  for (int axis = 0; axis < 3; ++axis) ViewBase = TransformBase(AxisRotationMatrix(axis, kPi / 4), ViewBase);
  ExpectXyzNear(ViewBase.XAxis, MakeXyz(0.853553390593, -0.5, -0.146446609407), 1e-11);
  ExpectXyzNear(ViewBase.YAxis, MakeXyz(0.146446609407, 0.5, -0.853553390593), 1e-11);
  ExpectXyzNear(ViewBase.ZAxis, MakeXyz(0.5, 0.707106781187, 0.5), 1e-11);
  ResetViewBase();
  // ResetViewBase restores the identity exactly, hence the tolerance of 0.
  ExpectXyzNear(ViewBase.XAxis, MakeXyz(1, 0, 0), 0);
  ExpectXyzNear(ViewBase.ZAxis, MakeXyz(0, 0, 1), 0);
}

TEST(VectorHelpers, BasicOperations) {
  const TXyz a = MakeXyz(1, 2, 3), b = MakeXyz(4, -5, 6);
  ExpectXyzNear(XyzAdd(a, b), MakeXyz(5, -3, 9), 0);
  ExpectXyzNear(XyzSub(a, b), MakeXyz(-3, 7, -3), 0);
  ExpectXyzNear(XyzScale(a, -2), MakeXyz(-2, -4, -6), 0);
  EXPECT_EQ(XyzDot(a, b), 12);
  // Exact comparisons: the 3-4-5 triangle gives a length of exactly 5.
  EXPECT_EQ(XyzLength(MakeXyz(0, 3, 4)), 5);
}

}  // namespace

}  // namespace vislin::client
