// The visibility computation: for every polygon of a front-facing face and every other
// front-facing face whose projected box overlaps, find where the polygon's projected outline runs
// inside the face's projected area and decide by signed distances whether that stretch lies
// behind the face. Polygons of faces that face away are hidden entirely.
#include <algorithm>
#include <cmath>

#include "geometry/ContourOps.h"
#include "hidden/BoxTree.h"
#include "hidden/Computation.h"

namespace kv {

bool TComputation::MaskPolygon(int32_t i, TComputeThread &ct) {
  const TFaceLayout &faces = faces_;
  const int32_t face = faces.FaceOf(i);
  if (ct.Stop()) return false;
  if (!WorkFront(face)) {
    ct.Mask.assign(1, -1.0);
    return true;
  }
  const TWorkPolygon &polyA = work_[static_cast<size_t>(i)];
  const TXY *outlineA = Outline(i, ct.OutlineA);
  std::vector<TCrossList> &lists = ct.Lists;
  faces.Tree.Query(work_[static_cast<size_t>(face)].ReachBox, ct.Candidates);
  if (b_.FindIntersections && i == face) {
    IntersectFace(face, ct);
    if (ct.Stop()) return false;
  }
  for (int32_t other : ct.Candidates) {
    if (other == face) continue;
    const int32_t end = faces.FaceEnd(other);
    // A face wholly behind the polygon's plane hides none of it: the line of sight through any
    // point of the polygon meets that face, if at all, beyond the point.
    if (FaceBehind(other, end, i)) {
      for (int32_t j = other; j < end; ++j)
        if (ct.Stop()) return false;
      continue;
    }
    int32_t listCount = 0;
    for (int32_t j = other; j < end; ++j) {
      if (static_cast<size_t>(listCount) == lists.size()) {
        lists.emplace_back();
        ct.OutlinesB.emplace_back();
      }
      TCrossList &list = lists[static_cast<size_t>(listCount)];
      const TWorkPolygon &polyB = work_[static_cast<size_t>(j)];
      const TXY *outlineB = Outline(j, ct.OutlinesB[static_cast<size_t>(listCount++)]);
      // (The working winding counts clockwise as positive.)
      list.Reset(outlineA, polyA.Count, polyA.Area2, outlineB, polyB.Count, polyB.Area2, j,
                 -polyB.Orientation);
      list.OrientBound = orientBound_;
      list.ComputeCrossings();
      // The depth tests of these crossings read the occluder's 3D points: fetch them early.
      if (!list.Crosses.empty()) __builtin_prefetch(&PlanePoint(j));
      if (j + 1 == end) BuildMask(i, face, ct, listCount);
      if (ct.Stop()) return false;
    }
  }
  return true;
}

bool TComputation::FaceBehind(int32_t face, int32_t end, int32_t i) const {
  const TWorkPolygon &w = work_[static_cast<size_t>(i)];
  if (w.ViewerSide == 0) return false;
  const TXyz &planePoint = PlanePoint(i), &normal = PlaneNormal(i);
  // Perpendicular distances: along any line of sight a point lies at least as far from the plane.
  // The margin keeps clear of the tolerance of the depth tests.
  const double limit = -4 * PlaneTieCaller(i);
  // First the polygons' first points, kept with the working outlines: a face that shares a vertex
  // with the polygon (as neighbours in a mesh do) is told apart without reading its points.
  for (int32_t j = face; j < end; ++j) {
    const double d = XyzDot(XyzSub(PlanePoint(j), planePoint), normal);
    if (!(d * w.ViewerSide < limit)) return false;
  }
  for (int32_t j = face; j < end; ++j) {
    const int32_t count = Count3D(j);
    for (int32_t k = 1; k < count; ++k) {  // point 0 is the plane point, judged above
      const double d = XyzDot(XyzSub(Point3D(j, k), planePoint), normal) * w.ViewerSide;
      if (!(d < limit)) return false;
    }
  }
  return true;
}

void TComputation::BuildMask(int32_t i, int32_t face, TComputeThread &ct, int32_t listCount) {
  const std::vector<TCrossList> &lists = ct.Lists;
  // 1. All crossings of the face in one sequence ordered by PosA; equal positions keep their order.
  // A single list is in that order already.
  std::vector<TSortedCross> &seq = ct.Sorted;
  seq.clear();
  for (int32_t l = 0; l < listCount; ++l) {
    const TCrossList &list = lists[static_cast<size_t>(l)];
    for (const TCross &c : list.Crosses) {
      auto at = l == 0 ? seq.end() : std::find_if(seq.begin(), seq.end(), [&](const TSortedCross &s) {
        return s.Cross.PosA > c.PosA;
      });
      seq.insert(at, TSortedCross{c, list.OtherIndex});
    }
  }
  TMask &mask = ct.Mask;
  std::vector<double> &cuts = ct.Cuts;
  TMask &t = ct.Stretches;
  // 2. Without crossings, the polygon lies wholly inside the face's area or wholly outside it.
  const int32_t contour = lists[0].OtherIndex;
  // Only a polygon with points on both sides of the face's plane can pass through the face; asked
  // only once a stretch inside the face's area is found.
  int32_t straddling = -1;
  auto straddles = [&] {
    if (straddling < 0) straddling = Straddles(i, contour) ? 1 : 0;
    return straddling == 1;
  };
  if (seq.empty()) {
    bool inContour = lists[0].Inside;
    for (int32_t l = 1; l < listCount && inContour; ++l) inContour = !lists[static_cast<size_t>(l)].Inside;
    if (!inContour) return;
    // Where the outline passes through the face's plane, each piece is judged on its own.
    cuts.clear();
    if (straddles()) PiercePositions(i, contour, 0, 0, cuts, ct.Samples);
    if (cuts.empty()) {
      if (DepthTestWhole(i, contour)) mask.assign(1, -1.0);
      return;
    }
    t.assign(1, 1.0);
    HidePieces(i, contour, 0, 0, cuts, lists, listCount, t, ct.Bounds);
    SetStartState(t);
    MergeMask(mask, t, ct.Merged);
    return;
  }
  // 3.-5. Pair the crossings into stretches inside the face and test each stretch's depth.
  t.assign(1, 1.0);
  const int32_t count = static_cast<int32_t>(seq.size());
  // Entering the face goes on to the right of its contour's edges when the contour winds clockwise
  // (as a front face does when ClockWise is set; a face seen from behind, two-sided, the other way).
  const int32_t winding = work_[static_cast<size_t>(contour)].Orientation;
  const int32_t dirIn = winding != 0 ? winding : (b_.ClockWise ? +1 : -1);
  // Along the polygon the crossings enter and leave the face by turns. Where tolerance has counted
  // one passage twice (an edge passing a hair beside a corner of the face between a long and a
  // short edge: the long edge's tolerance takes it through the corner, the short edge sees a
  // crossing of its own), pairing them two by two would shift every later pair onto the outside.
  // So a stretch opens at an entry and closes at the next exit; an entry while inside, or an exit
  // while outside, is passed over. The walk starts at the first entry and goes once round.
  int32_t first = 0;
  while (first < count && seq[static_cast<size_t>(first)].Cross.DirA != dirIn) ++first;
  int32_t open = -1;
  for (int32_t step = 0; first < count && step < count; ++step) {
    const int32_t k = (first + step) % count;
    if (seq[static_cast<size_t>(k)].Cross.DirA == dirIn) {
      if (open < 0) open = k;
      continue;
    }
    if (open < 0) continue;
    const TSortedCross &c1 = seq[static_cast<size_t>(open)];
    const TSortedCross &c2 = seq[static_cast<size_t>(k)];
    const bool wraps = k < open;
    open = -1;
    // Two crossings at one position bound a stretch of no length; its toggles would read as a
    // stretch all the way round.
    if (!wraps && !(c2.Cross.PosA > c1.Cross.PosA)) continue;
    // A pairing that tolerance ties have put out of order (crossings closer together than the
    // tolerance, as where a sliver thinner than it pokes over the polygon) can describe a
    // stretch that runs outside the face; such a stretch is not hidden by it.
    double from = c1.Cross.PosA, to = c2.Cross.PosA;
    cuts.clear();
    if (straddles()) PiercePositions(i, contour, from, to, cuts, ct.Samples);
    if (!cuts.empty()) {
      // The stretch passes through the face: each piece between pierce points on its own.
      if (!StretchOutsideFace(i, from, to, lists, listCount))
        HidePieces(i, contour, from, to, cuts, lists, listCount, t, ct.Bounds);
    } else if (DepthTest(i, c1, c2) && !StretchOnPlane(i, contour, from, to) &&
               !StretchOutsideFace(i, from, to, lists, listCount) &&
               (!c1.Cross.Along || TrimOutlineRun(i, face, c1, contour, from, to))) {
      InsertStretch(t, from, to, Count3D(i) - 1);
    }
  }
  // 6. Unite with what earlier faces hid.
  SetStartState(t);
  MergeMask(mask, t, ct.Merged);
}

bool TComputation::StretchOutsideFace(int32_t i, double from, double to, const std::vector<TCrossList> &lists,
                                      int32_t listCount) const {
  const int32_t n = work_[static_cast<size_t>(i)].Count;
  if (n < 2) return false;
  // Positions run over [0, n - 1): the stored polygon is closed, its last point repeats the first.
  const int32_t edges = n - 1;
  double span = to - from;
  if (span <= 0) span += edges;
  double mid = from + span / 2;
  if (mid >= edges) mid -= edges;
  return PointOutsideFace(i, mid, lists, listCount);
}

TXY TComputation::WorkPointAt(int32_t i, double pos) const {
  const int32_t edges = work_[static_cast<size_t>(i)].Count - 1;
  const int32_t k0 = FloorRound(pos);
  const double f = std::min(1.0, std::max(0.0, pos - k0));
  const int32_t k = IntMod(k0, edges);
  const uint32_t *corners = store_.Corners(i);
  const TXY *p0 = &workPoints_[corners[k]], *p1 = &workPoints_[corners[k + 1]];
  return TXY{p0->x + (p1->x - p0->x) * f, p0->y + (p1->y - p0->y) * f};
}

bool TComputation::PointOutsideFace(int32_t i, double pos, const std::vector<TCrossList> &lists,
                                    int32_t listCount) const {
  if (work_[static_cast<size_t>(i)].Count < 2) return false;
  const TXY q = WorkPointAt(i, pos);
  for (int32_t l = 0; l < listCount; ++l) {
    const TCrossList &list = lists[static_cast<size_t>(l)];
    bool inside = XYPointInPolygon(q, list.PolyB, list.CountB);
    // Outside the contour (list 0), or inside one of the holes (the lists after it).
    if (inside == (l > 0) && !XYNearOutline(q, list.PolyB, list.CountB, kOutlineMargin)) return true;
  }
  return false;
}

bool TComputation::TrimOutlineRun(int32_t i, int32_t face, const TSortedCross &c1, int32_t contour,
                                  double &from, double to) const {
  // The face's material lies on the inside of its contour and the outside of its holes; i's face
  // lies to the right of i's outline when that face winds clockwise, to the left otherwise.
  const int32_t material = c1.OtherIndex == contour ? c1.Cross.AlongSide : -c1.Cross.AlongSide;
  const int32_t own = work_[static_cast<size_t>(face)].Orientation > 0 ? -1 : 1;
  if (material == own) return true;
  const int32_t edges = work_[static_cast<size_t>(i)].Count - 1;
  double run = c1.Cross.AlongEnd - from, span = to - from;
  if (run < 0) run += edges;
  if (span <= 0) span += edges;
  if (!(span > run)) return false;
  from = c1.Cross.AlongEnd;
  return true;
}

bool TComputation::DepthTestWhole(int32_t i, int32_t j) {
  const int32_t count = Count3D(i);
  for (int32_t k = 0; k < count; ++k) {
    double d = DistanceAt(i, j, k);
    if (std::fabs(d) > PlaneTie(j)) return d < 0;
  }
  return false;
}

bool TComputation::DepthTest(int32_t i, const TSortedCross &c1, const TSortedCross &c2) {
  // 1.-2. The occluder's outline at the two crossings against i's plane, taken through i's point at
  // the crossing: the two points lie on one line of sight there.
  const double tieI = PlaneTie(i);
  int32_t j = c1.OtherIndex;
  double d = DistanceAcross(j, c1.Cross.PosB, i, c1.Cross.PosA);
  if (std::fabs(d) > tieI) return d > 0;
  j = c2.OtherIndex;
  d = DistanceAcross(j, c2.Cross.PosB, i, c2.Cross.PosA);
  if (std::fabs(d) > tieI) return d > 0;
  // 3. i's vertices inside the stretch against the occluder's plane. The walk targets are wrapped
  // into range so that a position a hair below 0 cannot make the walk run forever.
  const int32_t ni = Count3D(i);
  int32_t k1 = IntMod(FloorRound(c1.Cross.PosA), ni), k2 = IntMod(FloorRound(c2.Cross.PosA), ni);
  while (k1 != k2) {
    k1 = IntMod(k1 + 1, ni);
    d = DistanceAt(i, j, k1);
    if (std::fabs(d) > PlaneTie(j)) return d < 0;
  }
  // The middle of the stretch against the occluder's plane: where i is seen almost edge-on, the
  // occluder's outline can meet i's plane at a crossing without meeting i there, and the stretch
  // may hold no vertex of i.
  {
    const int32_t edges = Count3D(i) - 1;
    double span = c2.Cross.PosA - c1.Cross.PosA;
    if (span <= 0) span += edges;
    if (edges > 0) {
      d = DistanceAt(i, c1.OtherIndex, FloatMod(c1.Cross.PosA + span / 2, edges));
      if (std::fabs(d) > PlaneTie(c1.OtherIndex)) return d < 0;
    }
  }
  // 4. The occluder's vertices between the crossings against i's plane: its outline from the
  // second crossing on to the first, the side of the occluder that borders the stretch. (A stretch
  // that lies in the occluder's plane is not hidden by it whatever this says; see StretchOnPlane.)
  const int32_t j1 = c1.OtherIndex, j2 = c2.OtherIndex;
  const int32_t n1 = Count3D(j1), n2 = Count3D(j2);
  int32_t k3 = IntMod(FloorRound(c2.Cross.PosB), n2);
  const int32_t k4 = IntMod(FloorRound(c1.Cross.PosB), n1);
  if (j1 == j2) {
    while (k3 != k4) {
      k3 = IntMod(k3 + 1, n2);
      d = DistanceAt(j2, i, k3);
      if (std::fabs(d) > tieI) return d > 0;
    }
    return false;
  }
  // The crossings lie on different polygons of the face (its contour and a hole): no one outline
  // runs from the one to the other, so the walk goes on along the second crossing's polygon from
  // that crossing, then back along the first crossing's polygon from that one; both start on the
  // side of the stretch.
  for (int32_t step = 1; step <= n2; ++step) {
    d = DistanceAt(j2, i, IntMod(k3 + step, n2));
    if (std::fabs(d) > tieI) return d > 0;
  }
  for (int32_t step = 0; step < n1; ++step) {
    d = DistanceAt(j1, i, IntMod(k4 - step, n1));
    if (std::fabs(d) > tieI) return d > 0;
  }
  // 5. Coplanar: not hidden.
  return false;
}

TXyz TComputation::PolygonPoint(int32_t p, double t) {
  const int32_t n = Count3D(p);
  const int32_t k = FloorRound(t);
  return InterpolatePoint(Point3D(p, IntMod(k, n)), Point3D(p, IntMod(k + 1, n)), t - k);
}

double TComputation::DistanceAt(int32_t p, int32_t q, double t) {
  if (!CanMeasure()) return 0;
  return PlaneDistance(PolygonPoint(p, t), PlanePoint(q), PlaneNormal(q)) * depthScale_;
}

double TComputation::DistanceAcross(int32_t p, double tp, int32_t q, double tq) {
  if (!CanMeasure()) return 0;
  const TXyz point = PolygonPoint(p, tp);
  // Any point of q's edge serves to place the plane; the one at the same fraction is near the
  // crossing, which is all that matters, so it is taken along the edge without the interpolation
  // event (whose points are those whose depth is asked).
  const int32_t kq = FloorRound(tq), nq = Count3D(q);
  const TXyz &a = Point3D(q, IntMod(kq, nq));
  const TXyz &b = Point3D(q, IntMod(kq + 1, nq));
  const TXyz planePoint = XyzAdd(a, XyzScale(XyzSub(b, a), tq - kq));
  return PlaneDistance(point, planePoint, PlaneNormal(q)) * depthScale_;
}

}  // namespace kv
