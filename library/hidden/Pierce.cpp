// Pierce points: where a polygon's outline passes through the plane of a face inside that face's
// projected area, the outline goes from in front of the face to behind it (or back), so a stretch
// inside the face is cut there and every piece is judged on its own.
#include <algorithm>
#include <cmath>

#include "hidden/Computation.h"

namespace kv {

bool TComputation::Straddles(int32_t i, int32_t j) const {
  const TXyz &planePoint = PlanePoint(j), &normal = PlaneNormal(j);
  const double eps = PlaneTieCaller(j);
  const int32_t count = Count3D(i);
  bool above = false, below = false, on = false;
  for (int32_t k = 0; k < count && !(above && below); ++k) {
    const double d = XyzDot(XyzSub(Point3D(i, k), planePoint), normal);
    above = above || d > eps;
    below = below || d < -eps;
    on = on || !(std::fabs(d) > eps);
  }
  return (above && below) || (on && (above || below));
}

bool TComputation::StretchOnPlane(int32_t i, int32_t j, double from, double to) {
  const int32_t edges = Count3D(i) - 1;
  if (edges < 1) return false;
  double span = to - from;
  if (span <= 0) span += edges;
  const TXyz &planePoint = PlanePoint(j), &normal = PlaneNormal(j);
  const double eps = PlaneTieCaller(j);
  auto on = [&](const TXyz &p) { return !(std::fabs(XyzDot(XyzSub(p, planePoint), normal)) > eps); };
  // The vertices first: they cost no interpolation, and most stretches have one clearly off.
  for (int32_t k = FloorRound(from) + 1; k - from < span - 1e-12; ++k)
    if (!on(Point3D(i, IntMod(k, edges)))) return false;
  return on(PolygonPoint(i, FloatMod(from + span / 2, edges))) &&
         on(PolygonPoint(i, FloatMod(from, edges))) && on(PolygonPoint(i, FloatMod(from + span, edges)));
}

void TComputation::PiercePositions(int32_t i, int32_t j, double from, double to, std::vector<double> &out,
                                   std::vector<TPierceSample> &samples) {
  out.clear();
  const int32_t edges = Count3D(i) - 1;
  if (edges < 1 || !store_.Projected(i)) return;
  double span = to - from;
  if (span <= 0) span += edges;
  const TXyz &planePoint = PlanePoint(j), &normal = PlaneNormal(j);
  const double eps = PlaneTieCaller(j);
  auto pts = [&](int32_t k) -> const TXyz & { return Point3D(i, k); };
  auto distance = [&](const TXyz &p) { return XyzDot(XyzSub(p, planePoint), normal); };
  // The 3D point at a position: in a perspective view the point at a projected fraction of an edge
  // is not the point at that fraction of the 3D edge, and a pierce point between the two would be
  // missed; so it is the point the view's interpolation gives.
  auto pointAt = [&](double pos) { return PolygonPoint(i, FloatMod(pos, edges)); };

  // Most stretches stay on one side of the plane: their ends and the vertices between them tell.
  // A stretch with a vertex on the plane and points off it is cut there too: what lies on the plane
  // is not hidden by the face, what lies behind it is.
  bool above = false, below = false, on = false;
  auto side = [&](const TXyz &p, bool inner) {
    const double d = distance(p);
    above = above || d > eps;
    below = below || d < -eps;
    on = on || (inner && !(std::fabs(d) > eps));
  };
  auto decided = [&] { return (above && below) || (on && (above || below)); };
  // A whole outline (to == from) has no ends: its starting point is a vertex like the others.
  const bool whole = to == from;
  side(pointAt(from), whole);
  side(pointAt(from + span), false);
  for (int32_t k = FloorRound(from) + 1; !decided() && k - from < span - 1e-12; ++k)
    side(pts(IntMod(k, edges)), true);
  if (!decided()) return;

  // The stretch's start, the vertices inside it, its end.
  samples.clear();
  TXyz start = pointAt(from);
  samples.push_back(TPierceSample{0, start, distance(start)});
  for (int32_t k = FloorRound(from) + 1;; ++k) {
    const double along = k - from;
    if (!(along < span - 1e-12)) break;
    const TXyz &p = pts(IntMod(k, edges));
    samples.push_back(TPierceSample{along, p, distance(p)});
  }
  TXyz end = pointAt(from + span);
  samples.push_back(TPierceSample{span, end, distance(end)});

  // Cuts at the vertices inside the stretch that lie on the plane, and between two neighbouring
  // samples clearly on either side, at the point where the edge meets the plane.
  const int32_t count = static_cast<int32_t>(samples.size());
  int32_t last = -1;
  for (int32_t m = 0; m < count; ++m) {
    const TPierceSample &s = samples[static_cast<size_t>(m)];
    if (!(std::fabs(s.Distance) > eps)) {
      if ((m > 0 || whole) && m + 1 < count && (out.empty() || out.back() < s.Along)) out.push_back(s.Along);
      last = -1;
      continue;
    }
    if (last >= 0 && (s.Distance > 0) != (samples[static_cast<size_t>(last)].Distance > 0)) {
      // The piece from a to s lies on one edge; place the 3D crossing on its projection.
      const TPierceSample &a = samples[static_cast<size_t>(last)];
      const TXyz x =
          XyzAdd(a.Point, XyzScale(XyzSub(s.Point, a.Point), a.Distance / (a.Distance - s.Distance)));
      const double mid = from + (a.Along + s.Along) / 2;
      const int32_t k0 = FloorRound(mid);
      const int32_t e = IntMod(k0, edges);
      const TXY &q0 = store_.Point2D(i, e), &q1 = store_.Point2D(i, e + 1);
      const TXY d = XYSub(q1, q0);
      const double len2 = XYDot(d, d);
      const TXY px = ProjectPoint(x);
      const double f = len2 > 0 ? XYDot(XYSub(px, q0), d) / len2 : 0.5;
      const double along = std::min(s.Along, std::max(a.Along, k0 + f - from));
      if (out.empty() || out.back() < along) out.push_back(along);
    }
    last = m;
  }
}

void TComputation::HidePieces(int32_t i, int32_t j, double from, double to, const std::vector<double> &cuts,
                              const std::vector<TCrossList> &lists, int32_t listCount, TMask &t,
                              std::vector<double> &bounds) {
  const int32_t edges = Count3D(i) - 1;
  double span = to - from;
  if (span <= 0) span += edges;
  const bool whole = to == from;
  // A whole outline is walked from one of its cuts that is not position 0, so that no hidden
  // stretch starts exactly there (the mask could not tell its start from its end).
  bounds.clear();
  if (whole && !cuts.empty()) {
    size_t first = 0;
    while (first + 1 < cuts.size() && FloatMod(from + cuts[first], edges) == 0) ++first;
    const double shift = cuts[first];
    from = FloatMod(from + shift, edges);
    for (size_t k = first; k < cuts.size(); ++k) bounds.push_back(cuts[k] - shift);
    for (size_t k = 0; k < first; ++k) bounds.push_back(cuts[k] - shift + span);
  } else {
    bounds.push_back(0);
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
  }
  bounds.push_back(span);

  // Pieces of no length are skipped; neighbouring hidden pieces make one stretch. A piece whose
  // middle lies outside the face is not hidden by it: the stretch may have been taken as inside
  // the face from a vertex of the polygon just over the face's outline.
  double runStart = -1;
  auto position = [&](double along) { return FloatMod(from + along, edges); };
  auto close = [&](double runEnd) {
    if (runStart < 0) return;
    if (whole && runStart <= 0 && runEnd >= span) {
      t.assign(1, -1.0);
    } else {
      InsertStretch(t, position(runStart), position(runEnd), edges);
    }
    runStart = -1;
  };
  for (size_t k = 0; k + 1 < bounds.size(); ++k) {
    const double a = bounds[k], b = bounds[k + 1];
    if (!(b - a > 1e-9)) continue;
    const double mid = position((a + b) / 2);
    if (!PointOutsideFace(i, mid, lists, listCount) && DistanceAt(i, j, mid) < -PlaneTie(j)) {
      if (runStart < 0) runStart = a;
    } else {
      close(a);
    }
  }
  close(span);
}

}  // namespace kv
