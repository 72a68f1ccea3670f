// Checks and fixtures shared by the geometry kernel's tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "geometry/GrowArray.h"
#include "geometry/XY.h"
#include "geometry/Xyz.h"

namespace kvtest {

constexpr double kPi = 3.14159265358979323846;

inline void ExpectXyzNear(const kv::TXyz &actual, const kv::TXyz &expected, double eps = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

inline void ExpectXYNear(const kv::TXY &actual, const kv::TXY &expected, double eps = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
}

// A TXyz or TXY array filled from a vector and released at the end of the test.
template <class T>
struct ArrayOf {
  kv::TGrowArray a{};
  explicit ArrayOf(const std::vector<T> &points) {
    kv::GrowArrayInit(a, sizeof(T), 5);
    for (const T &p : points) kv::GrowArrayAppend(a, &p);
  }
  ArrayOf(const ArrayOf &) = delete;
  ArrayOf &operator=(const ArrayOf &) = delete;
  ~ArrayOf() { kv::GrowArrayRelease(a); }
  const T &operator[](int i) const { return kv::GrowItems<T>(a)[i]; }
};

}  // namespace kvtest
