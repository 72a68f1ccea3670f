#include "hidden/FaceIntersection.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

double PlaneDistance(const TXyz &p, const TXyz &o, const TXyz &n) {
  return XyzDot(XyzSub(p, o), n);
}

// Whether the face has points clearly on both sides of the plane.
bool Straddles(const TFaceRings &f, const TXyz &o, const TXyz &n, double tol) {
  bool above = false, below = false;
  for (int32_t r = 0; r < f.RingCount; ++r) {
    for (int32_t k = 0; k < f.Rings[r].Count; ++k) {
      const double d = PlaneDistance(f.Rings[r].Points[k], o, n);
      above = above || d > tol;
      below = below || d < -tol;
      if (above && below) return true;
    }
  }
  return false;
}

// The parameters along the line (point p0, unit direction u) where the rings of face f cross the
// plane (o, n), sorted: between the first and second, third and fourth, ... the line runs inside f.
// Every point is classified once as above the plane or not (on it counts as not), so the
// crossings of a closed ring always pair up, also where a vertex lies on the plane.
void Crossings(const TFaceRings &f, const TXyz &o, const TXyz &n, const TXyz &p0, const TXyz &u,
               std::vector<double> &out) {
  out.clear();
  for (int32_t r = 0; r < f.RingCount; ++r) {
    const TRing &ring = f.Rings[r];
    for (int32_t k = 0; k + 1 < ring.Count; ++k) {
      const TXyz &a = ring.Points[k], &b = ring.Points[k + 1];
      const double da = PlaneDistance(a, o, n), db = PlaneDistance(b, o, n);
      if ((da > 0) == (db > 0)) continue;
      const TXyz x = XyzAdd(a, XyzScale(XyzSub(b, a), da / (da - db)));
      out.push_back(XyzDot(XyzSub(x, p0), u));
    }
  }
  std::sort(out.begin(), out.end());
  if (out.size() % 2 != 0) out.pop_back();  // cannot happen for closed rings; keeps the pairing safe
}

// Distance of p from the segment a-b.
double SegmentDistance(const TXyz &p, const TXyz &a, const TXyz &b) {
  const TXyz d = XyzSub(b, a);
  const double len2 = XyzDot(d, d);
  double t = len2 > 0 ? XyzDot(XyzSub(p, a), d) / len2 : 0;
  t = std::min(1.0, std::max(0.0, t));
  return XyzDistance(p, XyzAdd(a, XyzScale(d, t)));
}

// The largest distance of a point of f from f's own plane: how far from planar the face is given.
double OffPlane(const TFaceRings &f) {
  double worst = 0;
  for (int32_t r = 0; r < f.RingCount; ++r)
    for (int32_t k = 0; k < f.Rings[r].Count; ++k)
      worst = std::max(worst, std::fabs(PlaneDistance(f.Rings[r].Points[k], f.PlanePoint, f.PlaneNormal)));
  return worst;
}

bool OnAnEdge(const TFaceRings &f, const TXyz &p, double tol) {
  for (int32_t r = 0; r < f.RingCount; ++r)
    for (int32_t k = 0; k + 1 < f.Rings[r].Count; ++k)
      if (SegmentDistance(p, f.Rings[r].Points[k], f.Rings[r].Points[k + 1]) <= tol) return true;
  return false;
}

}  // namespace

void FaceIntersection(const TFaceRings &f, const TFaceRings &g, double tol, std::vector<TSegment3> &out) {
  const TXyz dir = XyzCross(f.PlaneNormal, g.PlaneNormal);
  const double sine = XyzLength(dir);
  if (!(sine > 1e-9)) return;
  // Faces given a little off planar (coordinates with few decimals) blur every distance from their
  // planes by that much, and where the planes meet at a small angle, positions along their common
  // line by that much over the sine: pieces shorter than this are noise, as where two faces of a
  // curved mesh meet at a corner.
  const double blur = OffPlane(f) + OffPlane(g);
  if (!Straddles(g, f.PlanePoint, f.PlaneNormal, tol + blur) ||
      !Straddles(f, g.PlanePoint, g.PlaneNormal, tol + blur))
    return;
  const double shortest = tol + 8 * blur / sine;
  // A point of both planes, found from f's plane point so that a scene far from the origin keeps
  // its digits.
  const double h = XyzDot(g.PlaneNormal, XyzSub(g.PlanePoint, f.PlanePoint));
  const TXyz p0 = XyzAdd(f.PlanePoint, XyzScale(XyzCross(dir, f.PlaneNormal), h / (sine * sine)));
  const TXyz u = XyzScale(dir, 1 / sine);

  std::vector<double> inF, inG;
  Crossings(f, g.PlanePoint, g.PlaneNormal, p0, u, inF);
  Crossings(g, f.PlanePoint, f.PlaneNormal, p0, u, inG);
  size_t a = 0, b = 0;
  while (a < inF.size() && b < inG.size()) {
    const double lo = std::max(inF[a], inG[b]), hi = std::min(inF[a + 1], inG[b + 1]);
    if (hi - lo > shortest) {
      const TXyz pa = XyzAdd(p0, XyzScale(u, lo)), pb = XyzAdd(p0, XyzScale(u, hi));
      const TXyz mid = XyzScale(XyzAdd(pa, pb), 0.5);
      if (!OnAnEdge(f, mid, tol) && !OnAnEdge(g, mid, tol)) out.push_back(TSegment3{pa, pb});
    }
    if (inF[a + 1] < inG[b + 1]) {
      a += 2;
    } else {
      b += 2;
    }
  }
}

}  // namespace kv
