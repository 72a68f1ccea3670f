// The view of the programs: the projection base, the projection and distance callbacks, the
// rotations that turn the base, and the vector and matrix helpers they need.
#include <cmath>

#include "_KVUtils.h"
#include "geometry/VectorMath.h"

namespace vislin::client {

// Constant-initialized, so it is the identity base before any other static initializer runs.
TXyzBase ViewBase = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TXyz MakeXyz(double x, double y, double z) {
  return TXyz{x, y, z};
}

// The client's names for the shared vector arithmetic on the public types.
TXyz XyzAdd(const TXyz &a, const TXyz &b) {
  return vislin::vec::Add(a, b);
}

TXyz XyzSub(const TXyz &a, const TXyz &b) {
  return vislin::vec::Sub(a, b);
}

TXyz XyzScale(const TXyz &a, double s) {
  return vislin::vec::Scale(a, s);
}

double XyzDot(const TXyz &a, const TXyz &b) {
  return vislin::vec::Dot(a, b);
}

double XyzLength(const TXyz &a) {
  return vislin::vec::Length(a);
}

TXyzMatrix IdentityMatrix() {
  TXyzMatrix M{};
  for (int k = 0; k < 4; ++k) M(k, k) = 1.0;
  return M;
}

TXyz TransformPoint(const TXyzMatrix &M, const TXyz &p) {
  const double w = M(3, 3);
  return TXyz{(p.x * M(0, 0) + p.y * M(1, 0) + p.z * M(2, 0) + M(3, 0)) / w,
              (p.x * M(0, 1) + p.y * M(1, 1) + p.z * M(2, 1) + M(3, 1)) / w,
              (p.x * M(0, 2) + p.y * M(1, 2) + p.z * M(2, 2) + M(3, 2)) / w};
}

TXyzBase IdentityBase() {
  return TXyzBase{MakeXyz(0, 0, 0), MakeXyz(1, 0, 0), MakeXyz(0, 1, 0), MakeXyz(0, 0, 1)};
}

void ResetViewBase() {
  ViewBase = IdentityBase();
}

void ViewProjection(int32_t /*handle*/, const TXyz *world, TXY *proj) {
  const TXyz d = XyzSub(*world, ViewBase.Origin);
  proj->x = XyzDot(d, ViewBase.XAxis);
  proj->y = XyzDot(d, ViewBase.YAxis);
}

double ViewDistance(int32_t /*handle*/, const TXyz *pkt, const TXyz *planePkt, const TXyz *planeNormal) {
  TXyz x{};
  // Seen edge-on the face covers nothing: the point counts as lying on its plane.
  if (!ViewLinePlane(*pkt, ViewBase.ZAxis, *planePkt, *planeNormal, x)) return 0.0;
  const TXyz eye = XyzAdd(ViewBase.Origin, XyzScale(ViewBase.ZAxis, 1000.0));
  return XyzLength(XyzSub(x, eye)) - XyzLength(XyzSub(*pkt, eye));
}

bool ViewLinePlane(const TXyz &p, const TXyz &d, const TXyz &q, const TXyz &n, TXyz &x) {
  const double dn = XyzDot(d, n);
  if (std::fabs(dn) < 1e-7) return false;
  const double t = XyzDot(XyzSub(q, p), n) / dn;
  x = XyzAdd(p, XyzScale(d, t));
  return true;
}

TXyzMatrix AxisRotationMatrix(int axis, double angle) {
  TXyzMatrix M = IdentityMatrix();
  const double c = std::cos(angle), s = std::sin(angle);
  // The two coordinates that turn: (i, j) = (x, y) about z, (y, z) about x, (x, z) about y.
  int i, j;
  switch (axis) {
    case 0:
      i = 0, j = 1;
      break;
    case 1:
      i = 1, j = 2;
      break;
    case 2:
      i = 0, j = 2;
      break;
    default:
      return M;
  }
  M(i, i) = c;
  M(j, i) = s;
  M(i, j) = -s;
  M(j, j) = c;
  return M;
}

TXyzBase TransformBase(const TXyzMatrix &M, const TXyzBase &b) {
  return TXyzBase{TransformPoint(M, b.Origin), TransformPoint(M, b.XAxis), TransformPoint(M, b.YAxis),
                  TransformPoint(M, b.ZAxis)};
}

}  // namespace vislin::client
