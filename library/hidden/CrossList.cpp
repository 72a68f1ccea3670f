#include "hidden/CrossList.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "geometry/Base.h"
#include "geometry/ContourOps.h"
#include "geometry/Tolerance.h"

namespace kv {

bool SameDirCollinear(const TXY &p, const TXY &q, const TXY &r) {
  return (FloatEqual(XYCross(p, r), 0) && XYDot(p, r) > GeoTolerance) ||
         (FloatEqual(XYCross(q, r), 0) && XYDot(q, r) > GeoTolerance);
}

namespace {

// Both edges end at the meeting point V = b1.
void ClassifyBothEnds(const TXY &a0, const TXY &a2, const TXY &b0, const TXY &b1, const TXY &b2,
                      int32_t &dirA, int32_t &dirB) {
  const TXY &v = b1;
  TXY inA = XYSub(a0, v), outA = XYSub(a2, v);
  if (SameDirCollinear(inA, outA, XYSub(b0, v))) {
    // B arrives along one of A's edges.
    if (XYInSweep(XYSub(v, a0), XYSub(v, a2), XYSub(v, b2))) {
      dirB = -1;
    } else if (!SameDirCollinear(inA, outA, XYSub(b2, v))) {
      dirB = +1;
    }
  } else if (SameDirCollinear(inA, outA, XYSub(b2, v))) {
    // B leaves along one of A's edges.
    dirA = XYInSweep(inA, outA, XYSub(b0, v)) ? -1 : +1;
  } else {
    dirA = XYInSweep(XYSub(v, a0), XYSub(v, a2), XYSub(v, b0)) ? -1 : +1;
    dirB = XYInSweep(XYSub(v, a0), XYSub(v, a2), XYSub(v, b2)) ? -1 : +1;
  }
}

// Only B's edge ends at the meeting point: B's vertex b1 lies inside A's edge.
void ClassifyEndOfB(const TXY &a0, const TXY &a1, const TXY &b0, const TXY &b1, const TXY &b2, int32_t &dirA,
                    int32_t &dirB) {
  double f = XYCross(XYSub(a0, a1), XYSub(b0, b1));
  double g = XYCross(XYSub(a0, a1), XYSub(b1, b2));
  if (FloatEqual(f, 0)) {
    if (!FloatEqual(g, 0)) dirB = g > 0 ? +1 : -1;
  } else if (FloatEqual(g, 0)) {
    dirA = f > 0 ? -1 : +1;
  } else if (f * g > 0) {
    dirA = g > 0 ? -1 : +1;
    dirB = -dirA;
  } else {
    dirA = dirB = g > 0 ? +1 : -1;
  }
}

// Only A's edge ends at the meeting point: A's vertex a1 lies inside B's edge.
void ClassifyEndOfA(const TXY &a0, const TXY &a1, const TXY &a2, const TXY &b0, const TXY &b1, bool &second,
                    int32_t &dirA, int32_t &dirB) {
  double f = XYCross(XYSub(b0, b1), XYSub(a0, a1));
  double g = XYCross(XYSub(b0, b1), XYSub(a1, a2));
  if (FloatEqual(f, 0)) {
    // A arrives along B's edge; when B's end lies strictly inside A's edge, that is a second meeting.
    TXY da = XYSub(a1, a0);
    double r = XYDot(XYSub(b1, a0), da) / XYDot(da, da);
    if (r > GeoTolerance && r < 1 - GeoTolerance) second = true;
    bool t = XYDot(XYSub(b1, a1), XYSub(a0, a1)) > GeoTolerance;
    if (FloatEqual(g, 0)) return;
    if (g > 0) {
      if (t)
        dirA = +1;
      else
        dirB = -1;
    } else {
      if (t)
        dirA = -1;
      else
        dirB = +1;
    }
  } else if (FloatEqual(g, 0)) {
    // A leaves along B's edge.
    bool t = XYDot(XYSub(a2, a1), XYSub(b1, a1)) > GeoTolerance;
    if (f > 0) {
      if (t)
        dirA = +1;
      else
        dirB = -1;
    } else {
      if (t)
        dirA = -1;
      else
        dirB = +1;
    }
  } else if (f * g > 0) {
    dirA = g > 0 ? +1 : -1;
    dirB = -dirA;
  } else {
    dirA = dirB = g > 0 ? -1 : +1;
  }
}

// A position along a closed outline of count points (the last repeating the first): edges run over
// [0, count - 1], and a meeting on the closing stretch from the last point back to the first, which
// is that same point within tolerance, lies at the end.
double PositionOn(double position, int32_t count) {
  return std::min(FloatMod(position, count), static_cast<double>(count - 1));
}

// Index of the first point after index i (cyclically, at most count + 1 steps) that is not the
// same point as point i.
int32_t NextDistinct(const TXY *p, int32_t count, int32_t i) {
  int32_t j = i;
  for (int32_t step = 0; step <= count; ++step) {
    j = j + 1 < count ? j + 1 : 0;
    if (!XYEqual(p[j], p[i])) return j;
  }
  return j;
}

// Whether a meeting at fractions t and u along two edges is one that SegmentCross takes: past the
// start of both edges and not beyond their ends, each by tolerance. A meeting at the start of an
// edge is thus left to the edge before it.
inline bool TakenMeeting(double t, double u) {
  return t > GeoTolerance && t <= 1 + GeoTolerance && u > GeoTolerance && u <= 1 + GeoTolerance;
}

// Neither edge ends at the meeting point (a proper crossing): the side of B's edge on which A's
// edge ends; no direction when it ends on B's line.
void ClassifyProperCrossing(const TXY &a1, const TXY &b0, const TXY &b1, int32_t &dirA, int32_t &dirB) {
  const double w = XYCross(XYSub(a1, b0), XYSub(b1, b0));
  if (w > GeoTolerance) {
    dirA = -1;
    dirB = +1;
  } else if (w < -GeoTolerance) {
    dirA = +1;
    dirB = -1;
  }
}

// Index of the last point before index i (cyclically, at most count + 1 steps) that is not the
// same point as point i.
int32_t PrevDistinct(const TXY *p, int32_t count, int32_t i) {
  int32_t j = i;
  for (int32_t step = 0; step <= count; ++step) {
    j = j > 0 ? j - 1 : count - 1;
    if (!XYEqual(p[j], p[i])) return j;
  }
  return j;
}

// Whether the edge p0->p1 takes a meeting with the edge q0->q1 by the rules of SegmentCross.
bool MeetingTaken(const TXY &p0, const TXY &p1, const TXY &q0, const TXY &q1) {
  double s = 0, u = 0, det = 0;
  return XYLineIntersection(p0, p1, q0, q1, s, u, det) && TakenMeeting(s, u);
}

// A meeting within tolerance of the start of an edge is left to the edge before it, which takes it
// as a meeting at its end. But tolerances along edges are fractions of the edges' own lengths:
// beside a corner between a short and a long edge, a meeting can lie at the start of the long edge
// by its tolerance and beyond the end of the short edge by the short one's. Then neither edge
// would report it and the passage would be lost. Given the fractions t along A's edge a0->a1 and u
// along B's edge b0->b1 of a meeting that SegmentCross left to an edge before (ap->a0 or bp->b0),
// this tells whether that edge does not take it either; the meeting is then a crossing of these
// two edges, classified as one where neither edge ends (dirA and dirB are set).
bool LostAtStart(double t, double u, const TXY &ap, const TXY &a0, const TXY &a1, const TXY &bp,
                 const TXY &b0, const TXY &b1, int32_t &dirA, int32_t &dirB) {
  const bool startA = t > 0 && t <= GeoTolerance;
  const bool startB = u > 0 && u <= GeoTolerance;
  const bool clearA = t > GeoTolerance && t < 1 - GeoTolerance;
  const bool clearB = u > GeoTolerance && u < 1 - GeoTolerance;
  if (startB && clearA) {
    if (MeetingTaken(a0, a1, bp, b0)) return false;
  } else if (startA && clearB) {
    if (MeetingTaken(ap, a0, b0, b1)) return false;
  } else {
    return false;
  }
  ClassifyProperCrossing(a1, b0, b1, dirA, dirB);
  return dirA != 0;
}

// Whether the first point of A (vertices, then edge middles) clearly off B's outline lies inside B.
bool ClearlyInside(const TXY *A, int32_t nA, const TXY *B, int32_t nB) {
  // A point well outside B's box is clearly off its outline and outside it.
  TXYBox box{B[0], B[0]};
  for (int32_t k = 1; k < nB; ++k) {
    box.Min.x = std::min(box.Min.x, B[k].x), box.Max.x = std::max(box.Max.x, B[k].x);
    box.Min.y = std::min(box.Min.y, B[k].y), box.Max.y = std::max(box.Max.y, B[k].y);
  }
  const double far = 2 * kOutlineMargin;
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t m = 0; m < nA; ++m) {
      const TXY &a0 = A[m], &a1 = A[m + 1 < nA ? m + 1 : 0];
      const TXY probe = pass == 0 ? a0 : TXY{(a0.x + a1.x) / 2, (a0.y + a1.y) / 2};
      if (probe.x < box.Min.x - far || probe.x > box.Max.x + far || probe.y < box.Min.y - far ||
          probe.y > box.Max.y + far)
        return false;
      if (!XYNearOutline(probe, B, nB, kOutlineMargin)) return XYPointInPolygon(probe, B, nB);
    }
  }
  return false;
}

}  // namespace

bool SegmentCross(const TXY &a0, const TXY &a1, const TXY &b0, const TXY &b1, const TXY &a2, const TXY &b2,
                  bool &second, double &tA, double &tB, int32_t &dirA, int32_t &dirB) {
  if (!second) {
    double s, u, det;
    if (!XYLineIntersection(a0, a1, b0, b1, s, u, det)) return false;
    tA = s;
    tB = u;
  }
  if (!TakenMeeting(tA, tB)) return false;
  dirA = 0;
  dirB = 0;
  if (second) {
    TXY da = XYSub(a1, a0);
    tB = 1;
    tA = XYDot(XYSub(b1, a0), da) / XYDot(da, da);
    second = false;
  }
  bool endB = FloatEqual(tB, 1);
  bool endA = FloatEqual(tA, 1);
  if (endA && endB) {
    ClassifyBothEnds(a0, a2, b0, b1, b2, dirA, dirB);
  } else if (endB) {
    ClassifyEndOfB(a0, a1, b0, b1, b2, dirA, dirB);
  } else if (endA) {
    ClassifyEndOfA(a0, a1, a2, b0, b1, second, dirA, dirB);
  } else {
    ClassifyProperCrossing(a1, b0, b1, dirA, dirB);
  }
  return true;
}

double EdgeMargin(const TXY &a0, const TXY &a1) {
  double dx = std::fabs(a1.x - a0.x), dy = std::fabs(a1.y - a0.y);
  // An edge whose ends are the same point within tolerance meets nothing.
  if (dx < GeoTolerance && dy < GeoTolerance) return 0;
  return 1e-4 + GeoTolerance * (dx + dy) + 2 * GeoTolerance / std::sqrt(dx * dx + dy * dy);
}

void EdgeMargins(const TXY *p, int32_t count, double *margins) {
  for (int32_t k = 0; k < count; ++k) {
    const TXY &a0 = p[k], &a1 = p[k + 1 < count ? k + 1 : 0];
    margins[k] = XYEqual(a0, a1) ? -1 : EdgeMargin(a0, a1);
  }
}

void TCrossList::Reset(const TXY *a, int32_t countA, double areaA, const TXY *b, int32_t countB, double areaB,
                       int32_t otherIndex, const double *marginsA, const double *marginsB) {
  MarginsA = marginsA;
  MarginsB = marginsB;
  Inside = false;
  OtherIndex = otherIndex;
  PolyA = a;
  CountA = countA;
  PolyB = b;
  CountB = countB;
  AreaA = areaA;
  AreaB = areaB;
  SignA = SignB = 1;
  Crosses.clear();
}

bool TCrossList::SamePointOfA(double p, double q) const {
  if (!FloatEqual(p, q)) return false;
  if (CountA < 2) return true;
  // The point of A at a position; edge k runs from point k to point k + 1.
  auto at = [this](double pos) {
    const int32_t k0 = FloorRound(pos);
    const double f = std::min(1.0, std::max(0.0, pos - k0));
    const int32_t k = IntMod(k0, CountA);
    const TXY &a0 = PolyA[k], &a1 = PolyA[k + 1 < CountA ? k + 1 : 0];
    return TXY{a0.x + (a1.x - a0.x) * f, a0.y + (a1.y - a0.y) * f};
  };
  return XYEqual(at(p), at(q));
}

void TCrossList::AddCross(double posA, double posB, int32_t dirA, int32_t dirB) {
  // Positions that agree within tolerance can still lie clearly apart on a long edge of A, as where
  // a sliver's corner pokes over it; such crossings keep the order of their positions, and only
  // crossings at one point of A go by the tie rule.
  size_t i = 0;
  while (i < Crosses.size() && (Crosses[i].PosA <= posA || SamePointOfA(Crosses[i].PosA, posA))) ++i;
  if (i > 0 && SamePointOfA(Crosses[i - 1].PosA, posA)) {
    bool sameWinding = SignA * SignB > 0;
    if ((sameWinding && (dirB == -1 || dirA == +1)) || (!sameWinding && (dirB == +1 || dirA == -1))) --i;
  }
  Crosses.insert(Crosses.begin() + static_cast<std::ptrdiff_t>(i), TCross{posA, posB, dirA, dirB, false});
}

void TCrossList::AddIfLostAtStart(int32_t m, int32_t k, double t, double u) {
  const TXY *A = PolyA, *B = PolyB;
  const int32_t nA = CountA, nB = CountB;
  const TXY &a0 = A[m], &a1 = A[m + 1 < nA ? m + 1 : 0];
  const TXY &b0 = B[k], &b1 = B[k + 1 < nB ? k + 1 : 0];
  int32_t dirA = 0, dirB = 0;
  if (LostAtStart(t, u, A[PrevDistinct(A, nA, m)], a0, a1, B[PrevDistinct(B, nB, k)], b0, b1, dirA, dirB))
    AddCross(PositionOn(m + t, nA), PositionOn(k + u, nB), dirA, dirB);
}

void TCrossList::ComputeCrossings() {
  Inside = false;
  Crosses.clear();
  const TXY *A = PolyA;
  const TXY *B = PolyB;
  const int32_t nA = CountA, nB = CountB;
  const double areaA = AreaA, areaB = AreaB;
  SignA = areaA > GeoTolerance ? 1 : -1;
  SignB = areaB > GeoTolerance ? 1 : -1;
  if (nA < 2 || nB < 2) return;
  // Edges whose ends are one point meet nothing (XYLineIntersection turns them down) and are
  // skipped; the others are tested against a box widened by both edges' margins.
  const double *marginsA = MarginsA, *marginsB = MarginsB;
  if (marginsA == nullptr || marginsB == nullptr) {
    ownMargins_.resize(static_cast<size_t>(nA + nB));
    if (marginsA == nullptr) {
      EdgeMargins(A, nA, ownMargins_.data());
      marginsA = ownMargins_.data();
    }
    if (marginsB == nullptr) {
      EdgeMargins(B, nB, ownMargins_.data() + nA);
      marginsB = ownMargins_.data() + nA;
    }
  }

  for (int32_t k = 0; k < nB; ++k) {
    const double mB = marginsB[k];
    if (mB < 0) continue;
    int32_t k1 = k + 1 < nB ? k + 1 : 0;
    const TXY &b0 = B[k], &b1 = B[k1];
    // B's edge box, widened by both edges' margins; A's edges outside it cannot meet this edge.
    const double bMinX = std::min(b0.x, b1.x) - mB, bMaxX = std::max(b0.x, b1.x) + mB;
    const double bMinY = std::min(b0.y, b1.y) - mB, bMaxY = std::max(b0.y, b1.y) + mB;
    const TXY *b2 = nullptr;
    for (int32_t m = 0; m < nA; ++m) {
      const double mA = marginsA[m];
      if (mA < 0) continue;
      int32_t m1 = m + 1 < nA ? m + 1 : 0;
      const TXY &a0 = A[m], &a1 = A[m1];
      if (std::max(a0.x, a1.x) + mA < bMinX || std::min(a0.x, a1.x) - mA > bMaxX ||
          std::max(a0.y, a1.y) + mA < bMinY || std::min(a0.y, a1.y) - mA > bMaxY)
        continue;
      // Most edge pairs that pass the box test still do not meet. Where XYLineIntersection would
      // take its general case, its very arithmetic decides here, without the classification.
      if (!XYEqual(a1, b0) && !XYEqual(a1, b1)) {
        const TXY d1 = XYSub(a1, a0), d2 = XYSub(b1, b0), w = XYSub(a0, b0);
        const double det = d2.x * d1.y - d2.y * d1.x;
        if (std::fabs(det) > 1e-6) {
          const double u = (w.x * d1.y - w.y * d1.x) / det;
          const double t = (w.x * d2.y - w.y * d2.x) / det;
          if (!TakenMeeting(t, u)) {
            // Only a meeting just past the start of one edge can have been lost between two edges'
            // tolerances; most pairs are far from that, and the rest is worked out out of line.
            if (__builtin_expect(t > 0 && u > 0 && (t <= GeoTolerance || u <= GeoTolerance), 0))
              AddIfLostAtStart(m, k, t, u);
            continue;
          }
        }
      }
      if (!b2) b2 = &B[NextDistinct(B, nB, k1)];
      const TXY &a2 = A[NextDistinct(A, nA, m1)];
      bool second = false;
      double tA = 0, tB = 0;
      int32_t dirA = 0, dirB = 0;
      if (!SegmentCross(a0, a1, b0, b1, a2, *b2, second, tA, tB, dirA, dirB)) continue;
      if (dirA == 0 && dirB == 0) continue;
      AddCross(PositionOn(m + tA, nA), PositionOn(k + tB, nB), dirA, dirB);
      if (second && SegmentCross(a0, a1, b0, b1, a2, *b2, second, tA, tB, dirA, dirB)) {
        AddCross(PositionOn(m + tA, nA), PositionOn(k + tB, nB), dirA, dirB);
      }
    }
  }

  // Merge half crossings into complete ones and drop touches, from the last crossing to the first.
  bool crossed = false;
  for (int32_t idx = static_cast<int32_t>(Crosses.size()) - 1; idx >= 0; --idx) {
    if (idx >= static_cast<int32_t>(Crosses.size())) continue;
    TCross &x = Crosses[static_cast<size_t>(idx)];
    int32_t f = x.DirA * x.DirB;
    if (f > 0) {
      Crosses.erase(Crosses.begin() + idx);
    } else if (f < 0) {
      crossed = true;
    } else {
      int32_t count = static_cast<int32_t>(Crosses.size());
      TCross &p = Crosses[static_cast<size_t>(IntMod(idx - 1, count))];
      if (&p == &x || p.DirA * p.DirB != 0) continue;
      if (x.DirB * p.DirA < 0) {
        crossed = true;
        p.DirB = x.DirB;
        p.Along = true;
        Crosses.erase(Crosses.begin() + idx);
      } else if (x.DirA * p.DirB < 0) {
        crossed = true;
        p.DirA = x.DirA;
        p.Along = true;
        Crosses.erase(Crosses.begin() + idx);
      }
    }
  }

  // Without a complete crossing A lies wholly inside or wholly outside B. Where A touches B's
  // outline (shared vertices and edges of neighbouring faces, slivers seen edge-on), the side of
  // a touching point is a matter of tolerance; so the first point of A that lies clearly off B's
  // outline decides: its vertices, then the middles of its edges. A that runs all along B's
  // outline is not inside.
  if (!crossed) Inside = ClearlyInside(A, nA, B, nB);
  // Only complete crossings stay.
  size_t w = 0;
  for (size_t r = 0; r < Crosses.size(); ++r)
    if (Crosses[r].DirA * Crosses[r].DirB != 0) Crosses[w++] = Crosses[r];
  Crosses.resize(w);
  // Only complete crossings are left, each within A's positions.
#ifndef NDEBUG
  for (const TCross &c : Crosses) assert(c.DirA * c.DirB < 0 && c.PosA >= 0 && c.PosA <= nA - 1);
#endif
}

}  // namespace kv
