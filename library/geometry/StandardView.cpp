#include "geometry/StandardView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {
namespace {

// a scaled to unit length; false when that is not possible.
bool Unit(const TXyz &a, TXyz &out) {
  if (!XyzIsFinite(a)) return false;
  // Scaled down first, so that very large or very small vectors keep their direction.
  const double m = std::fmax(std::fabs(a.x), std::fmax(std::fabs(a.y), std::fabs(a.z)));
  if (!(m > 0)) return false;
  const TXyz s = XyzScale(a, 1 / m);
  const double len = XyzLength(s);
  if (!(len > 0) || !std::isfinite(len)) return false;
  out = XyzScale(s, 1 / len);
  return XyzIsFinite(out);
}

}  // namespace

bool TStandardView::Set(const TXyz &direction, const TXyz &up, const TXyz &target, double eyeDistance) {
  TXyz d, u;
  if (!Unit(direction, d) || !Unit(up, u) || !XyzIsFinite(target)) return false;
  if (!(eyeDistance >= 0) || !std::isfinite(eyeDistance)) return false;
  const TXyz z = XyzScale(d, -1);
  TXyz x;
  // Up must not run along the line of sight.
  if (XyzLength(XyzCross(u, z)) < 1e-9 || !Unit(XyzCross(u, z), x)) return false;
  direction_ = direction;
  up_ = up;
  target_ = target;
  eye_ = eyeDistance;
  z_ = z;
  x_ = x;
  y_ = XyzCross(z_, x_);
  return true;
}

double TStandardView::Depth(const TXyz &p) const {
  const double w = eye_ - XyzDot(XyzSub(p, target_), z_);
  // (At least the smallest double, so that a tiny eye distance cannot make it 0.)
  const double nearest = std::max(eye_ * 1e-9, std::numeric_limits<double>::denorm_min());
  return w > nearest ? w : nearest;
}

TXY TStandardView::Project(const TXyz &p) const {
  const TXyz d = XyzSub(p, target_);
  const TXY q{XyzDot(d, x_), XyzDot(d, y_)};
  if (eye_ == 0) return q;
  const double k = eye_ / Depth(p);
  return TXY{q.x * k, q.y * k};
}

double TStandardView::Distance(const TXyz &p, const TXyz &planePoint, const TXyz &planeNormal) const {
  if (eye_ == 0) {
    const double dn = XyzDot(z_, planeNormal);
    if (std::fabs(dn) < 1e-12) return 0;
    return XyzDot(XyzSub(p, planePoint), planeNormal) / dn;
  }
  // Along the line from the eye through p to the plane.
  const TXyz eye = XyzAdd(target_, XyzScale(z_, eye_));
  const TXyz ray = XyzSub(p, eye);
  const double dn = XyzDot(ray, planeNormal);
  if (std::fabs(dn) < 1e-300) return 0;
  const double t = XyzDot(XyzSub(planePoint, eye), planeNormal) / dn;
  return (t - 1) * XyzLength(ray);
}

TXyz TStandardView::Interpolate(const TXyz &a, const TXyz &b, double t) const {
  double s = t;
  if (eye_ != 0) {
    const double wa = Depth(a), wb = Depth(b);
    const double den = wb + t * (wa - wb);
    s = den != 0 ? t * wa / den : t;
  }
  return XyzAdd(a, XyzScale(XyzSub(b, a), s));
}

}  // namespace kv
