/*
 * Table-driven tests pin down the tolerance helpers. FloatEqual and FloatLess use a strict
 * absolute tolerance whose boundary the rows place at 0.00001, which itself does not count as
 * equal. FloorRound floors with a tiny upward snap and clamps to the int32 range. IntMod returns a
 * remainder from 0 to divisor minus one, and FloatMod reduces a value into one period. The IntMod
 * tests use NoticeRecorder as a fixture, so Log, Beeps and Messages count the notices raised
 * during each test.
 */
#include "geometry/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "support/notice_recorder.h"

namespace {

using kv::FloatEqual;
using kv::FloatLess;

TEST(FloatEqual, StrictAbsoluteTolerance) {
  struct Row {
    const char *name;
    double a, b;
    bool equal;
  } rows[] = {
      {"beyond tolerance", 1.0, 1.00002, false},
      {"within tolerance", 1.0, 1.000009, true},
      {"near zero, negative side", 0.0, -0.000009, true},
      {"exactly the tolerance is not equal", 0.0, 0.00001, false},
      {"exactly the tolerance, other order", 0.00001, 0.0, false},
      {"identical", -3.25, -3.25, true},
      {"NaN equals nothing", std::nan(""), std::nan(""), false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(FloatEqual(r.a, r.b), r.equal);
    // Each row is checked in both argument orders, so equality must stay symmetric even at the
    // tolerance boundary.
    EXPECT_EQ(FloatEqual(r.b, r.a), r.equal);
  }
}

TEST(FloatLess, SmallerBeyondTolerance) {
  struct Row {
    const char *name;
    double a, b;
    bool less;
  } rows[] = {
      {"clearly smaller", 1.0, 1.00002, true},
      {"smaller within tolerance", 1.0, 1.000005, false},
      {"greater within tolerance", 1.000005, 1.0, false},
      {"clearly greater", 2.0, 1.0, false},
      {"negative values", -5.0, -4.0, true},
      {"equal", 3.0, 3.0, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(FloatLess(r.a, r.b), r.less);
  }
}

// The snap lies between the gaps of two rows: 2.99999995 is 5e-8 below 3 and becomes 3, while
// 2.999999 is 1e-6 below and floors to 2. Negative fractions floor away from zero, so -0.5 gives
// -1.
TEST(FloorRound, FloorWithASmallSnapUpwards) {
  struct Row {
    const char *name;
    double x;
    int32_t expected;
  } rows[] = {
      {"integer", 2.0, 2},
      {"integer 3", 3.0, 3},
      {"fraction", 2.9, 2},
      {"fraction 3.9", 3.9, 3},
      {"just below 3 snaps up", 2.99999995, 3},
      {"just below 4 snaps up", 3.99999995, 4},
      {"clearly below 3 does not snap", 2.9999990, 2},
      {"zero", 0.0, 0},
      {"negative half", -0.5, -1},
      {"negative fraction", -2.3, -3},
      {"negative integer", -7.0, -7},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(kv::FloorRound(r.x), r.expected);
  }
}

TEST(FloorRound, ClampsToTheIntegerRange) {
  // Values beyond the int32 range clamp to its limits.
  EXPECT_EQ(kv::FloorRound(1e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(kv::FloorRound(-1e12), std::numeric_limits<int32_t>::min());
}

using IntModTest = kvtest::NoticeRecorder;

TEST_F(IntModTest, ResultLiesInZeroToDivisorMinusOne) {
  struct Row {
    const char *name;
    int32_t a, b, expected;
  } rows[] = {
      {"positive", 7, 3, 1},
      {"negative dividend", -7, 3, 2},
      {"minus one", -1, 4, 3},
      {"multiple", 6, 3, 0},
      {"negative multiple", -6, 3, 0},
      {"zero dividend", 0, 5, 0},
      {"dividend smaller than divisor", 2, 5, 2},
      {"most negative dividend", std::numeric_limits<int32_t>::min(), 10, 2},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // The most negative row checks the sign handling at the int32 limit: -2147483648 = -214748365
    // * 10 + 2, so the remainder is 2.
    EXPECT_EQ(kv::IntMod(r.a, r.b), r.expected);
  }
  // Valid divisors raise no notice at all.
  EXPECT_TRUE(Log().empty());
}

TEST_F(IntModTest, ZeroDivisorBeepsAndReturnsTheDividend) {
  // Each call with a zero divisor raises one beep and no message, and returns the dividend
  // unchanged, whether negative or not.
  EXPECT_EQ(kv::IntMod(5, 0), 5);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Messages(), 0);
  EXPECT_EQ(kv::IntMod(-9, 0), -9);
  EXPECT_EQ(Beeps(), 2);
}

TEST(FloatMod, ReducesIntoOnePeriod) {
  struct Row {
    const char *name;
    double value, period, expected;
  } rows[] = {
      {"one period above", 370, 360, 10},
      {"exactly the period", 360, 360, 0},
      {"negative", -30, 360, 330},
      {"equal to the period within tolerance", 359.999995, 360, -0.000005},
      {"already reduced", 10, 360, 10},
      {"zero", 0, 360, 0},
      {"two periods above", 730, 360, 10},
      {"two periods below", -720, 360, 0},
      {"far above", 1000010, 360, 290},
      {"far below", -1000000, 360, 80},
      {"fractional period", 7.5, 2.5, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // Worked rows: -30 + 360 = 330; 1000010 - 2777 * 360 = 290; -1000000 + 2778 * 360 = 80. A
    // value that equals the period within tolerance still has the period taken off, leaving
    // -0.000005 rather than a value near 360.
    EXPECT_NEAR(kv::FloatMod(r.value, r.period), r.expected, 1e-9);
  }
}

}  // namespace
