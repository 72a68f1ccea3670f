/*
 * Builds and combines 4x4 transforms in the row-vector convention, where MatrixMultiply composes
 * them in the order they apply. Frames become matrices by writing the axes as rows 0 to 2 and the
 * origin as row 3, and MatrixToBase reads the same rows back. Inversion builds the adjugate from
 * MatrixMinor and MatrixDeterminant and checks it by multiplying back. MatrixAxisAngle finds the
 * fixed axis of the 3x3 part and measures how far a perpendicular vector turns about it.
 * FloatEqual decides every comparison, and Beep only signals a failed check without changing any
 * result.
 */
#include "geometry/Matrix.h"

#include <cmath>

#include "support/Notice.h"

namespace kv {

const TXyzMatrix IdentityMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

TXyzMatrix TranslationMatrix(const TXyz &t) {
  TXyzMatrix r = IdentityMatrix;
  r(3, 0) = t.x;
  r(3, 1) = t.y;
  r(3, 2) = t.z;
  return r;
}

TXyzMatrix ScaleMatrix(const TXyz &s) {
  TXyzMatrix r = IdentityMatrix;
  r(0, 0) = s.x;
  r(1, 1) = s.y;
  r(2, 2) = s.z;
  return r;
}

TXyzMatrix RotationMatrix(const TXyz &a, double theta) {
  double x = a.x, y = a.y, z = a.z, c = std::cos(theta), s = std::sin(theta);
  TXyzMatrix r = IdentityMatrix;
  // Axis-angle terms: diagonal entries are x*x + (1 - x*x)*cos, and off-diagonal entries combine
  // (1 - cos) products with antisymmetric sin terms. For a = (0,0,1) and theta pi/2, r(0,1) = -1,
  // so the row vector (1,0,0) maps to (0,-1,0).
  r(0, 0) = x * x + (1 - x * x) * c;
  r(0, 1) = x * y * (1 - c) - z * s;
  r(0, 2) = x * z * (1 - c) + y * s;
  r(1, 0) = x * y * (1 - c) + z * s;
  r(1, 1) = y * y + (1 - y * y) * c;
  r(1, 2) = y * z * (1 - c) - x * s;
  r(2, 0) = x * z * (1 - c) - y * s;
  r(2, 1) = y * z * (1 - c) + x * s;
  r(2, 2) = z * z + (1 - z * z) * c;
  return r;
}

TXyzMatrix RotationAboutLine(const TXyzLine &l, double theta) {
  // Moves the line's point to the origin, rotates, then moves it back; with row vectors the
  // leftmost factor acts first.
  TXyzMatrix m = MatrixMultiply(TranslationMatrix(XyzScale(l.point, -1)),
                                RotationMatrix(XyzNormalize(l.direction), theta));
  return MatrixMultiply(m, TranslationMatrix(l.point));
}

TXyzMatrix RotationAboutLineDeg(const TXyz &p, const TXyzLine &l, double thetaDeg) {
  // The extra translation by p is the right factor, so it acts after the turn.
  return MatrixMultiply(RotationAboutLine(l, thetaDeg * M_PI / 180), TranslationMatrix(p));
}

TXyzMatrix MatrixMultiply(const TXyzMatrix &A, const TXyzMatrix &B) {
  TXyzMatrix C;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += A(r, k) * B(k, c);
      C(r, c) = s;
    }
  }
  return C;
}

TXyzMatrix BaseToMatrix(const TXyzBase &b) {
  TXyzMatrix r = IdentityMatrix;
  const TXyz *rows[4] = {&b.XAxis, &b.YAxis, &b.ZAxis, &b.Origin};
  for (int i = 0; i < 4; ++i) {
    r(i, 0) = rows[i]->x;
    r(i, 1) = rows[i]->y;
    r(i, 2) = rows[i]->z;
  }
  return r;
}

TXyzBase MatrixToBase(const TXyzMatrix &M) {
  TXyzBase b;
  b.XAxis = {M(0, 0), M(0, 1), M(0, 2)};
  b.YAxis = {M(1, 0), M(1, 1), M(1, 2)};
  b.ZAxis = {M(2, 0), M(2, 1), M(2, 2)};
  b.Origin = {M(3, 0), M(3, 1), M(3, 2)};
  return b;
}

TXyz TransformPointW(const TXyzMatrix &M, const TXyz &p, double &w) {
  TXyz r;
  r.x = p.x * M(0, 0) + p.y * M(1, 0) + p.z * M(2, 0) + M(3, 0);
  r.y = p.x * M(0, 1) + p.y * M(1, 1) + p.z * M(2, 1) + M(3, 1);
  r.z = p.x * M(0, 2) + p.y * M(1, 2) + p.z * M(2, 2) + M(3, 2);
  // w is the dot product with column 3; TransformPoint computes it but divides by M(3,3) instead.
  w = p.x * M(0, 3) + p.y * M(1, 3) + p.z * M(2, 3) + M(3, 3);
  return r;
}

TXyz TransformPoint(const TXyzMatrix &M, const TXyz &p) {
  double w;
  TXyz r = TransformPointW(M, p, w);
  // Matrices built from the constructors here keep column 3 at (0,0,0,1), so k is 1 for them and
  // the division changes nothing.
  double k = M(3, 3);
  return {r.x / k, r.y / k, r.z / k};
}

TXyz TransformVector(const TXyzMatrix &M, const TXyz &v) {
  // Subtracting the image of the origin removes the translation, leaving only the linear part
  // applied to v.
  return XyzSub(TransformPoint(M, v), TransformPoint(M, {0, 0, 0}));
}

TXyzLine TransformLine(const TXyzMatrix &M, const TXyzLine &l) {
  return {TransformPoint(M, l.point), XyzNormalize(TransformVector(M, l.direction))};
}

// The separate counters ri and cj pack the remaining rows and columns into a[3][3]. Its
// determinant is then expanded along its first row.
double MatrixMinor(const TXyzMatrix &M, int r, int c) {
  double a[3][3];
  for (int i = 0, ri = 0; i < 4; ++i) {
    if (i == r) continue;
    for (int j = 0, cj = 0; j < 4; ++j) {
      if (j == c) continue;
      a[ri][cj++] = M(i, j);
    }
    ++ri;
  }
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

double MatrixDeterminant(const TXyzMatrix &M) {
  // Laplace expansion along row 0, with signs alternating +, -, +, -.
  return M(0, 0) * MatrixMinor(M, 0, 0) - M(0, 1) * MatrixMinor(M, 0, 1) + M(0, 2) * MatrixMinor(M, 0, 2) -
         M(0, 3) * MatrixMinor(M, 0, 3);
}

bool MatrixEqual(const TXyzMatrix &A, const TXyzMatrix &B) {
  for (int i = 0; i < 16; ++i)
    if (!FloatEqual(A.m[i], B.m[i])) return false;
  return true;
}

void MatrixInverse(const TXyzMatrix &M, TXyzMatrix &R) {
  R = IdentityMatrix;
  double det = MatrixDeterminant(M);
  // A near-singular M leaves R as the identity set above, and nothing is divided by the tiny
  // determinant.
  if (std::fabs(det) < 1e-6) return;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // The swapped indices take the minor at (j, i), and the (i + j) sign turns it into a
      // cofactor, so R is the adjugate divided by det.
      double v = MatrixMinor(M, j, i) / det;
      R(i, j) = ((i + j) % 2) ? -v : v;
    }
  }
  if (!MatrixEqual(MatrixMultiply(M, R), IdentityMatrix)) Beep();
}

TXyz PerpendicularOf(const TXyz &v) {
  // When v has a zero component, the matching unit axis is perpendicular to it: v = (0,3,4) gives
  // (1,0,0). Otherwise (0, 1, -y/z) has dot product y - y = 0; v = (1,2,4) gives (0,1,-0.5).
  if (FloatEqual(XyzLength(v), 0)) return {0, 0, 0};
  if (FloatEqual(v.x, 0)) return {1, 0, 0};
  if (FloatEqual(v.y, 0)) return {0, 1, 0};
  if (FloatEqual(v.z, 0)) return {0, 0, 1};
  return {0, 1, -v.y / v.z};
}

namespace {
// Solves a*x + b*y = e, c*x + d*y = f by Cramer's rule.
void Solve2(double a, double b, double c, double d, double e, double f, double &x, double &y) {
  double den = a * d - b * c;
  x = (e * d - b * f) / den;
  y = (a * f - e * c) / den;
}
}  // namespace

void MatrixAxisAngle(const TXyzMatrix &M, TXyz &origin, TXyzLine &axis, double &angle) {
  origin = MatrixToBase(M).Origin;
  double A[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) A[r][c] = M(r, c) - (r == c ? 1 : 0);
  // The axis v solves v * A = 0. It is found from two columns of A: the first two when they are
  // independent, otherwise columns 0 and 2 or 1 and 2 (a turn about the x or y axis leaves the
  // first column zero, and the first pair alone would read it as no rotation).
  static const int kColumnPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  TXyz v{0, 0, 0};
  bool found = false;
  for (const auto &pair : kColumnPairs) {
    const int a = pair[0], b = pair[1];
    // k0, k1 and k2 are the 2x2 minors of the two chosen columns. Up to sign, each is the
    // determinant Solve2 divides by once the matching component of v is fixed to 1. The nonzero
    // test therefore guards that division.
    double k0 = A[1][a] * A[2][b] - A[2][a] * A[1][b];
    double k1 = -(A[0][a] * A[2][b] - A[2][a] * A[0][b]);
    double k2 = A[0][a] * A[1][b] - A[1][a] * A[0][b];
    found = true;
    if (!FloatEqual(k0, 0)) {
      v.x = 1;
      Solve2(A[1][a], A[2][a], A[1][b], A[2][b], -A[0][a], -A[0][b], v.y, v.z);
    } else if (!FloatEqual(k1, 0)) {
      v.y = 1;
      Solve2(A[0][a], A[2][a], A[0][b], A[2][b], -A[1][a], -A[1][b], v.x, v.z);
    } else if (!FloatEqual(k2, 0)) {
      v.z = 1;
      Solve2(A[0][a], A[1][a], A[0][b], A[1][b], -A[2][a], -A[2][b], v.x, v.y);
    } else {
      found = false;
    }
    if (found) break;
  }
  if (!found) {
    // When every column pair is dependent, no axis can be determined, and the result is angle 0
    // about z.
    axis = {{0, 0, 0}, {0, 0, 1}};
    angle = 0;
    return;
  }
  axis = {{0, 0, 0}, XyzNormalize(v)};
  // Only the 3x3 part is copied, so TransformPoint applies the turn without the translation.
  TXyzMatrix R = IdentityMatrix;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) R(r, c) = M(r, c);
  if (!XyzEqual(TransformPoint(R, axis.direction), axis.direction)) Beep();
  TXyz q = XyzNormalize(PerpendicularOf(axis.direction));
  TXyz q2 = TransformPoint(R, q);
  // atan2 of (q2 x q) . axis and q2 . q gives the signed turn. For RotationMatrix((0,0,1), pi/2),
  // q = (1,0,0) and q2 = (0,-1,0), so the result is atan2(1, 0) = 90 degrees. The following loop
  // maps negative results up: -90 becomes 270.
  angle = std::atan2(XyzDot(XyzCross(q2, q), axis.direction), XyzDot(q2, q)) * 180 / M_PI;
  while (angle < 0) angle += 360;
}

}  // namespace kv
