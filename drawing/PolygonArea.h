// Twice the signed area of a projected polygon.
#pragma once

#include <cstddef>

#include "vislin.h"

namespace vislin {

// Twice the signed area of the polygon p[0..n) (n > 0): positive when it runs counter-clockwise.
inline double Area2(const TXY *p, size_t n) {
  double s = 0;
  for (size_t i = 0, j = n - 1; i < n; j = i++) s += p[i].x * p[j].y - p[i].y * p[j].x;
  return s;
}

}  // namespace vislin
