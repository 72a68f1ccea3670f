#include "hidden/CrossList.h"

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

}  // namespace

bool SegmentCross(const TXY &a0, const TXY &a1, const TXY &b0, const TXY &b1, const TXY &a2, const TXY &b2,
                  bool &second, double &tA, double &tB, int32_t &dirA, int32_t &dirB) {
  if (!second) {
    double s, u, det;
    if (!XYLineIntersection(a0, a1, b0, b1, s, u, det)) return false;
    tA = s;
    tB = u;
  }
  // A meeting at the start of an edge is left to the edge before it.
  if (!(tA > GeoTolerance && tA <= 1 + GeoTolerance && tB > GeoTolerance && tB <= 1 + GeoTolerance))
    return false;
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
    double w = XYCross(XYSub(a1, b0), XYSub(b1, b0));
    if (w > GeoTolerance) {
      dirA = -1;
      dirB = +1;
    } else if (w < -GeoTolerance) {
      dirA = +1;
      dirB = -1;
    }
  }
  return true;
}

void TCrossList::Reset(const TXY *a, int32_t countA, const TXY *b, int32_t countB, int32_t otherIndex) {
  Inside = false;
  OtherIndex = otherIndex;
  PolyA = a;
  CountA = countA;
  PolyB = b;
  CountB = countB;
  SignA = SignB = 1;
  Crosses.clear();
}

void TCrossList::AddCross(double posA, double posB, int32_t dirA, int32_t dirB) {
  size_t i = 0;
  while (i < Crosses.size() && !(Crosses[i].PosA - posA > GeoTolerance)) ++i;
  if (i > 0 && FloatEqual(Crosses[i - 1].PosA, posA)) {
    bool sameWinding = SignA * SignB > 0;
    if ((sameWinding && (dirB == -1 || dirA == +1)) || (!sameWinding && (dirB == +1 || dirA == -1))) --i;
  }
  Crosses.insert(Crosses.begin() + static_cast<std::ptrdiff_t>(i), TCross{posA, posB, dirA, dirB});
}

void TCrossList::ComputeCrossings() {
  Inside = false;
  Crosses.clear();
  const TXY *A = PolyA;
  const TXY *B = PolyB;
  const int32_t nA = CountA, nB = CountB;
  double areaA = XYArrayArea2(A, nA > 0 ? nA : 0);
  double areaB = XYArrayArea2(B, nB > 0 ? nB : 0);
  SignA = areaA > GeoTolerance ? 1 : -1;
  SignB = areaB > GeoTolerance ? 1 : -1;
  if (nA < 2 || nB < 2) return;

  // The point after each vertex that differs from it, for the turn classification at vertices.
  std::vector<int32_t> nextA(static_cast<size_t>(nA));
  for (int32_t m = 0; m < nA; ++m) nextA[static_cast<size_t>(m)] = NextDistinct(A, nA, m);

  int32_t firstDirB = 0;  // 0: none seen yet
  bool swapped = false;
  for (int32_t k = 0; k < nB; ++k) {
    int32_t k1 = k + 1 < nB ? k + 1 : 0;
    const TXY &b0 = B[k], &b1 = B[k1], &b2 = B[NextDistinct(B, nB, k1)];
    for (int32_t m = 0; m < nA; ++m) {
      int32_t m1 = m + 1 < nA ? m + 1 : 0;
      const TXY &a0 = A[m], &a1 = A[m1], &a2 = A[nextA[static_cast<size_t>(m1)]];
      bool second = false;
      double tA = 0, tB = 0;
      int32_t dirA = 0, dirB = 0;
      if (!SegmentCross(a0, a1, b0, b1, a2, b2, second, tA, tB, dirA, dirB)) continue;
      if (dirA == 0 && dirB == 0) continue;
      AddCross(FloatMod(m + tA, nA), FloatMod(k + tB, nB), dirA, dirB);
      if (second && SegmentCross(a0, a1, b0, b1, a2, b2, second, tA, tB, dirA, dirB)) {
        AddCross(FloatMod(m + tA, nA), FloatMod(k + tB, nB), dirA, dirB);
      }
      if (firstDirB == 0 && dirB != 0) {
        firstDirB = dirB;
        if (dirA == 0) {
          // Seen from B's side: does B merely touch A there?
          bool second2 = false;
          double sA = 0, sB = 0;
          int32_t swA = 0, swB = 0;
          if (SegmentCross(b0, b1, a0, a1, b2, a2, second2, sA, sB, swA, swB)) swapped = (swA == 0);
        }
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
        Crosses.erase(Crosses.begin() + idx);
      } else if (x.DirA * p.DirB < 0) {
        crossed = true;
        p.DirA = x.DirA;
        Crosses.erase(Crosses.begin() + idx);
      }
    }
  }

  bool halfRemain = false;
  for (const TCross &c : Crosses) halfRemain = halfRemain || c.DirA * c.DirB == 0;
  if (!crossed && halfRemain) {
    if ((areaA > GeoTolerance && firstDirB == +1) || (areaA < -GeoTolerance && firstDirB == -1)) {
      Inside = false;
    } else {
      Inside = swapped ? areaA * areaB > 0 : areaA * areaB <= 0;
    }
  }
  if (!crossed && Crosses.empty()) {
    int32_t probes = nA < 3 ? nA : 3, inside = 0;
    for (int32_t q = 0; q < probes; ++q) inside += XYPointInPolygon(A[q], B, nB) ? 1 : 0;
    Inside = inside >= 2;
  }
  // Only complete crossings stay.
  size_t w = 0;
  for (size_t r = 0; r < Crosses.size(); ++r)
    if (Crosses[r].DirA * Crosses[r].DirB != 0) Crosses[w++] = Crosses[r];
  Crosses.resize(w);
}

}  // namespace kv
