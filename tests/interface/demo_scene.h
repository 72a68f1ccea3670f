// The math demo's scene and start view, shared by the tests that draw it: a cube of edge 2 with a
// square tube through it along z, and a 4 x 5 x 1 slab above it; the view is the identity base
// turned by pi/4 about z, then x, then y. Public interface only.
#ifndef VISLIN_TESTS_INTERFACE_DEMO_SCENE_H
#define VISLIN_TESTS_INTERFACE_DEMO_SCENE_H

#include <cmath>
#include <utility>
#include <vector>

#include "api_support.h"

namespace vislin_test {

// Row-vector matrices: p' = p * M, translation in row 3.
struct Matrix {
  double m[4][4];
};

inline Matrix Identity() {
  Matrix r{};
  for (int k = 0; k < 4; ++k) r.m[k][k] = 1;
  return r;
}

// Axis 0 turns about z, 1 about x, 2 about y; (1,0,0) turned a quarter about z becomes (0,-1,0).
inline Matrix AxisRotationMatrix(int axis, double a) {
  Matrix r = Identity();
  const double c = std::cos(a), s = std::sin(a);
  switch (axis) {
    case 0:
      r.m[0][0] = c, r.m[1][0] = s, r.m[0][1] = -s, r.m[1][1] = c;
      break;
    case 1:
      r.m[1][1] = c, r.m[2][1] = s, r.m[1][2] = -s, r.m[2][2] = c;
      break;
    case 2:
      r.m[0][0] = c, r.m[2][0] = s, r.m[0][2] = -s, r.m[2][2] = c;
      break;
    default:
      break;
  }
  return r;
}

inline TXyz TransformPoint(const Matrix &M, const TXyz &p) {
  const double w = M.m[3][3];
  return TXyz{(p.x * M.m[0][0] + p.y * M.m[1][0] + p.z * M.m[2][0] + M.m[3][0]) / w,
              (p.x * M.m[0][1] + p.y * M.m[1][1] + p.z * M.m[2][1] + M.m[3][1]) / w,
              (p.x * M.m[0][2] + p.y * M.m[1][2] + p.z * M.m[2][2] + M.m[3][2]) / w};
}

inline TXyzBase TransformBase(const Matrix &M, const TXyzBase &b) {
  return TXyzBase{TransformPoint(M, b.Origin), TransformPoint(M, b.XAxis), TransformPoint(M, b.YAxis),
                  TransformPoint(M, b.ZAxis)};
}

// The demo's start view: the identity base turned by pi/4 about z, then x, then y.
inline TXyzBase StartView() {
  TXyzBase view = vislin_test::IdentityBase();
  for (int axis : {0, 1, 2}) view = TransformBase(AxisRotationMatrix(axis, kPi / 4), view);
  return view;
}

// The 18 polygons in the demo's order (indices 0..17 here), each closed; 1 and 3 are holes.
struct DemoPoly {
  bool hole;
  std::vector<TXyz> pts;
};

inline std::vector<DemoPoly> MakeDemoScene() {
  const double a = 0.67, b = 1.33;
  auto C = [](std::vector<TXyz> p) { return DemoPoly{false, std::move(p)}; };
  auto H = [](std::vector<TXyz> p) { return DemoPoly{true, std::move(p)}; };
  return {
      C({P3(0, 0, 0), P3(0, 2, 0), P3(2, 2, 0), P3(2, 0, 0), P3(0, 0, 0)}),  // 0 cube bottom
      H({P3(a, a, 0), P3(b, a, 0), P3(b, b, 0), P3(a, b, 0), P3(a, a, 0)}),  // 1 its hole
      C({P3(2, 0, 2), P3(2, 2, 2), P3(0, 2, 2), P3(0, 0, 2), P3(2, 0, 2)}),  // 2 cube top
      H({P3(a, b, 2), P3(b, b, 2), P3(b, a, 2), P3(a, a, 2), P3(a, b, 2)}),  // 3 its hole
      C({P3(0, 0, 2), P3(0, 2, 2), P3(0, 2, 0), P3(0, 0, 0), P3(0, 0, 2)}),  // 4 wall x = 0
      C({P3(0, 2, 2), P3(2, 2, 2), P3(2, 2, 0), P3(0, 2, 0), P3(0, 2, 2)}),  // 5 wall y = 2
      C({P3(2, 2, 2), P3(2, 0, 2), P3(2, 0, 0), P3(2, 2, 0), P3(2, 2, 2)}),  // 6 wall x = 2
      C({P3(2, 0, 2), P3(0, 0, 2), P3(0, 0, 0), P3(2, 0, 0), P3(2, 0, 2)}),  // 7 wall y = 0
      C({P3(a, a, 2), P3(b, a, 2), P3(b, a, 0), P3(a, a, 0), P3(a, a, 2)}),  // 8 tube y = 0.67
      C({P3(b, a, 2), P3(b, b, 2), P3(b, b, 0), P3(b, a, 0), P3(b, a, 2)}),  // 9 tube x = 1.33
      C({P3(b, b, 2), P3(a, b, 2), P3(a, b, 0), P3(b, b, 0), P3(b, b, 2)}),  // 10 tube y = 1.33
      C({P3(a, b, 2), P3(a, a, 2), P3(a, a, 0), P3(a, b, 0), P3(a, b, 2)}),  // 11 tube x = 0.67
      C({P3(0, 0, 3), P3(0, 5, 3), P3(4, 5, 3), P3(4, 0, 3), P3(0, 0, 3)}),  // 12 slab underside
      C({P3(4, 0, 4), P3(4, 5, 4), P3(0, 5, 4), P3(0, 0, 4), P3(4, 0, 4)}),  // 13 slab top
      C({P3(0, 0, 4), P3(0, 5, 4), P3(0, 5, 3), P3(0, 0, 3), P3(0, 0, 4)}),  // 14 slab x = 0
      C({P3(0, 5, 4), P3(4, 5, 4), P3(4, 5, 3), P3(0, 5, 3), P3(0, 5, 4)}),  // 15 slab y = 5
      C({P3(4, 5, 4), P3(4, 0, 4), P3(4, 0, 3), P3(4, 5, 3), P3(4, 5, 4)}),  // 16 slab x = 4
      C({P3(4, 0, 4), P3(0, 0, 4), P3(0, 0, 3), P3(4, 0, 3), P3(4, 0, 4)}),  // 17 slab y = 0
  };
}

}  // namespace vislin_test

#endif
