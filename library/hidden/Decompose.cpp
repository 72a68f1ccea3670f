#include "hidden/Decompose.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Base.h"
#include "geometry/ContourOps.h"
#include "geometry/Tolerance.h"
#include "geometry/XY.h"

namespace kv {

namespace {

// True when the polygon encloses no area worth filling: its area normal is zero within tolerance,
// the rule by which degenerate triangles are dropped.
bool HasNoArea(const TXyz *p, size_t count) {
  return XyzEqual(XyzArrayNormal(p, static_cast<int32_t>(count)), TXyz{0, 0, 0});
}

// A copy of the points of a, or an empty polygon when a holds no TXyz points or one is not finite.
TXyzPolygon CopyPoints(const TGrowArray &a) {
  TXyzPolygon p;
  if (a.Count <= 0 || a.Items == nullptr || a.ItemSize != static_cast<int32_t>(sizeof(TXyz))) return p;
  const TXyz *items = GrowItems<TXyz>(a);
  p.assign(items, items + a.Count);
  for (const TXyz &q : p)
    if (!XyzIsFinite(q)) return TXyzPolygon();
  return p;
}

// Appends a copy of the first point when the last lies farther than GeoTolerance from it (the rule
// of XyzArrayClose).
void CloseRing(TXyzPolygon &p) {
  if (!p.empty() && XyzDistance(p.back(), p.front()) > GeoTolerance) p.push_back(p.front());
}

// A closed copy of a usable ring: more than 2 points, all finite, enclosing an area. Empty otherwise.
TXyzPolygon UsableRing(const TGrowArray &a) {
  TXyzPolygon p = CopyPoints(a);
  if (p.size() <= 2) return TXyzPolygon();
  CloseRing(p);
  if (HasNoArea(p.data(), p.size())) return TXyzPolygon();
  return p;
}

// A frame of a plane: a point of it and two perpendicular unit axes u, v in it.
struct TPlaneFrame {
  TXyz origin, u, v;
};

// A frame of the plane through origin with normal n (n not zero).
TPlaneFrame FrameOfPlane(const TXyz &origin, const TXyz &n) {
  TXyz z = XyzScale(n, 1.0 / XyzLength(n));
  // Cross with the axis farthest from the normal, so that the product is far from zero.
  double ax = std::fabs(z.x), ay = std::fabs(z.y), az = std::fabs(z.z);
  TXyz axis{1, 0, 0};
  if (ay < ax && ay <= az) axis = TXyz{0, 1, 0};
  if (az < ax && az < ay) axis = TXyz{0, 0, 1};
  TXyz u = XyzCross(z, axis);
  u = XyzScale(u, 1.0 / XyzLength(u));
  return TPlaneFrame{origin, u, XyzCross(z, u)};
}

// The coordinates of p along the axes of f: an undistorted 2D picture of the plane.
TXY PlanePoint(const TPlaneFrame &f, const TXyz &p) {
  TXyz d = XyzSub(p, f.origin);
  return TXY{XyzDot(d, f.u), XyzDot(d, f.v)};
}

// True when no point of hole lies outside the ring's picture by more than GeoTolerance.
bool HoleInsideRing(const TXyzPolygon &hole, const TPlaneFrame &f, const std::vector<TXY> &ring) {
  const int32_t n = static_cast<int32_t>(ring.size());
  for (const TXyz &p : hole) {
    TXY q = PlanePoint(f, p);
    if (!XYPointInPolygon(q, ring.data(), n) && XYOutlineDistance(q, ring.data(), n) > GeoTolerance)
      return false;
  }
  return true;
}

// Records the pair (d, rPos, tR, sPos, tS) in best when d is strictly the smallest so far.
void TakeIfCloser(TClosestPair &best, double d, int32_t rPos, double tR, int32_t sPos, double tS) {
  if (d < best.Distance) best = TClosestPair{d, rPos, tR, sPos, tS};
}

// Appends the triangle a, b, c to out when depth has reached the limit or its perimeter is at most
// resolution; otherwise splits it into four at the edge midpoints, keeping the winding of every piece.
void SubdivideLevel(const TXyz &a, const TXyz &b, const TXyz &c, double resolution, int32_t depth,
                    TlistOFxyzArray &out) {
  double perimeter = XyzDistance(b, a) + XyzDistance(c, a) + XyzDistance(c, b);
  if (depth < kMaxSubdivideDepth && perimeter > resolution) {
    TXyz mAB = XyzScale(XyzAdd(a, b), 0.5);
    TXyz mAC = XyzScale(XyzAdd(a, c), 0.5);
    TXyz mBC = XyzScale(XyzAdd(c, b), 0.5);
    SubdivideLevel(a, mAB, mAC, resolution, depth + 1, out);
    SubdivideLevel(mAB, b, mBC, resolution, depth + 1, out);
    SubdivideLevel(mBC, c, mAC, resolution, depth + 1, out);
    SubdivideLevel(mAB, mBC, mAC, resolution, depth + 1, out);
    return;
  }
  TGrowArray &piece = out.AddArray();
  GrowArraySetCount(piece, 3);
  TXyz *items = GrowItems<TXyz>(piece);
  items[0] = a;
  items[1] = b;
  items[2] = c;
}

}  // namespace

TXyz PointAt(const TXyz *p, int32_t count, double x) {
  // No point to interpolate between; the origin stands in for the missing result.
  if (count <= 0 || p == nullptr) return TXyz{0, 0, 0};
  int32_t k = FloorRound(x);
  int32_t i = IntMod(k, count);
  const TXyz &a = p[i];
  const TXyz &b = p[i + 1 < count ? i + 1 : 0];
  return XyzAdd(a, XyzScale(XyzSub(b, a), x - k));
}

TXyz PointAt(const TGrowArray &poly, double x) {
  if (poly.ItemSize != static_cast<int32_t>(sizeof(TXyz))) return TXyz{0, 0, 0};
  return PointAt(GrowItems<TXyz>(poly), poly.Items == nullptr ? 0 : poly.Count, x);
}

int32_t Turn(const TXyz &p0, const TXyz &p1, const TXyz &p2, const TXyz &n) {
  double nLength = XyzLength(n);
  if (!(nLength > 0)) return 0;
  TXyz a = XyzSub(p0, p1);
  TXyz b = XyzSub(p2, p1);
  // x is the parallelogram of the two arms, signed by the normal; divided by the longer arm it is the
  // distance of the shorter arm's end from the longer arm's line. Comparing that length with the
  // coordinate tolerance decides "straight" the same way for faces of every size (the raw product
  // with the area normal grows with the fourth power of the size, and would call every corner of a
  // face a few hundredths across straight).
  double x = XyzDot(XyzCross(a, b), n) / nLength;
  double arm = std::max(XyzLength(a), XyzLength(b));
  if (std::fabs(x) <= GeoTolerance * arm) return 0;
  return x < 0 ? -1 : 1;
}

TClosestPair ClosestPair(const TXyzPolygon &m, const TXyzPolygon &h) {
  TClosestPair best;
  const int32_t mCount = static_cast<int32_t>(m.size());
  const int32_t hCount = static_cast<int32_t>(h.size());
  double t = 0;
  TXyz foot{};
  // Points of m against edges of h; a foot outside the edge gives 1e20 and never wins.
  for (int32_t q = 0; q < mCount; ++q)
    for (int32_t r = 0; r < hCount; ++r) {
      const TXyz &e = h[r + 1 < hCount ? r + 1 : 0];
      double d = XyzSegmentDistance(m[q], MakeLineRaw(h[r], XyzSub(e, h[r])), t, foot);
      TakeIfCloser(best, d, q, 0, r, t);
    }
  // Points of h against edges of m.
  for (int32_t q = 0; q < hCount; ++q)
    for (int32_t r = 0; r < mCount; ++r) {
      const TXyz &e = m[r + 1 < mCount ? r + 1 : 0];
      double d = XyzSegmentDistance(h[q], MakeLineRaw(m[r], XyzSub(e, m[r])), t, foot);
      TakeIfCloser(best, d, r, t, q, 0);
    }
  // Point against point. Where two corners face each other, no foot falls inside an edge, and the
  // best foot found above can lie farther away, on a line through another hole or through the ring;
  // such a bridge would cross the boundary. With the corners weighed too, the bridge is the shortest
  // link between the two outlines and crosses neither them nor any hole farther away.
  for (int32_t q = 0; q < mCount; ++q)
    for (int32_t r = 0; r < hCount; ++r) TakeIfCloser(best, XyzDistance(m[q], h[r]), q, 0, r, 0);
  return best;
}

TXyzPolygon SpliceHole(const TXyzPolygon &m, const TXyzPolygon &h, int32_t rPos, int32_t sPos) {
  const int32_t mCount = static_cast<int32_t>(m.size());
  const int32_t hCount = static_cast<int32_t>(h.size());
  if (rPos < 0 || rPos >= mCount || sPos < 0 || sPos >= hCount) return m;
  TXyzPolygon r;
  r.reserve(m.size() + h.size() + 2);
  r.insert(r.end(), m.begin(), m.begin() + rPos + 1);
  for (int32_t k = 0; k < hCount; ++k) r.push_back(h[(sPos + k) % hCount]);
  r.push_back(h[sPos]);
  r.push_back(m[rPos]);
  r.insert(r.end(), m.begin() + rPos + 1, m.end());
  return r;
}

TXyzPolygon MergeHoles(const TlistOFxyzArray &face) {
  if (face.Count() < 1) return TXyzPolygon();
  // An outer ring of fewer than 3 points, without area or with points that are not finite has
  // nothing to fill: the face gives no polygon at all, whatever its holes.
  TXyzPolygon m = UsableRing(face.Arrays(0));
  if (m.empty()) return m;
  TXyz ringNormal = XyzArrayNormal(m.data(), static_cast<int32_t>(m.size()));
  TPlaneFrame frame = FrameOfPlane(m[0], ringNormal);
  std::vector<TXY> ringPicture;
  for (const TXyz &p : m) ringPicture.push_back(PlanePoint(frame, p));

  // The holes that can be cut out: usable rings lying inside the ring (touching it is allowed). A
  // hole outside the ring, or partly outside, cuts nothing out of the face; bridged in, it would
  // turn the polygon into one that no set of triangles fills. A hole must run against the ring for
  // the spliced polygon to leave it open, so holes wound like the ring are reversed.
  std::vector<TXyzPolygon> holes;
  for (int32_t i = 1; i < face.Count(); ++i) {
    TXyzPolygon h = UsableRing(face.Arrays(i));
    if (h.empty() || !HoleInsideRing(h, frame, ringPicture)) continue;
    if (XyzDot(XyzArrayNormal(h.data(), static_cast<int32_t>(h.size())), ringNormal) > 0)
      std::reverse(h.begin(), h.end());
    holes.push_back(std::move(h));
  }

  // Each round merges the hole nearest to what is merged so far; the loop ends after at most one
  // round per hole.
  while (!holes.empty()) {
    TClosestPair best;
    size_t chosen = holes.size();
    for (size_t j = 0; j < holes.size(); ++j) {
      TClosestPair pair = ClosestPair(m, holes[j]);
      if (pair.Distance < best.Distance) {
        best = pair;
        chosen = j;
      }
    }
    if (chosen == holes.size()) break;  // no bridge reaches the remaining holes: they stay out
    TXyzPolygon &h = holes[chosen];
    int32_t rPos = best.RPos;
    int32_t sPos = best.SPos;
    if (best.TR > GeoTolerance) {
      TXyz p = PointAt(m, rPos + best.TR);
      m.insert(m.begin() + rPos + 1, p);
      ++rPos;
    }
    if (best.TS > GeoTolerance) {
      TXyz p = PointAt(h, sPos + best.TS);
      h.insert(h.begin() + sPos + 1, p);
      ++sPos;
    }
    m = SpliceHole(m, h, rPos, sPos);
    holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(chosen));
  }
  return m;
}

void RemoveDuplicates(TXyzPolygon &w) {
  const size_t n = w.size();
  if (n < 2) return;
  TXyzPolygon kept;
  kept.reserve(n);
  for (size_t i = 0; i < n; ++i)
    if (!XyzEqual(w[i], w[i + 1 < n ? i + 1 : 0])) kept.push_back(w[i]);
  // All points the same: one of them stays, rather than none.
  if (kept.empty()) kept.push_back(w[0]);
  w.swap(kept);
}

int32_t FindEar(const TXyzPolygon &w, const TXyz &n) {
  const int32_t count = static_cast<int32_t>(w.size());
  for (int32_t i = 0; i < count; ++i) {
    const TXyz &a = w[i];
    const TXyz &b = w[(i + 1) % count];
    const TXyz &c = w[(i + 2) % count];
    if (Turn(a, b, c, n) < 0) continue;
    // Points on the triangle's border block it as well as points inside; copies of its own corners
    // (the two ends of a bridge) do not.
    bool blocked = false;
    for (const TXyz &x : w) {
      if (XyzEqual(x, a) || XyzEqual(x, b) || XyzEqual(x, c)) continue;
      if (Turn(a, b, x, n) >= 0 && Turn(b, c, x, n) >= 0 && Turn(c, a, x, n) >= 0) {
        blocked = true;
        break;
      }
    }
    if (!blocked) return i;
  }
  return -1;
}

void EmitPiece(TXyzPolygon &w, int32_t s, int32_t n, TlistOFxyzArray &out) {
  const int32_t count = static_cast<int32_t>(w.size());
  if (count == 0 || n <= 0) return;
  s = IntMod(s, count);
  TXyzPolygon piece;
  piece.reserve(static_cast<size_t>(n) + 1);
  for (int32_t k = 0; k < n; ++k) piece.push_back(w[(s + k) % count]);
  piece.push_back(w[s]);
  // A piece without area (a straight corner, the tip of a bridge) is not emitted.
  if (!HasNoArea(piece.data(), piece.size())) {
    TGrowArray &a = out.AddArray();
    GrowArraySetCount(a, static_cast<int32_t>(piece.size()));
    std::copy(piece.begin(), piece.end(), GrowItems<TXyz>(a));
  }
  int32_t index = s + 1;
  for (int32_t k = 0; k < n - 2 && !w.empty(); ++k) {
    if (index >= static_cast<int32_t>(w.size())) index = 0;
    w.erase(w.begin() + index);
  }
}

void CutEars(const TXyzPolygon &m, TlistOFxyzArray &out) {
  TXyzPolygon w = m;
  TXyz n = XyzArrayNormal(w.data(), static_cast<int32_t>(w.size()));
  if (!(XyzLength(n) > 0) || !XyzIsFinite(n)) return;  // no side to call convex: nothing to fill
  // Every round removes at least one point or ends the loop.
  while (w.size() > 1) {
    RemoveDuplicates(w);
    if (w.size() < 3) break;  // two points or one enclose nothing
    int32_t i = FindEar(w, n);
    if (i < 0) {
      // No ear: the polygon is not simple (crossing edges, overlapping holes). What is left goes out
      // as one closed piece of all its points; the last one belongs to it, since w is open here.
      EmitPiece(w, 0, static_cast<int32_t>(w.size()), out);
      break;
    }
    EmitPiece(w, i, 3, out);
  }
}

void SubdivideTriangle(const TXyz &a, const TXyz &b, const TXyz &c, double resolution, TlistOFxyzArray &out) {
  // A resolution of 0 or less would split forever; NaN asks for nothing. Both leave the triangle
  // whole, like an infinite one.
  if (!(resolution > 0)) resolution = std::numeric_limits<double>::infinity();
  SubdivideLevel(a, b, c, resolution, 0, out);
}

void DecomposeFace(const TlistOFxyzArray &face, TlistOFxyzArray &out) {
  CutEars(MergeHoles(face), out);
}

void RefinePieces(const TlistOFxyzArray &pieces, TlistOFxyzArray &out, double resolution) {
  // Pieces appended during the call are not visited, so out may be pieces itself.
  const int32_t count = pieces.Count();
  for (int32_t i = 0; i < count; ++i) {
    TXyzPolygon p = CopyPoints(pieces.Arrays(i));
    if (p.size() >= 4 && XyzEqual(p.back(), p.front())) p.pop_back();
    // Closed triangles (4 points) and open ones (3 points) are refined alike. A piece of more corners
    // (what ear cutting leaves of a polygon that is not simple) is split into a fan from its first
    // point, the way it is filled; a piece of fewer than 3 points has nothing to refine.
    for (size_t k = 1; k + 1 < p.size(); ++k) {
      const TXyz triangle[3] = {p[0], p[k], p[k + 1]};
      if (HasNoArea(triangle, 3)) continue;
      SubdivideTriangle(p[0], p[k], p[k + 1], resolution, out);
    }
  }
}

}  // namespace kv
