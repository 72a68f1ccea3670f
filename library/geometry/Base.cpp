/*
 * Works with a base: an origin and three axes. It converts points between local and world
 * coordinates, builds bases and planes from a plane or a contour, and intersects lines with planes
 * and 2D segments with each other. It also measures point-to-line and point-to-segment distances,
 * and lifts 2D point arrays into a base's plane at local z = 0.
 */
#include "geometry/Base.h"

#include <cmath>

#include "geometry/ContourOps.h"
#include "geometry/PointLists.h"
#include "support/KvError.h"

namespace kv {

TXyz BaseLocalToWorld(const TXyzBase &b, double x, double y, double z) {
  return XyzAdd(XyzAdd(XyzAdd(b.Origin, XyzScale(b.XAxis, x)), XyzScale(b.YAxis, y)), XyzScale(b.ZAxis, z));
}

TXyz BaseWorldToLocal(const TXyzBase &b, const TXyz &p) {
  TXyz d = XyzSub(p, b.Origin);
  // Projection onto the axes; it inverts BaseLocalToWorld only when the axes are unit length and
  // perpendicular.
  return {XyzDot(d, b.XAxis), XyzDot(d, b.YAxis), XyzDot(d, b.ZAxis)};
}

void BaseFromPlane(const TXyzPlane &pl, const TXyz *xdir, TXyzBase &b) {
  if (xdir) {
    b.XAxis = *xdir;
  } else if (std::fabs(pl.normal.x) < 0.001 && std::fabs(pl.normal.y) < 0.001) {
    b.XAxis = XyzCross({0, 1, 0}, pl.normal);
  } else {
    b.XAxis = XyzCross({0, 0, 1}, pl.normal);
  }
  b.Origin = pl.point;
  b.ZAxis = pl.normal;
  b.YAxis = XyzCross(b.XAxis, b.ZAxis);
  // Axes are normalized last, so xdir and the normal need not be unit length.
  XyzNormalizeSelf(b.XAxis);
  XyzNormalizeSelf(b.YAxis);
  XyzNormalizeSelf(b.ZAxis);
}

void PlaneOfContour(const TGrowArray &contour, TXyzPlane &pl) {
  TXyz n = XyzNormalize(XyzArrayNormal(contour));
  // Raises for an empty contour or one whose normal vanishes, as with collinear points.
  if (contour.Count <= 0 || FloatEqual(XyzLength(n), 0)) throw EKvError("Normalvektor 0 ");
  pl.point = GrowItems<TXyz>(contour)[0];
  pl.normal = n;
}

void BaseOfContour(const TGrowArray &contour, TXyzBase &b) {
  TXyzPlane pl;
  PlaneOfContour(contour, pl);
  const TXyz *p = GrowItems<TXyz>(contour);
  // X points from the first point to the first later point that differs from it; if all points are
  // equal, it raises.
  for (int32_t i = 1; i < contour.Count; ++i) {
    if (!XyzEqual(p[i], p[0])) {
      TXyz xdir = XyzSub(p[i], p[0]);
      BaseFromPlane(pl, &xdir, b);
      return;
    }
  }
  throw EKvError("Normalvektor 0 ");
}

bool LinePlaneIntersection(const TXyzLine &l, const TXyzPlane &pl, TXyz &x, double &t) {
  x = l.point;
  TXyz d = XyzNormalize(l.direction);
  double a = XyzDot(d, pl.normal);
  // A line parallel to the plane gives false, with x set to the line's point and t left as it was.
  // Since d is unit length, t is a distance along the line.
  if (std::fabs(a) < 1e-7) return false;
  t = -XyzDot(XyzSub(l.point, pl.point), pl.normal) / a;
  x = XyzAdd(l.point, XyzScale(d, t));
  return true;
}

double XYLineDistance(const TXY &p, const TXY &a, const TXY &d, double &t, TXY &foot) {
  double len = XYLength(d);
  TXY dn = XYNormalize(d);
  // t is a fraction of d, and the returned distance is to the infinite line. Example: p (1, 2), a
  // (0, 0), d (2, 0) give t 0.5, foot (1, 0), distance 2.
  t = FloatEqual(len, 0) ? 0 : XYDot(XYSub(p, a), dn) / len;
  foot = XYAdd(a, XYScale(dn, t * len));
  return std::fabs(XYDot(XYSub(p, a), XYPerp(dn)));
}

double XyzSegmentDistance(const TXyz &p, const TXyzLine &s, double &t, TXyz &foot) {
  const TXyz &a = s.point;
  const TXyz &d = s.direction;
  TXyz e = XyzAdd(a, d);
  double len = XyzDistance(a, e);
  // 1e20 marks no answer: a segment shorter than 1e-5, or a foot outside the segment.
  if (len <= 1e-5) return 1e20;
  double h = XyzDot(d, XyzSub(p, a)) / len;
  double pa = XyzDistance(p, a);
  // Pythagoras on the distance to a and the projection; fabs keeps rounding from going negative.
  // Example: a (0, 0, 0), d (2, 0, 0), p (1, 1, 0) give t 0.5, distance 1.
  double m = std::fabs(pa * pa - h * h);
  t = h / len;
  foot = XyzAdd(a, XyzScale(d, t));
  if (FloatLess(1, t) || FloatLess(t, 0)) return 1e20;
  return std::sqrt(m);
}

bool XYLineIntersection(const TXY &p1, const TXY &p2, const TXY &q1, const TXY &q2, double &s, double &u,
                        double &det) {
  det = 0;
  // Degenerate segments, and a segment met by its own reverse, report nothing. s and u are
  // fractions along p1→p2 and q1→q2.
  if (XYEqual(p1, p2) || XYEqual(q1, q2)) return false;
  if (XYEqual(p1, q2) && XYEqual(p2, q1)) return false;
  TXY d1 = XYSub(p2, p1);
  TXY d2 = XYSub(q2, q1);
  TXY w = XYSub(p1, q1);
  // Example: p (0,0)→(2,0) and q (1,-1)→(1,1) give D = -4 and s = u = 0.5.
  double D = d2.x * d1.y - d2.y * d1.x;
  det = D;
  s = 0;
  u = 0;
  if (XYEqual(p2, q1)) {
    // The second segment starts where the first ends.
    s = 1;
    det = 0;
    // Collinear, with q2 strictly inside the first segment: s is its fraction there and u = 1. For
    // example, p (0,0)→(2,0) and q (2,0)→(1,0) give s = 0.5.
    if (FloatEqual(D, 0)) {
      double r = XYDot(XYSub(q2, p1), d1) / XYDot(d1, d1);
      if (FloatLess(r, 1) && FloatLess(0, r)) {
        s = r;
        u = 1;
      }
    }
    return true;
  }
  if (XYEqual(p2, q2)) {
    s = 1;
    u = 1;
    det = 0;
    return true;
  }
  if (std::fabs(D) > 1e-6) {
    u = (w.x * d1.y - w.y * d1.x) / D;
    s = (w.x * d2.y - w.y * d2.x) / D;
    return true;
  }
  if (!FloatEqual(w.x * d1.y, w.y * d1.x)) return false;  // distinct parallel lines
  // Collinear: only the end points p2 and q2 are reported.
  double a = XYDot(XYSub(q1, p1), d1);
  double b = XYDot(XYSub(q2, p1), d1);
  double c = XYDot(d1, d1);
  // a, b and c are q1, q2 and p2 projected onto d1 and scaled by its squared length. p2 strictly
  // between q1 and q2 gives s = 1 and u its fraction along q.
  if ((FloatLess(a, c) && FloatLess(c, b)) || (FloatLess(b, c) && FloatLess(c, a))) {
    s = 1;
    u = XYDot(XYSub(p2, q1), d2) / XYDot(d2, d2);
    return true;
  }
  // Otherwise q2 strictly inside the first segment gives u = 1 and s = b / c.
  if (FloatLess(0, b) && FloatLess(b, c)) {
    u = 1;
    s = b / c;
    return true;
  }
  return false;
}

bool XYSegmentIntersection(const TXY &p1, const TXY &p2, const TXY &q1, const TXY &q2, double &s, double &u,
                           TXY &x, double &det) {
  if (!XYLineIntersection(p1, p2, q1, q2, s, u, det)) return false;
  // x is the point at fraction s along p1→p2.
  x = XYAdd(p1, XYScale(XYSub(p2, p1), s));
  return true;
}

void XYArrayToXyzArray(const TXyzBase &b, const TGrowArray &src, TGrowArray &dst) {
  // dst takes src's count, and each point lies at local z = 0.
  GrowArraySetCount(dst, src.Count);
  const TXY *s = GrowItems<TXY>(src);
  TXyz *d = GrowItems<TXyz>(dst);
  for (int32_t i = 0; i < src.Count; ++i) d[i] = BaseLocalToWorld(b, s[i].x, s[i].y, 0);
}

void XYListToXyzList(const TXyzBase &b, const TlistOFXYArray &src, TlistOFxyzArray &dst) {
  // One new array is appended to dst for each source array; arrays already in dst remain.
  for (int32_t i = 0; i < src.Count(); ++i) XYArrayToXyzArray(b, src.Arrays(i), dst.AddArray());
}

}  // namespace kv
