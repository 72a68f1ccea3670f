#include "hidden/CrossList.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "geometry/Base.h"
#include "geometry/Predicates.h"
#include "geometry/Tolerance.h"

namespace kv {
namespace {

bool Same(const TXY &a, const TXY &b) {
  return a.x == b.x && a.y == b.y;
}

// Index of the first point after index i (cyclically) that is not exactly point i.
int32_t NextDistinct(const TXY *p, int32_t count, int32_t i) {
  int32_t j = i;
  for (int32_t step = 0; step < count; ++step) {
    j = j + 1 < count ? j + 1 : 0;
    if (!Same(p[j], p[i])) return j;
  }
  return i;
}

// Index of the last point before index i (cyclically) that is not exactly point i.
int32_t PrevDistinct(const TXY *p, int32_t count, int32_t i) {
  int32_t j = i;
  for (int32_t step = 0; step < count; ++step) {
    j = j > 0 ? j - 1 : count - 1;
    if (!Same(p[j], p[i])) return j;
  }
  return i;
}

// For q and u on one line through v (both other than v): +1 when they lie on the same side of v,
// -1 on opposite sides. Exact: the sign of a difference of two doubles is exact.
int32_t SameSide(const TXY &v, const TXY &q, const TXY &u) {
  const bool byX = u.x != v.x;
  const double du = byX ? u.x - v.x : u.y - v.y;
  const double dq = byX ? q.x - v.x : q.y - v.y;
  return (du > 0) == (dq > 0) ? 1 : -1;
}

// Where a path leaving B's vertex v towards q goes: +1 into B, -1 out of B, 0 along one of the
// edges u->v and v->w of B at v. sigma is B's orientation (+1 counterclockwise: B's inside lies to
// the left of its edges). Along an edge, side tells on which side of the path B's inside lies.
int8_t StateAtVertex(const TXY &u, const TXY &v, const TXY &w, const TXY &q, int32_t sigma, int8_t &side) {
  const int32_t ou = Orient2dSign(u, v, q), ow = Orient2dSign(v, w, q);
  if (ou == 0 && SameSide(v, q, u) > 0) {
    side = static_cast<int8_t>(-sigma);  // back along u->v
    return 0;
  }
  if (ow == 0 && SameSide(v, q, w) > 0) {
    side = static_cast<int8_t>(sigma);  // on along v->w
    return 0;
  }
  const bool left1 = sigma * ou > 0, left2 = sigma * ow > 0;
  const int32_t turn = sigma * Orient2dSign(u, v, w);
  bool in;
  if (turn > 0) {
    in = left1 && left2;  // a convex corner: inside both edges' half-planes
  } else if (turn < 0) {
    in = left1 || left2;  // a reflex corner
  } else if (SameSide(v, w, u) < 0) {
    in = left1;  // straight on: as inside an edge
  } else {
    in = left1 && left2;  // the outline turns back on itself: a needle of no width
  }
  return in ? 1 : -1;
}

// Where a path leaving the point p inside B's edge b0->b1 towards q goes.
int8_t StateOnEdge(const TXY &b0, const TXY &b1, const TXY &p, const TXY &q, int32_t sigma, int8_t &side) {
  const int32_t o = Orient2dSign(b0, b1, q);
  if (o == 0) {
    // Along the edge: the path only goes on along it from a vertex of A, so p is exact.
    side = static_cast<int8_t>(SameSide(p, q, b1) > 0 ? sigma : -sigma);
    return 0;
  }
  return sigma * o > 0 ? 1 : -1;
}

// A position along a closed outline of count points (the last repeating the first): edges run over
// [0, count - 1], and a meeting at the closing point lies at the end.
double PositionOn(double position, int32_t count) {
  return std::min(FloatMod(position, count), static_cast<double>(count - 1));
}

// The fraction along p0->p1 of the point q on its line.
double FractionAlong(const TXY &p0, const TXY &p1, const TXY &q) {
  const TXY d = XYSub(p1, p0);
  const double f = XYDot(XYSub(q, p0), d) / XYDot(d, d);
  return std::min(1.0, std::max(0.0, f));
}

}  // namespace

double OrientationErrorBound(double extent) {
  // The error of the plain expression is below (3 + 16 eps) eps times the sum of the magnitudes of
  // its two products, each at most (2 extent)^2; a margin on top for the rounding of extent itself.
  constexpr double kEps = 0x1p-53;
  return 1.01 * (3 + 16 * kEps) * kEps * 8 * extent * extent + 0x1p-1022;
}

int32_t OutlineOrientation(const TXY *p, int32_t count) {
  if (count < 3) return 0;
  // The lowest point (the leftmost of the lowest) is a convex corner of any simple outline.
  int32_t low = 0;
  for (int32_t k = 1; k < count; ++k)
    if (p[k].y < p[low].y || (p[k].y == p[low].y && p[k].x < p[low].x)) low = k;
  const int32_t prev = PrevDistinct(p, count, low), next = NextDistinct(p, count, low);
  if (prev == low || next == low) return 0;
  return Orient2dSign(p[prev], p[low], p[next]);
}

bool ExactPointInPolygon(const TXY &q, const TXY *p, int32_t count) {
  bool inside = false;
  for (int32_t i = 0, j = count - 1; i < count; j = i++) {
    const TXY &pi = p[i], &pj = p[j];
    // Edges that span q's height (half-open, so that a vertex at that height counts once), and
    // whose crossing with the horizontal line through q lies to the right of q.
    if ((pi.y <= q.y) != (pj.y <= q.y)) {
      const int32_t o = Orient2dSign(pi, pj, q);
      if ((pj.y > pi.y) ? o > 0 : o < 0) inside = !inside;
    }
  }
  return inside;
}

void TCrossList::Reset(const TXY *a, int32_t countA, double areaA, const TXY *b, int32_t countB, double areaB,
                       int32_t otherIndex, int32_t orientationB) {
  OrientationB = orientationB;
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

void TCrossList::FindMeetings(int32_t sigma) {
  const TXY *A = PolyA, *B = PolyB;
  const int32_t nA = CountA, nB = CountB;
  meetings_.clear();
  // Most points lie clearly on one side of most edges: the plain expression beyond the bound of its
  // rounding error for the whole scene decides at once; the exact test takes the rest.
  const double bound = OrientBound;
  auto orient = [bound](const TXY &a, const TXY &b, const TXY &c) {
    const double det = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (bound > 0 && (det > bound || det < -bound)) return det > 0 ? 1 : -1;
    // A shared corner of neighbouring faces, the most common meeting.
    if (Same(c, a) || Same(c, b)) return 0;
    return Orient2dSign(a, b, c);
  };
  // A closed outline's last edge, from the repeated first point back to the first, has no length.
  const int32_t edgesA = nA > 1 && Same(A[nA - 1], A[0]) ? nA - 1 : nA;
  const int32_t edgesB = nB > 1 && Same(B[nB - 1], B[0]) ? nB - 1 : nB;
  for (int32_t k = 0; k < edgesB; ++k) {
    const int32_t k1 = k + 1 < nB ? k + 1 : 0;
    const TXY &b0 = B[k], &b1 = B[k1];
    if (Same(b0, b1)) continue;
    const double bMinX = std::min(b0.x, b1.x), bMaxX = std::max(b0.x, b1.x);
    const double bMinY = std::min(b0.y, b1.y), bMaxY = std::max(b0.y, b1.y);
    int32_t w = -1;  // the first point after b1 that differs from it, found when needed
    // The side of B's edge that A's point m + 1 lies on, kept for the next edge of A.
    int32_t known = -1, knownSide = 0;
    for (int32_t m = 0; m < edgesA; ++m) {
      const int32_t m1 = m + 1 < nA ? m + 1 : 0;
      const TXY &a0 = A[m], &a1 = A[m1];
      if (std::max(a0.x, a1.x) < bMinX || std::min(a0.x, a1.x) > bMaxX || std::max(a0.y, a1.y) < bMinY ||
          std::min(a0.y, a1.y) > bMaxY)
        continue;
      if (Same(a0, a1)) continue;
      const int32_t s0 = known == m ? knownSide : orient(b0, b1, a0), s1 = orient(b0, b1, a1);
      known = m1;
      knownSide = s1;
      if (s0 == s1 && s0 != 0) continue;
      const int32_t r0 = orient(a0, a1, b0), r1 = orient(a0, a1, b1);
      if (r0 == r1 && r0 != 0) continue;
      // Records a meeting, with where A goes on from it: along its edge, or from its vertex along
      // the next edge.
      auto add = [&](bool atVertexA, double t, bool atVertexB, double u) {
        const TXY &q = atVertexA ? A[NextDistinct(A, nA, m1)] : a1;
        int8_t after, side = 0;
        if (atVertexB) {
          if (w < 0) w = NextDistinct(B, nB, k1);
          after = StateAtVertex(b0, b1, B[w], q, sigma, side);
        } else {
          after = StateOnEdge(b0, b1, a1, q, sigma, side);
        }
        // A meeting inside an edge keeps a fraction below 1, so that it sorts before the edge's end.
        const double below1 = std::nextafter(1.0, 0.0);
        meetings_.push_back(TMeeting{m, k, atVertexA ? 1.0 : std::min(t, below1),
                                     atVertexB ? 1.0 : std::min(u, below1), atVertexA, atVertexB, after,
                                     side});
      };
      if (s0 == 0 && s1 == 0) {
        // On one line. The meetings that belong to this pair: B's vertex b1 on A's edge past a0,
        // and A's vertex a1 inside B's edge. (a0 belongs to A's edge before, b0 to B's edge before.)
        const bool byX = a0.x != a1.x;
        const double pa0 = byX ? a0.x : a0.y, pa1 = byX ? a1.x : a1.y;
        const double pb0 = byX ? b0.x : b0.y, pb1 = byX ? b1.x : b1.y;
        const bool up = pa1 > pa0;
        if (up ? (pb1 > pa0 && pb1 <= pa1) : (pb1 < pa0 && pb1 >= pa1))
          add(pb1 == pa1, pb1 == pa1 ? 1.0 : FractionAlong(a0, a1, b1), true, 1.0);
        if (pb1 > pb0 ? (pa1 > pb0 && pa1 < pb1) : (pa1 < pb0 && pa1 > pb1))
          add(true, 1.0, false, FractionAlong(b0, b1, a1));
        continue;
      }
      // The lines meet in one point, on both edges. It belongs to this pair unless it is the start
      // of either edge.
      if (s0 == 0 || r0 == 0) continue;
      if (s1 == 0) {
        add(true, 1.0, r1 == 0, r1 == 0 ? 1.0 : FractionAlong(b0, b1, a1));
      } else if (r1 == 0) {
        add(false, FractionAlong(a0, a1, b1), true, 1.0);
      } else {
        const TXY d1 = XYSub(a1, a0), d2 = XYSub(b1, b0), wv = XYSub(a0, b0);
        const double det = d2.x * d1.y - d2.y * d1.x;
        const double t = std::max(0.0, (wv.x * d2.y - wv.y * d2.x) / det);
        const double u = std::max(0.0, (wv.x * d1.y - wv.y * d1.x) / det);
        add(false, t, false, u);
      }
    }
  }
  // Along A: by edge, then by fraction; a vertex of A after the meetings inside the edge.
  std::sort(meetings_.begin(), meetings_.end(), [](const TMeeting &x, const TMeeting &y) {
    if (x.M != y.M) return x.M < y.M;
    return x.T < y.T;
  });
}

void TCrossList::ComputeCrossings() {
  Inside = false;
  Crosses.clear();
  const int32_t nA = CountA, nB = CountB;
  SignA = AreaA > GeoTolerance ? 1 : -1;
  SignB = AreaB > GeoTolerance ? 1 : -1;
  if (nA < 2 || nB < 2) return;
  // B's inside lies to the left of its edges when it winds counterclockwise. An outline that
  // encloses nothing has no inside for A to enter.
  int32_t sigma = OrientationB != 0 ? OrientationB : OutlineOrientation(PolyB, nB);
  if (sigma == 0) sigma = AreaB > 0 ? -1 : (AreaB < 0 ? 1 : 0);  // a positive area winds clockwise
  if (sigma == 0) return;
  FindMeetings(sigma);
  const int32_t count = static_cast<int32_t>(meetings_.size());
  if (count == 0) {
    // A does not touch B's outline: any of its points tells.
    Inside = ExactPointInPolygon(PolyA[0], PolyB, nB);
    return;
  }
  // The stretches between meetings lie wholly inside or outside B, or along its outline. A run of
  // meetings joined by stretches along the outline passes through B's outline when the stretch
  // after it lies on the other side from the stretch before it; the passage is placed at the
  // run's first meeting.
  int32_t first = -1;  // a meeting whose stretch before it is off the outline
  for (int32_t i = 0; i < count && first < 0; ++i)
    if (meetings_[static_cast<size_t>((i + count - 1) % count)].After != 0) first = i;
  if (first < 0) return;  // A runs all along B's outline: not inside
  // Entering B goes on to the right of B's edges when B winds clockwise.
  const int32_t dirIn = sigma < 0 ? +1 : -1;
  int8_t side = meetings_[static_cast<size_t>((first + count - 1) % count)].After;
  bool crossed = false;
  for (int32_t step = 0; step < count;) {
    const int32_t start = (first + step) % count;
    int32_t end = start;
    int32_t run = 1;
    while (meetings_[static_cast<size_t>(end)].After == 0 && run < count) {
      end = (end + 1) % count;
      ++run;
    }
    const int8_t after = meetings_[static_cast<size_t>(end)].After;
    if (after != 0 && after != side) {
      const TMeeting &at = meetings_[static_cast<size_t>(start)];
      const TMeeting &last = meetings_[static_cast<size_t>(end)];
      const int32_t dirA = after > 0 ? dirIn : -dirIn;
      const double posA = PositionOn(at.M + at.T, nA);
      const bool along = at.After == 0;
      Crosses.push_back(TCross{posA, PositionOn(at.K + at.U, nB), dirA, -dirA, along,
                               along ? PositionOn(last.M + last.T, nA) : posA, along ? at.Side : int8_t{0}});
      crossed = true;
    }
    if (after != 0) side = after;
    step += run;
  }
  if (!crossed) {
    Inside = side > 0;
    return;
  }
  // The walk began at an arbitrary meeting: put the crossings in order of their positions along A,
  // keeping the walk's order where positions tie.
  std::stable_sort(Crosses.begin(), Crosses.end(),
                   [](const TCross &x, const TCross &y) { return x.PosA < y.PosA; });
}

}  // namespace kv
