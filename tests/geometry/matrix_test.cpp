// 4x4 matrices in the row-vector convention.
#include "geometry/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/PointText.h"
#include "geometry/geometry_checks.h"
#include "support/notice_recorder.h"

namespace {

using kvtest::ExpectXyzNear;
using kvtest::kPi;

using kv::TXyz;
using kv::TXyzBase;
using kv::TXyzLine;
using kv::TXyzMatrix;

// Compares all 16 entries with one tolerance and names the failing index.
void ExpectMatrixNear(const TXyzMatrix &actual, const TXyzMatrix &expected, double eps = 1e-12) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], eps) << "element " << i;
}

// A matrix with no special structure: rotation, non-uniform scale, translation and a
// projective column.
TXyzMatrix General() {
  // The rotation is about the unit vector (1,2,2)/3 by 0.7 rad. Scaling and then a translation
  // follow; with row vectors, the left factor of MatrixMultiply applies first.
  TXyzMatrix m =
      kv::MatrixMultiply(kv::RotationMatrix(kv::XyzNormalize({1, 2, 2}), 0.7), kv::ScaleMatrix({2, 0.5, 3}));
  m = kv::MatrixMultiply(m, kv::TranslationMatrix({4, -5, 6}));
  // Nonzero entries in column 3 make the matrix projective, so the inverse and multiply tests
  // cover the full 4x4 case.
  m(0, 3) = 0.1;
  m(2, 3) = -0.2;
  return m;
}

class MatrixTest : public kvtest::NoticeRecorder {};

// The entries are row-major, so m[i] is row i/4 and column i%4, and t(3,1) reads m[13]. The
// translation sits in row 3.
TEST_F(MatrixTest, ElementLayoutIsRowMajorWithTranslationInRowThree) {
  TXyzMatrix t = kv::TranslationMatrix({1, 2, 3});
  EXPECT_EQ(t.m[12], 1);
  EXPECT_EQ(t.m[13], 2);
  EXPECT_EQ(t.m[14], 3);
  EXPECT_EQ(t(3, 1), 2);
  EXPECT_EQ(t.m[15], 1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(t.m[i], kv::IdentityMatrix.m[i]) << i;
  TXyzMatrix s = kv::ScaleMatrix({2, 3, 4});
  ExpectMatrixNear(s, {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}});
}

// The point is multiplied as the row (x,y,z,1) and divided by m[15] alone. With m[15] = 2, (1,1,1)
// moves to (2,3,4) and is halved to (1,1.5,2).
TEST_F(MatrixTest, TransformPointDividesByElement15Only) {
  TXyzMatrix t = kv::TranslationMatrix({1, 2, 3});
  ExpectXyzNear(kv::TransformPoint(t, {1, 1, 1}), {2, 3, 4});
  t.m[15] = 2;
  ExpectXyzNear(kv::TransformPoint(t, {1, 1, 1}), {1, 1.5, 2});
  // The homogeneous column does not take part in the division.
  TXyzMatrix p = kv::IdentityMatrix;
  // With (2,3) = 1 the computed w for (1,2,3) is z + 1 = 4. TransformPointW reports it, but
  // neither function divides by it.
  p(2, 3) = 1;
  ExpectXyzNear(kv::TransformPoint(p, {1, 2, 3}), {1, 2, 3});
  double w = 0;
  ExpectXyzNear(kv::TransformPointW(p, {1, 2, 3}, w), {1, 2, 3});
  EXPECT_DOUBLE_EQ(w, 4);
  ExpectXyzNear(kv::TransformPoint(kv::ScaleMatrix({2, 3, 4}), {1, 1, -1}), {2, 3, -4});
}

TEST_F(MatrixTest, MultiplyAppliesTheLeftMatrixFirst) {
  TXyzMatrix t = kv::TranslationMatrix({1, 0, 0});
  TXyzMatrix s = kv::ScaleMatrix({2, 2, 2});
  // Translating first and scaling second gives (1+1)*2 = 4. The reverse order gives 1*2+1 = 3.
  ExpectXyzNear(kv::TransformPoint(kv::MatrixMultiply(t, s), {1, 0, 0}), {4, 0, 0});
  ExpectXyzNear(kv::TransformPoint(kv::MatrixMultiply(s, t), {1, 0, 0}), {3, 0, 0});
  TXyzMatrix g = General();
  ExpectMatrixNear(kv::MatrixMultiply(g, kv::IdentityMatrix), g);
  ExpectMatrixNear(kv::MatrixMultiply(kv::IdentityMatrix, g), g);
}

// A positive angle about z takes (1,0,0) to (0,-1,0). A third turn about the diagonal cycles the
// axes, x to z. A determinant of 1 confirms that no scaling slipped in.
TEST_F(MatrixTest, RotationTurnsClockwiseSeenFromTheAxisTip) {
  struct Row {
    const char *name;
    TXyz axis;
    double theta;
    TXyz p, expected;
  } rows[] = {
      {"about z", {0, 0, 1}, kPi / 2, {1, 0, 0}, {0, -1, 0}},
      {"about x", {1, 0, 0}, kPi / 2, {0, 1, 0}, {0, 0, -1}},
      {"about y", {0, 1, 0}, kPi / 2, {0, 0, 1}, {-1, 0, 0}},
      {"about z, negative angle", {0, 0, 1}, -kPi / 2, {1, 0, 0}, {0, 1, 0}},
      {"point on the axis stays", {0, 0, 1}, 1.0, {0, 0, 3}, {0, 0, 3}},
      {"third turn about the diagonal",
       {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)},
       2 * kPi / 3,
       {1, 0, 0},
       {0, 0, 1}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    TXyzMatrix m = kv::RotationMatrix(r.axis, r.theta);
    ExpectXyzNear(kv::TransformPoint(m, r.p), r.expected);
    EXPECT_NEAR(kv::MatrixDeterminant(m), 1, 1e-12);
  }
}

TEST_F(MatrixTest, RotationAboutALine) {
  TXyzLine line{{1, 0, 0}, {0, 0, 1}};
  // (2,0,0) lies at offset (1,0,0) from the line through (1,0,0) along z. A quarter turn takes the
  // offset to (0,-1,0), giving (1,-1,0).
  ExpectXyzNear(kv::TransformPoint(kv::RotationAboutLine(line, kPi / 2), {2, 0, 0}), {1, -1, 0});
  // The direction is normalized.
  TXyzLine longDirection{{1, 0, 0}, {0, 0, 7}};
  ExpectXyzNear(kv::TransformPoint(kv::RotationAboutLine(longDirection, kPi / 2), {2, 0, 0}), {1, -1, 0});
  // Degrees, then a move by p.
  ExpectXyzNear(kv::TransformPoint(kv::RotationAboutLineDeg({0, 0, 5}, line, 90), {2, 0, 0}), {1, -1, 5});
}

TEST_F(MatrixTest, BaseAndMatrixConvertBothWays) {
  TXyzBase b = {{1, 2, 3}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  // XAxis, YAxis and ZAxis become rows 0 to 2 and Origin becomes row 3. A point therefore maps to
  // Origin + x*XAxis + y*YAxis + z*ZAxis.
  TXyzMatrix m = kv::BaseToMatrix(b);
  ExpectMatrixNear(m, {{0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 2, 3, 1}});
  const TXyz points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5, 2}};
  for (const TXyz &p : points) ExpectXyzNear(kv::TransformPoint(m, p), kv::BaseLocalToWorld(b, p));
  // MatrixToBase reads rows 0 to 3 only, so the 9 placed in column 3 leaves the base unchanged.
  m(0, 3) = 9;  // column 3 is ignored
  TXyzBase back = kv::MatrixToBase(m);
  ExpectXyzNear(back.Origin, b.Origin);
  ExpectXyzNear(back.XAxis, b.XAxis);
  ExpectXyzNear(back.YAxis, b.YAxis);
  ExpectXyzNear(back.ZAxis, b.ZAxis);
}

TEST_F(MatrixTest, VectorsAndLinesIgnoreTheTranslation) {
  // Vectors use only the upper 3x3, so (1,-1,0) doubles. The line point (1,1,1) becomes (2,2,2) +
  // (10,20,30) = (12,22,32), and the scaled direction (0,6,0) comes back normalized as (0,1,0).
  TXyzMatrix m = kv::MatrixMultiply(kv::ScaleMatrix({2, 2, 2}), kv::TranslationMatrix({10, 20, 30}));
  ExpectXyzNear(kv::TransformVector(m, {1, -1, 0}), {2, -2, 0});
  TXyzLine l = kv::TransformLine(m, {{1, 1, 1}, {0, 3, 0}});
  ExpectXyzNear(l.point, {12, 22, 32});
  ExpectXyzNear(l.direction, {0, 1, 0});
}

TEST_F(MatrixTest, MinorsAndDeterminant) {
  TXyzMatrix m = {{2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, 6, 7, 1}};
  // Without row 3 and column 3 the upper 3x3 block remains: 2(12) - 0 + 1(1) = 25.
  EXPECT_DOUBLE_EQ(kv::MatrixMinor(m, 3, 3), 25);
  // Without row 0 and column 0: rows (3 0 0) (1 4 0) (6 7 1) -> 3 * 4 = 12.
  EXPECT_DOUBLE_EQ(kv::MatrixMinor(m, 0, 0), 12);
  // Column 3 is (0,0,0,1), so expanding along it leaves just the 3,3 minor, 25.
  EXPECT_DOUBLE_EQ(kv::MatrixDeterminant(m), 25);
  EXPECT_DOUBLE_EQ(kv::MatrixDeterminant(kv::ScaleMatrix({2, 3, 4})), 24);
  EXPECT_DOUBLE_EQ(kv::MatrixDeterminant(kv::TranslationMatrix({5, 6, 7})), 1);
  TXyzMatrix swapped = kv::IdentityMatrix;  // rows 0 and 1 exchanged
  swapped(0, 0) = 0;
  swapped(0, 1) = 1;
  swapped(1, 0) = 1;
  swapped(1, 1) = 0;
  // Exchanging two rows flips the sign of the identity's determinant.
  EXPECT_DOUBLE_EQ(kv::MatrixDeterminant(swapped), -1);
}

TEST_F(MatrixTest, InverseUndoesTheMatrix) {
  TXyzMatrix r;
  // The inverse of a translation negates it, and a scale inverts to reciprocals. For General(),
  // the product with its inverse is the identity on both sides and raises no notice.
  kv::MatrixInverse(kv::TranslationMatrix({1, 2, 3}), r);
  ExpectMatrixNear(r, kv::TranslationMatrix({-1, -2, -3}));
  kv::MatrixInverse(kv::ScaleMatrix({2, 4, 0.5}), r);
  ExpectMatrixNear(r, kv::ScaleMatrix({0.5, 0.25, 2}));
  TXyzMatrix g = General();
  kv::MatrixInverse(g, r);
  ExpectMatrixNear(kv::MatrixMultiply(g, r), kv::IdentityMatrix, 1e-12);
  ExpectMatrixNear(kv::MatrixMultiply(r, g), kv::IdentityMatrix, 1e-12);
  EXPECT_TRUE(Log().empty());
}

TEST_F(MatrixTest, InverseOfASingularMatrixIsTheIdentityWithoutNotice) {
  TXyzMatrix zero = {};
  TXyzMatrix r = kv::TranslationMatrix({9, 9, 9});
  // Below the determinant threshold, r is overwritten with the identity, with no beep and no
  // message.
  kv::MatrixInverse(zero, r);
  ExpectMatrixNear(r, kv::IdentityMatrix, 0);
  // det = 1e-7, below the threshold of 1e-6.
  kv::MatrixInverse(kv::ScaleMatrix({1e-3, 1e-2, 1e-2}), r);
  ExpectMatrixNear(r, kv::IdentityMatrix, 0);
  EXPECT_TRUE(Log().empty());
}

// Rows that differ by 1e-14 relative: the determinant (about 1e-4) keeps only two significant
// digits after cancellation, so the computed inverse fails its own check.
TEST_F(MatrixTest, InverseBeepsWhenItsCheckFailsAndReturnsTheResultAnyway) {
  TXyzMatrix m = kv::IdentityMatrix;
  m(0, 0) = 1e5;
  m(0, 1) = 1e5;
  m(1, 0) = 1e5;
  // Here det = 1e5 * 1e-9 = 1e-4, above the threshold, so inversion goes ahead. r(0,0) is then
  // about (1e5 + 1e-9) / 1e-4, roughly 1e9.
  m(1, 1) = 1e5 + 1e-9;
  TXyzMatrix r;
  kv::MatrixInverse(m, r);
  // The failed self-check raises one beep, yet r keeps the computed inverse rather than the
  // identity.
  EXPECT_EQ(Beeps(), 1);
  EXPECT_FALSE(kv::MatrixEqual(r, kv::IdentityMatrix));
  EXPECT_GT(r(0, 0), 1e8);
}

// MatrixEqual's per-element tolerance lies between 0.000009, which passes, and 0.00002, which
// fails.
TEST_F(MatrixTest, EqualWithinTolerance) {
  TXyzMatrix a = General();
  TXyzMatrix b = a;
  b.m[7] += 0.000009;
  EXPECT_TRUE(kv::MatrixEqual(a, b));
  b.m[15] += 0.00002;
  EXPECT_FALSE(kv::MatrixEqual(a, b));
}

// A zero component selects the matching unit axis. The tiny vector counts as zero and gives zero.
// (1,2,4) gives (0,1,-0.5), and the dot product is 2 - 2 = 0.
TEST_F(MatrixTest, PerpendicularOfAVector) {
  struct Row {
    const char *name;
    TXyz v, expected;
  } rows[] = {
      {"zero", {0, 0, 0}, {0, 0, 0}},   {"tiny", {0.000001, 0.000001, 0}, {0, 0, 0}},
      {"x zero", {0, 5, 7}, {1, 0, 0}}, {"y zero", {3, 0, 7}, {0, 1, 0}},
      {"z zero", {3, 4, 0}, {0, 0, 1}}, {"general", {1, 2, 4}, {0, 1, -0.5}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    TXyz p = kv::PerpendicularOf(r.v);
    ExpectXyzNear(p, r.expected);
    EXPECT_NEAR(kv::XyzDot(p, r.v), 0, 1e-12);
  }
}

// Angles come back in degrees within [0, 360), so -90 about z reads as 270 about +z. The origin
// output is the translation row, and a pure translation gives angle 0 about +z.
TEST_F(MatrixTest, AxisAngleOfRotationsAboutZAndOfATranslation) {
  struct Row {
    const char *name;
    TXyzMatrix m;
    TXyz origin, axis;
    double angle;
  } rows[] = {
      {"30 degrees about z", kv::RotationMatrix({0, 0, 1}, kPi / 6), {0, 0, 0}, {0, 0, 1}, 30},
      {"90 degrees about z", kv::RotationMatrix({0, 0, 1}, kPi / 2), {0, 0, 0}, {0, 0, 1}, 90},
      {"minus 90 degrees about z", kv::RotationMatrix({0, 0, 1}, -kPi / 2), {0, 0, 0}, {0, 0, 1}, 270},
      {"pure translation", kv::TranslationMatrix({5, 0, 0}), {5, 0, 0}, {0, 0, 1}, 0},
      {"rotation then translation",
       kv::MatrixMultiply(kv::RotationMatrix({0, 0, 1}, kPi / 3), kv::TranslationMatrix({1, 2, 3})),
       {1, 2, 3},
       {0, 0, 1},
       60},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // Sentinel values ensure that every output is actually written.
    TXyz origin{-9, -9, -9};
    TXyzLine axis{{-9, -9, -9}, {-9, -9, -9}};
    double angle = -9;
    kv::MatrixAxisAngle(r.m, origin, axis, angle);
    ExpectXyzNear(origin, r.origin);
    ExpectXyzNear(axis.point, {0, 0, 0});
    ExpectXyzNear(axis.direction, r.axis, 1e-9);
    EXPECT_NEAR(angle, r.angle, 1e-9);
  }
  EXPECT_TRUE(Log().empty());
}

// A rotation comes back as theta about its axis or 360 - theta about the opposite axis; this holds
// for turns about the x and y axes too, whose first matrix column carries no information.
TEST_F(MatrixTest, AxisAngleOfRotationsAboutXYAndAGeneralAxis) {
  const TXyz axes[] = {{1, 0, 0}, {0, 1, 0}, kv::XyzNormalize({1, 2, 2})};
  const double degrees[] = {40, 150, 250};
  for (const TXyz &a : axes) {
    for (double theta : degrees) {
      SCOPED_TRACE(theta);
      SCOPED_TRACE(kv::XyzToStr(a));
      TXyz origin;
      TXyzLine axis;
      double angle = -1;
      kv::MatrixAxisAngle(kv::RotationMatrix(a, theta * kPi / 180), origin, axis, angle);
      EXPECT_GE(angle, 0);
      EXPECT_LT(angle, 360);
      // Either sign of the axis is accepted, and the sign of the dot product decides which
      // axis-angle pair to check.
      if (kv::XyzDot(axis.direction, a) > 0) {
        ExpectXyzNear(axis.direction, a, 1e-9);
        EXPECT_NEAR(angle, theta, 1e-9);
      } else {
        ExpectXyzNear(axis.direction, kv::XyzScale(a, -1), 1e-9);
        EXPECT_NEAR(angle, 360 - theta, 1e-9);
      }
    }
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(MatrixTest, AxisAngleBeepsWhenTheMatrixIsNoRotation) {
  TXyz origin;
  TXyzLine axis;
  double angle = -1;
  // A scale is not a rotation. One beep is raised, and the outputs fall back to the +z axis with
  // angle 0.
  kv::MatrixAxisAngle(kv::ScaleMatrix({2, 3, 4}), origin, axis, angle);
  EXPECT_EQ(Beeps(), 1);
  ExpectXyzNear(axis.direction, {0, 0, 1});
  EXPECT_NEAR(angle, 0, 1e-12);
}

}  // namespace
