// Lines: open 3D polylines that hide nothing and that front faces hide as they hide edges; the
// caller's own, and the segments where two front faces pass through each other.
#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/ContourOps.h"
#include "geometry/Predicates.h"
#include "hidden/Computation.h"
#include "hidden/CrossList.h"
#include "hidden/FaceIntersection.h"

namespace kv {
namespace {

// Lines a thread of a computation takes at a time.
constexpr int32_t kLinesPerUnit = 16;

double Cross2(const TXY &a, const TXY &b) {
  return a.x * b.y - a.y * b.x;
}

// The mask of an open polyline of n points from its hidden intervals (positions in [0, n - 1]):
// entry 0 the state at position 0, then the positions where the state flips, the start of a
// hidden stretch negative and its end positive as in the engine's other masks.
void IntervalsToMask(std::vector<std::pair<double, double>> &hidden, int32_t n, TMask &mask) {
  std::sort(hidden.begin(), hidden.end());
  std::vector<std::pair<double, double>> merged;
  for (const auto &h : hidden) {
    if (!merged.empty() && h.first <= merged.back().second + 1e-9) {
      merged.back().second = std::max(merged.back().second, h.second);
    } else {
      merged.push_back(h);
    }
  }
  const double end = n - 1;
  mask.assign(1, 1.0);
  for (const auto &h : merged) {
    if (h.first <= 1e-9) {
      mask[0] = -1.0;
    } else {
      mask.push_back(-h.first);
    }
    if (h.second < end - 1e-9) mask.push_back(h.second);
  }
}

}  // namespace

void TComputation::IntersectFace(int32_t f, TComputeThread &ct) {
  const double tol = DepthTolerance();
  // The rings of f take the first gathering slots, those of g the ones after.
  auto ringsOf = [&](int32_t face, std::vector<TRing> &rings, size_t slot) {
    rings.clear();
    for (int32_t p = face; p < faces_.FaceEnd(face); ++p, ++slot) {
      if (ct.RingPoints.size() <= slot) ct.RingPoints.resize(slot + 1);
      rings.push_back(TRing{Points3D(p, ct.RingPoints[slot]), Count3D(p)});
    }
    return TFaceRings{rings.data(), static_cast<int32_t>(rings.size()), PlanePoint(face), PlaneNormal(face)};
  };
  const TFaceRings ff = ringsOf(f, ct.RingsF, 0);
  const auto slotG = static_cast<size_t>(ff.RingCount);
  for (int32_t g : ct.Candidates) {
    if (g <= f) continue;
    ct.Segments.clear();
    FaceIntersection(ff, ringsOf(g, ct.RingsG, slotG), tol, ct.Segments);
    for (const TSegment3 &s : ct.Segments) {
      THbufferLine line;
      line.Points = {s.A, s.B};
      line.Points2D = {ProjectPoint(s.A), ProjectPoint(s.B)};
      line.Faces[0] = f;
      line.Faces[1] = g;
      ct.Found.push_back(std::move(line));
    }
  }
}

void TComputation::GatherIntersectionLines() {
  // Each thread found the lines of the faces it took in increasing order of face, and all the
  // lines of one face together: merged by face, the lines are numbered alike whatever the threads.
  size_t total = 0;
  for (const TComputeThread &ct : threads_) total += ct.Found.size();
  std::vector<THbufferLine> &intersections = b_.IntersectionLines();
  intersections.reserve(total);
  std::vector<size_t> next(threads_.size(), 0);
  for (;;) {
    size_t from = threads_.size();
    for (size_t t = 0; t < threads_.size(); ++t) {
      if (next[t] == threads_[t].Found.size()) continue;
      if (from == threads_.size() ||
          threads_[t].Found[next[t]].Faces[0] < threads_[from].Found[next[from]].Faces[0])
        from = t;
    }
    if (from == threads_.size()) break;
    std::vector<THbufferLine> &found = threads_[from].Found;
    const int32_t face = found[next[from]].Faces[0];
    while (next[from] < found.size() && found[next[from]].Faces[0] == face)
      intersections.push_back(std::move(found[next[from]++]));
  }
  for (TComputeThread &ct : threads_) std::vector<THbufferLine>().swap(ct.Found);
}

bool TComputation::MaskLines() {
  const TFaceLayout &faces = faces_;
  return ForEachUnit(b_.LineCount(), kLinesPerUnit, [&](int32_t l, TComputeThread &ct) {
    THbufferLine &line = b_.Lines(l);
    const int32_t n = static_cast<int32_t>(line.Points2D.size());
    line.Mask.assign(1, 1.0);
    if (n < 2 || n != static_cast<int32_t>(line.Points.size())) return true;
    ct.LineWork.resize(static_cast<size_t>(n));
    TXYBox box{{1e10, 1e10}, {-1e10, -1e10}};
    for (int32_t k = 0; k < n; ++k) {
      ct.LineWork[static_cast<size_t>(k)] = frame_.ToWork(line.Points2D[static_cast<size_t>(k)]);
      BoxExtend(box, ct.LineWork[static_cast<size_t>(k)]);
    }
    ct.Hidden.clear();
    faces.Tree.Query(box, ct.Candidates);
    for (int32_t f : ct.Candidates) {
      if (f == line.Faces[0] || f == line.Faces[1]) continue;  // a line on a face is not hidden by it
      HideLineBehindFace(l, f, faces.FaceEnd(f), ct);
    }
    IntervalsToMask(ct.Hidden, n, line.Mask);
    return !ct.Stop();
  });
}

void TComputation::HideLineBehindFace(int32_t l, int32_t face, int32_t faceEnd, TComputeThread &ct) {
  const THbufferLine &line = b_.Lines(l);
  const TXY *w = ct.LineWork.data();
  const int32_t n = static_cast<int32_t>(ct.LineWork.size());
  std::vector<std::pair<double, double>> &hidden = ct.Hidden;
  const TXyz &planePoint = PlanePoint(face), &normal = PlaneNormal(face);
  // The contour's box, padded by a working unit, holds every point of the face.
  const TFloatBox &reach = work_[static_cast<size_t>(face)].ReachBox;
  const TXYBox fb{{reach.MinX - 1.0, reach.MinY - 1.0}, {reach.MaxX + 1.0, reach.MaxY + 1.0}};
  const double eps = PlaneTieCaller(face);
  std::vector<double> &cuts = ct.Cuts;
  std::vector<std::pair<double, double>> &runs = ct.Runs;
  for (int32_t k = 0; k + 1 < n; ++k) {
    const TXY &a = w[k], &b = w[k + 1];
    if (std::max(a.x, b.x) < fb.Min.x || std::min(a.x, b.x) > fb.Max.x || std::max(a.y, b.y) < fb.Min.y ||
        std::min(a.y, b.y) > fb.Max.y)
      continue;
    // The segment is cut where it crosses the face's outline in projection and where it passes
    // through the face's plane; every piece is then inside or outside, in front or behind.
    cuts.assign({0.0, 1.0});
    runs.clear();
    const TXY d1 = XYSub(b, a);
    const double len2 = XYDot(d1, d1);
    if (!(len2 > 0)) continue;
    auto fraction = [&](const TXY &q) { return std::min(1.0, std::max(0.0, XYDot(XYSub(q, a), d1) / len2)); };
    for (int32_t r = face; r < faceEnd; ++r) {
      const TXY *ring = Outline(r, ct.OutlineA);
      const int32_t count = work_[static_cast<size_t>(r)].Count;
      for (int32_t e = 0; e + 1 < count; ++e) {
        const TXY &e0 = ring[e], &e1 = ring[e + 1];
        if (e0.x == e1.x && e0.y == e1.y) continue;
        const int32_t o0 = Orient2dSign(e0, e1, a), o1 = Orient2dSign(e0, e1, b);
        if (o0 == o1 && o0 != 0) continue;
        const int32_t r0 = Orient2dSign(a, b, e0), r1 = Orient2dSign(a, b, e1);
        if (r0 == r1 && r0 != 0) continue;
        if (o0 == 0 && o1 == 0) {
          // Along the segment's line: the part of the segment that the ring edge covers lies on
          // the outline.
          const double f0 = fraction(e0), f1 = fraction(e1);
          if (std::max(f0, f1) > std::min(f0, f1)) runs.emplace_back(std::min(f0, f1), std::max(f0, f1));
          cuts.push_back(f0);
          cuts.push_back(f1);
        } else if (r0 == 0) {
          cuts.push_back(fraction(e0));  // the ring's vertex on the segment
        } else if (r1 == 0) {
          cuts.push_back(fraction(e1));
        } else if (o0 != 0 && o1 != 0) {
          const TXY d2 = XYSub(e1, e0), wv = XYSub(e0, a);
          cuts.push_back(std::min(1.0, std::max(0.0, Cross2(wv, d2) / Cross2(d1, d2))));
        }
      }
    }
    const TXyz &pa = line.Points[static_cast<size_t>(k)], &pb = line.Points[static_cast<size_t>(k + 1)];
    const double da = XyzDot(XyzSub(pa, planePoint), normal);
    const double db = XyzDot(XyzSub(pb, planePoint), normal);
    if ((da > eps && db < -eps) || (da < -eps && db > eps)) {
      const TXyz x = XyzAdd(pa, XyzScale(XyzSub(pb, pa), da / (da - db)));
      const TXY q0 = line.Points2D[static_cast<size_t>(k)], q1 = line.Points2D[static_cast<size_t>(k + 1)];
      const TXY dq = XYSub(q1, q0);
      const double dqLen2 = XYDot(dq, dq);
      if (dqLen2 > 0)
        cuts.push_back(std::min(1.0, std::max(0.0, XYDot(XYSub(ProjectPoint(x), q0), dq) / dqLen2)));
    }
    std::sort(cuts.begin(), cuts.end());
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
      const double s0 = cuts[c], s1 = cuts[c + 1];
      if (!(s1 > s0)) continue;
      const double sm = (s0 + s1) / 2;
      // A piece along the outline of the face is not covered by it.
      bool along = false;
      for (const auto &run : runs) along = along || (run.first <= sm && sm <= run.second);
      if (along) continue;
      // Between two cuts the piece meets no ring: its middle tells whether it lies inside the
      // contour and outside every hole.
      const TXY q{a.x + d1.x * sm, a.y + d1.y * sm};
      bool inside = true;
      for (int32_t r = face; r < faceEnd && inside; ++r)
        inside = ExactPointInPolygon(q, Outline(r, ct.OutlineA), work_[static_cast<size_t>(r)].Count) ==
                 (r == face);
      if (!inside || !CanMeasure()) continue;
      const double d = PlaneDistance(InterpolatePoint(pa, pb, sm), planePoint, normal);
      if (d * depthScale_ < -PlaneTie(face)) hidden.emplace_back(k + s0, k + s1);
    }
  }
}

}  // namespace kv
