// 4x4 matrices in the row-vector convention: p' = (x, y, z, 1) * M, translation in row 3. The 16
// values read column by column are the same matrix in OpenGL's column-vector convention.
#pragma once

#include "geometry/Base.h"

namespace kv {

struct TXyzMatrix {
  double m[16];  // element (r, c) at 4r + c
  double &operator()(int r, int c) { return m[4 * r + c]; }
  double operator()(int r, int c) const { return m[4 * r + c]; }
};

extern const TXyzMatrix IdentityMatrix;

TXyzMatrix TranslationMatrix(const TXyz &t);
TXyzMatrix ScaleMatrix(const TXyz &s);
// Rotation by theta (radians) about the unit axis a; seen from the axis tip the turn is clockwise.
TXyzMatrix RotationMatrix(const TXyz &a, double theta);
// Rotation by theta about the line l (its direction is normalized).
TXyzMatrix RotationAboutLine(const TXyzLine &l, double theta);
// Rotation by theta degrees about l, then a move by p.
TXyzMatrix RotationAboutLineDeg(const TXyz &p, const TXyzLine &l, double thetaDeg);
// C = A * B: p * C applies A first, then B.
TXyzMatrix MatrixMultiply(const TXyzMatrix &A, const TXyzMatrix &B);
TXyzMatrix BaseToMatrix(const TXyzBase &b);
TXyzBase MatrixToBase(const TXyzMatrix &M);
// (p * M).xyz divided by element (3, 3) alone.
TXyz TransformPoint(const TXyzMatrix &M, const TXyz &p);
// The undivided (p * M).xyz and its homogeneous weight w.
TXyz TransformPointW(const TXyzMatrix &M, const TXyz &p, double &w);
TXyz TransformVector(const TXyzMatrix &M, const TXyz &v);
TXyzLine TransformLine(const TXyzMatrix &M, const TXyzLine &l);
// Determinant of the 3x3 matrix left without row r and column c.
double MatrixMinor(const TXyzMatrix &M, int r, int c);
double MatrixDeterminant(const TXyzMatrix &M);
// R = inverse of M; R stays the identity when abs(det) < 1e-6. Beeps when the check M*R = I fails.
void MatrixInverse(const TXyzMatrix &M, TXyzMatrix &R);
bool MatrixEqual(const TXyzMatrix &A, const TXyzMatrix &B);
// A direction perpendicular to v (not normalized); (0,0,0) for a zero vector.
TXyz PerpendicularOf(const TXyz &v);
// Splits a rigid motion into translation (origin), rotation axis through the origin and angle in
// degrees, [0, 360). Beeps when M does not keep the computed axis fixed.
void MatrixAxisAngle(const TXyzMatrix &M, TXyz &origin, TXyzLine &axis, double &angle);

}  // namespace kv
