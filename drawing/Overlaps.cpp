#include "Overlaps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "geometry/VectorMath.h"

namespace vislin {
namespace {

using vec::Distance;
using vec::Finite;

// The most segments a drawing may hold: their numbers are 32 bits.
constexpr uint32_t kSegmentLimit = std::numeric_limits<uint32_t>::max();

// Rank of a kind where pieces of two kinds lie on one another: the outline first, then the edges a
// draughtsman draws, then the lines the drawing adds.
uint32_t KindRank(TStrokeKind kind) {
  switch (kind) {
    case TStrokeKind::kSilhouette:
      return 0;
    case TStrokeKind::kBoundary:
      return 1;
    case TStrokeKind::kCrease:
      return 2;
    case TStrokeKind::kEdge:
      return 3;
    case TStrokeKind::kIntersection:
      return 4;
    case TStrokeKind::kLine:
      break;
  }
  return 5;
}
constexpr uint32_t kKindRanks = 6;

// Directions of segments (modulo a half turn) fall into this many buckets of equal angle. Two
// segments lie on one another only when their directions differ by less than kParallelDeg, a
// little less than a bucket, so that they fall into the same bucket or into neighbouring ones.
// (At 2.5 degrees a stretch within the tolerance of a line is at most 46 tolerances long.)
constexpr uint32_t kBuckets = 64;
static_assert(kBuckets <= 256, "a bucket number is a byte");
constexpr double kParallelDeg = 2.5;

// Where a piece is cut, its end moves onto the end point of the segment that takes over when that
// turns it by at most this (the sine of a quarter of a degree).
constexpr double kSnapTurn = 0.0044;

// The stretch [lo, hi] of a segment (fractions of it) that another segment covers; where it ends
// inside the segment, it ends on an end point of the other one (atLo, atHi).
struct TStretch {
  double lo, hi;
  TXY atLo, atHi;
};

// A stretch of a segment that is drawn, from fraction t0 at point p0 to t1 at p1; where it ends
// near the end point of a segment that takes over, a short step joins it to that point: from j0
// to p0 and from p1 to j1 (no step where they are equal).
struct TKept {
  double t0, t1;
  TXY p0, p1;
  TXY j0, j1;
};

// The segments of both layers of a drawing, numbered visible first, each polyline's in order; their
// ends are read where the drawing holds them.
class TSegments {
 public:
  explicit TSegments(const TDrawing &drawing) {
    size_t count = 0;
    for (const TPolylines *layer : {&drawing.visible, &drawing.hidden})
      for (const TPolyline &l : *layer) count += l.points.size() > 1 ? l.points.size() - 1 : 0;
    first_.reserve(count);
    group_.reserve(count);
    for (const TPolylines *layer : {&drawing.visible, &drawing.hidden}) {
      const TXY *points = layer->AllPoints().data();
      const bool hidden = layer == &drawing.hidden;
      for (const TPolyline &l : *layer) {
        const auto start = static_cast<uint32_t>(l.points.data() - points);
        const auto group = static_cast<uint8_t>((hidden ? kKindRanks : 0) + KindRank(l.kind));
        for (size_t k = 1; k < l.points.size(); ++k) {
          first_.push_back(start + static_cast<uint32_t>(k - 1));
          group_.push_back(group);
        }
      }
      if (!hidden) visibleCount_ = first_.size();
    }
    visible_ = drawing.visible.AllPoints().data();
    hidden_ = drawing.hidden.AllPoints().data();
  }
  size_t size() const { return first_.size(); }

  // The segment's ends.
  const TXY &a(size_t s) const { return (s < visibleCount_ ? visible_ : hidden_)[first_[s]]; }
  const TXY &b(size_t s) const { return (s < visibleCount_ ? visible_ : hidden_)[first_[s] + 1]; }
  // Visibility and kind: segments of a lower group rank above.
  uint32_t group(size_t s) const { return group_[s]; }

 private:
  const TXY *visible_ = nullptr, *hidden_ = nullptr;  // the layers' points
  size_t visibleCount_ = 0;                           // segments of the visible layer
  std::vector<uint32_t> first_;                       // index of the segment's first end in its layer
  std::vector<uint8_t> group_;
};

// Segments by grid cell and direction. The segments are copied in order of direction bucket and,
// within a bucket, of the cell of their first point, so that the segments of a cell lie close
// together in memory; each cell lists the segments (by that order) that the tolerance around them
// reaches into it, which puts them in order of bucket, and only segments of the same or
// neighbouring buckets are paired. Cells are two mean segment lengths wide where segments are
// spread out, narrower where they crowd together, and never many more than the segments.
class TSegmentGrid {
 public:
  TSegmentGrid(const TSegments &segments, const std::vector<bool> &usable, double tolerance)
      : tolerance_(tolerance) {
    const size_t n = segments.size();
    double length = 0, extent = 0;
    size_t count = 0;
    for (size_t s = 0; s < n; ++s) {
      if (!usable[s]) continue;
      const TXY &p = segments.a(s), &q = segments.b(s);
      if (count == 0) x0_ = x1_ = p.x, y0_ = y1_ = p.y;
      x0_ = std::min({x0_, p.x, q.x}), x1_ = std::max({x1_, p.x, q.x});
      y0_ = std::min({y0_, p.y, q.y}), y1_ = std::max({y1_, p.y, q.y});
      extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(q.x), std::fabs(q.y)});
      length += std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
      ++count;
    }
    cellStart_.assign(2, 0);
    x0_ -= tolerance, y0_ -= tolerance, x1_ += tolerance, y1_ += tolerance;
    // (A drawing whose extent overflows has no grid: its segments are taken to cover nothing.)
    if (count == 0 || !std::isfinite((x1_ - x0_) * (y1_ - y0_))) return;
    const double even = std::sqrt((x1_ - x0_) * (y1_ - y0_) * 4 / static_cast<double>(count));
    cell_ = std::max(
        {std::min(2 * length / static_cast<double>(count), even), 4 * tolerance, extent * 0x1p-40, 1e-300});
    const double most = 2.0 * static_cast<double>(count) + 64;
    while ((std::floor((x1_ - x0_) / cell_) + 1) * (std::floor((y1_ - y0_) / cell_) + 1) > most) cell_ *= 2;
    nx_ = static_cast<uint32_t>(std::floor((x1_ - x0_) / cell_)) + 1;
    ny_ = static_cast<uint32_t>(std::floor((y1_ - y0_) / cell_)) + 1;
    const size_t cells = size_t{nx_} * ny_;

    // The order: two counting sorts, by cell, then (keeping that order) by bucket.
    std::vector<uint8_t> bucket(n, 0);
    std::vector<uint32_t> spatial(count);
    segment_.resize(count);
    {
      std::vector<uint32_t> at(cells + 1, 0);
      for (size_t s = 0; s < n; ++s)
        if (usable[s]) ++at[CellOf(segments.a(s)) + 1];
      for (size_t c = 1; c <= cells; ++c) at[c] += at[c - 1];
      for (size_t s = 0; s < n; ++s)
        if (usable[s]) spatial[at[CellOf(segments.a(s))]++] = static_cast<uint32_t>(s);
      bucketStart_.assign(kBuckets + 1, 0);
      for (size_t s = 0; s < n; ++s)
        if (usable[s]) ++bucketStart_[(bucket[s] = Bucket(segments.a(s), segments.b(s))) + 1];
      for (size_t b = 1; b <= kBuckets; ++b) bucketStart_[b] += bucketStart_[b - 1];
      std::vector<uint32_t> next(bucketStart_.begin(), bucketStart_.end() - 1);
      for (const uint32_t s : spatial) segment_[next[bucket[s]]++] = s;
    }
    a_.resize(count);
    b_.resize(count);
    for (size_t i = 0; i < count; ++i) a_[i] = segments.a(segment_[i]), b_[i] = segments.b(segment_[i]);
    bucketOf_.resize(count);
    for (uint32_t k = 0; k < kBuckets; ++k)
      std::fill(bucketOf_.begin() + bucketStart_[k], bucketOf_.begin() + bucketStart_[k + 1],
                static_cast<uint8_t>(k));
    // The segments of each cell, in that order: the cells of each segment counted, then listed
    // (each cell's start serving as its cursor, then set back).
    std::vector<uint32_t> segmentCells;
    cellStart_.assign(cells + 1, 0);
    for (size_t i = 0; i < count; ++i) {
      segmentCells.clear();
      CellsOf(a_[i], b_[i], segmentCells);
      for (const uint32_t c : segmentCells) ++cellStart_[c + 1];
    }
    for (size_t c = 1; c <= cells; ++c) cellStart_[c] += cellStart_[c - 1];
    entries_.resize(cellStart_[cells]);
    for (uint32_t i = 0; i < count; ++i) {
      segmentCells.clear();
      CellsOf(a_[i], b_[i], segmentCells);
      for (const uint32_t c : segmentCells) entries_[cellStart_[c]++] = i;
    }
    for (size_t c = cells - 1; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
    cellStart_[0] = 0;
  }

  // Calls pair(s, t) (segment numbers of the drawing) for every two segments of a cell of the same
  // or neighbouring direction buckets whose boxes, widened by the tolerance, meet; two segments
  // that share cells come as a pair in each of them.
  template <class TPair>
  void ForEachPair(TPair pair) const {
    const auto meet = [&](uint32_t i, uint32_t j) {
      const TXY &p = a_[i], &q = b_[i], &u = a_[j], &v = b_[j];
      const double reach = 2 * tolerance_;
      return !(std::max(u.x, v.x) < std::min(p.x, q.x) - reach ||
               std::min(u.x, v.x) > std::max(p.x, q.x) + reach ||
               std::max(u.y, v.y) < std::min(p.y, q.y) - reach ||
               std::min(u.y, v.y) > std::max(p.y, q.y) + reach);
    };
    if (entries_.empty()) return;
    const uint32_t lastBucket = bucketStart_[kBuckets - 1];
    for (size_t c = 0; c + 1 < cellStart_.size(); ++c) {
      const uint32_t *first = entries_.data() + cellStart_[c], *last = entries_.data() + cellStart_[c + 1];
      for (const uint32_t *e = first; e != last; ++e) {
        // The segments after e up to the end of the next bucket.
        const uint32_t bucket = bucketOf_[*e];
        const uint32_t end = bucketStart_[std::min(bucket + 2, kBuckets)];
        for (const uint32_t *f = e + 1; f != last && *f < end; ++f)
          if (meet(*e, *f)) pair(segment_[*e], segment_[*f]);
        // The first bucket neighbours the last.
        if (bucket == 0 && kBuckets > 2)
          for (const uint32_t *f = last; f != first && f[-1] >= lastBucket; --f)
            if (meet(*e, f[-1])) pair(segment_[*e], segment_[f[-1]]);
      }
    }
  }

 private:
  uint32_t CellX(double x) const {
    const double i = std::floor((x - x0_) / cell_);
    return static_cast<uint32_t>(std::min(std::max(i, 0.0), static_cast<double>(nx_ - 1)));
  }
  uint32_t CellY(double y) const {
    const double i = std::floor((y - y0_) / cell_);
    return static_cast<uint32_t>(std::min(std::max(i, 0.0), static_cast<double>(ny_ - 1)));
  }
  uint32_t CellOf(const TXY &p) const { return CellY(p.y) * nx_ + CellX(p.x); }

  // The direction bucket of the segment from p to q, its direction taken modulo a half turn.
  static uint32_t Bucket(const TXY &p, const TXY &q) {
    double angle = std::atan2(q.y - p.y, q.x - p.x);
    if (angle < 0) angle += M_PI;
    const auto b = static_cast<uint32_t>(angle / M_PI * kBuckets);
    return b < kBuckets ? b : 0;  // a half turn is none
  }

  // Appends the cells within the tolerance of the segment from p to q, each once: those of its
  // box widened by the tolerance when that is a few cells, else those of the widened boxes of
  // steps along it.
  void CellsOf(const TXY &p, const TXY &q, std::vector<uint32_t> &cells) const {
    // The cells of the box of from-to, widened; unless all is set, none when they are many. Cells
    // listed from index first on are not listed again.
    const auto add = [&](const TXY &from, const TXY &to, bool all, size_t first) {
      const uint32_t ix0 = CellX(std::min(from.x, to.x) - tolerance_);
      const uint32_t ix1 = CellX(std::max(from.x, to.x) + tolerance_);
      const uint32_t iy0 = CellY(std::min(from.y, to.y) - tolerance_);
      const uint32_t iy1 = CellY(std::max(from.y, to.y) + tolerance_);
      if (!all && (ix1 - ix0 + 1) * (iy1 - iy0 + 1) > 6) return false;
      for (uint32_t iy = iy0; iy <= iy1; ++iy) {
        for (uint32_t ix = ix0; ix <= ix1; ++ix) {
          const uint32_t c = iy * nx_ + ix;
          const auto listed = cells.begin() + static_cast<std::ptrdiff_t>(first);
          if (!all || std::find(listed, cells.end(), c) == cells.end()) cells.push_back(c);
        }
      }
      return true;
    };
    const size_t first = cells.size();
    if (add(p, q, false, first)) return;
    // Steps no longer than a cell less the tolerance on both sides: each step's widened box then
    // reaches into at most two cells either way.
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double steps = std::ceil(std::sqrt(dx * dx + dy * dy) / (cell_ - 2 * tolerance_));
    const auto n = static_cast<uint32_t>(std::min(std::max(steps, 1.0), 4.0 * (nx_ + ny_)));
    TXY from = p;
    for (uint32_t k = 1; k <= n; ++k) {
      const double f = static_cast<double>(k) / n;
      const TXY to = k == n ? q : TXY{p.x + dx * f, p.y + dy * f};
      add(from, to, true, first);
      from = to;
    }
  }

  double tolerance_;
  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  double cell_ = 1;
  uint32_t nx_ = 1, ny_ = 1;
  std::vector<uint32_t> segment_;      // the segments in order: of bucket, then of their first point's cell
  std::vector<TXY> a_, b_;             // their ends, in that order
  std::vector<uint8_t> bucketOf_;      // their buckets, in that order
  std::vector<uint32_t> bucketStart_;  // bucket k: segment_[bucketStart_[k] .. bucketStart_[k + 1])
  std::vector<uint32_t> cellStart_;    // the segments of cell c: entries_[cellStart_[c] .. cellStart_[c + 1])
  std::vector<uint32_t> entries_;      // indexes into segment_
};

// Whether segment t (from c to e) covers a stretch of segment s (from a to b), and which (see
// WithoutOverlaps). A segment not longer than pointTolerance covers nothing: it is no line of the
// drawing.
bool Covers(const TXY &a, const TXY &b, const TXY &c, const TXY &e, double tolerance, double pointTolerance,
            TStretch &out) {
  const double fx = e.x - c.x, fy = e.y - c.y;
  const double length2 = fx * fx + fy * fy;
  if (!(length2 > pointTolerance * pointTolerance)) return false;
  // Most segments near t lie wholly beyond one of its ends (the other edges at a corner) or wholly
  // to one side of it: told by products alone.
  const double dot0 = (a.x - c.x) * fx + (a.y - c.y) * fy, dot1 = (b.x - c.x) * fx + (b.y - c.y) * fy;
  if (std::max(dot0, dot1) <= 0 || std::min(dot0, dot1) >= length2) return false;
  const double cross0 = (a.x - c.x) * fy - (a.y - c.y) * fx, cross1 = (b.x - c.x) * fy - (b.y - c.y) * fx;
  if ((cross0 > 0) == (cross1 > 0) &&
      std::min(cross0 * cross0, cross1 * cross1) > tolerance * tolerance * length2)
    return false;
  // Running the same way: (cross1 - cross0) is the cross product of the two directions.
  static const double kParallelSin = std::sin(kParallelDeg * M_PI / 180);
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double turn = cross1 - cross0;
  if (turn * turn > kParallelSin * kParallelSin * (dx * dx + dy * dy) * length2) return false;
  const double length = std::sqrt(length2);
  const double ux = fx / length, uy = fy / length;
  // Where a + u (b - a) lies along t (0 at c, length at e), and how far off its line.
  const double along0 = (a.x - c.x) * ux + (a.y - c.y) * uy;
  const double along1 = (b.x - c.x) * ux + (b.y - c.y) * uy;
  const double off0 = (a.x - c.x) * uy - (a.y - c.y) * ux;
  const double off1 = (b.x - c.x) * uy - (b.y - c.y) * ux;
  double lo = 0, hi = 1;
  TXY atLo = a, atHi = b;
  const double slope = along1 - along0;
  if (slope != 0) {
    // The fractions at which s passes c and e.
    const double tc = -along0 / slope, te = (length - along0) / slope;
    const bool rising = slope > 0;
    const double enter = rising ? tc : te, leave = rising ? te : tc;
    if (enter > lo) lo = enter, atLo = rising ? c : e;
    if (leave < hi) hi = leave, atHi = rising ? e : c;
  } else if (along0 < 0 || along0 > length) {
    return false;
  }
  if (!(hi > lo)) return false;
  // Within the tolerance all along: at both ends of the stretch (the distance is linear in between).
  const double offLo = off0 + (off1 - off0) * lo, offHi = off0 + (off1 - off0) * hi;
  if (!(std::fabs(offLo) <= tolerance && std::fabs(offHi) <= tolerance)) return false;
  out = {lo, hi, atLo, atHi};
  return true;
}

// The stretches of a segment (from a to b) that no stretch covers, with their end points; those
// shorter than pointTolerance are left out.
void Uncovered(std::vector<TStretch> &stretches, const TXY &a, const TXY &b, double pointTolerance,
               std::vector<TKept> &kept) {
  std::sort(stretches.begin(), stretches.end(),
            [](const TStretch &x, const TStretch &y) { return x.lo < y.lo; });
  const double length = Distance(a, b);
  // A stretch from fraction t0 to t1 ends on the end points of the segments covering what lies
  // beyond (at0, at1; a and b where nothing does), so that the pieces join there: moved onto
  // them when that turns it by a hair at most, else joined to them by a step (of at most the
  // tolerance). Turned farther, a short piece could come to lie on another line.
  const auto keep = [&](double t0, const TXY &at0, double t1, const TXY &at1) {
    if (!(t1 > t0)) return;
    const double reach = std::max(pointTolerance, (t1 - t0) * length * kSnapTurn);
    const TXY p0{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0},
        p1{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1};
    TKept k{t0, t1, p0, p1, at0, at1};
    if (t0 <= 0) k.p0 = k.j0 = a;
    if (t1 >= 1) k.p1 = k.j1 = b;
    if (Distance(k.p0, k.j0) <= reach) k.p0 = k.j0;
    if (Distance(k.p1, k.j1) <= reach) k.p1 = k.j1;
    if (Distance(k.j0, k.j1) > pointTolerance) kept.push_back(k);
  };
  double t = 0;
  TXY at = a;
  for (const TStretch &s : stretches) {
    if (s.lo > t) keep(t, at, s.lo, s.atLo);
    if (s.hi > t) t = s.hi, at = s.atHi;
  }
  if (t < 1) keep(t, at, 1, b);
}

TXyz Lerp(const TXyz &a, const TXyz &b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

double OverlapTolerance(const TDrawing &drawing, const TView &view) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const TPolylines *layer : {&drawing.visible, &drawing.hidden}) {
    for (const TXY &p : layer->AllPoints()) {
      if (!Finite(p)) continue;
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  }
  double side = x1 >= x0 ? std::max(x1 - x0, y1 - y0) : 0;
  if (view.window > 0) side = std::min(side, 2 * view.window);
  return 1e-4 * side;
}

namespace {

// One pass of WithoutOverlaps: false when no segment is covered (out is left as it is), else true
// with the drawing cut into out.
bool CutOnce(const TDrawing &drawing, double tolerance, double pointTolerance, const TView *view3d,
             TDrawing &out) {
  const TSegments segments(drawing);
  const size_t n = segments.size();
  if (n >= kSegmentLimit) throw std::length_error("more than 2^32 segments in a drawing");
  std::vector<bool> usable(n);
  for (size_t s = 0; s < n; ++s) usable[s] = Finite(segments.a(s)) && Finite(segments.b(s));
  // Rank: by group, then by number (a counting sort of the groups).
  std::vector<uint32_t> rank(n);
  {
    std::vector<uint32_t> start(2 * kKindRanks + 1, 0);
    for (size_t s = 0; s < n; ++s) ++start[segments.group(s) + 1];
    for (size_t g = 1; g < start.size(); ++g) start[g] += start[g - 1];
    for (size_t s = 0; s < n; ++s) rank[s] = start[segments.group(s)]++;
  }
  // The segments of higher rank that cover a stretch of a segment, by segment (a pair may come
  // more than once, from each cell the two segments share); the stretches are worked out again
  // where they are used, so that a pair costs only its numbers here.
  std::vector<std::pair<uint32_t, uint32_t>> found;
  {
    const TSegmentGrid grid(segments, usable, tolerance);
    grid.ForEachPair([&](uint32_t e, uint32_t f) {
      const uint32_t s = rank[e] > rank[f] ? e : f, t = rank[e] > rank[f] ? f : e;
      TStretch stretch;
      if (Covers(segments.a(s), segments.b(s), segments.a(t), segments.b(t), tolerance, pointTolerance,
                 stretch))
        found.emplace_back(s, t);
    });
  }
  std::sort(found.begin(), found.end(),
            [](const std::pair<uint32_t, uint32_t> &x, const std::pair<uint32_t, uint32_t> &y) {
              return x.first < y.first;
            });
  // What each covered segment keeps (kept[keptStart[s] .. keptStart[s + 1])); the others are kept
  // whole.
  std::vector<uint32_t> keptStart(n + 1, 0);
  std::vector<bool> covered(n, false);
  std::vector<TKept> kept;
  {
    std::vector<TStretch> stretches;
    size_t next = 0;
    for (uint32_t s = 0; s < n; ++s) {
      stretches.clear();
      for (; next < found.size() && found[next].first == s; ++next) {
        const uint32_t t = found[next].second;
        TStretch stretch;
        Covers(segments.a(s), segments.b(s), segments.a(t), segments.b(t), tolerance, pointTolerance,
               stretch);
        stretches.push_back(stretch);
      }
      if (!stretches.empty()) {
        covered[s] = true;
        Uncovered(stretches, segments.a(s), segments.b(s), pointTolerance, kept);
      }
      keptStart[s + 1] = static_cast<uint32_t>(kept.size());
    }
  }
  if (found.empty()) return false;
  const size_t coveredCount = found.size();  // at least the segments covered
  std::vector<std::pair<uint32_t, uint32_t>>().swap(found);
  std::vector<uint32_t>().swap(rank);

  // The polylines again, cut where their segments lost stretches. A layer keeps at most its points
  // and polylines, and a covered segment adds a few points and a polyline for each piece it keeps
  // and where it starts a new run: room for them all is made first.
  uint32_t s = 0;
  std::vector<TXY> run;
  std::vector<TXyz> run3d;
  for (const TPolylines *layer : {&drawing.visible, &drawing.hidden}) {
    TPolylines &into = layer == &drawing.visible ? out.visible : out.hidden;
    const bool with3d = layer->Has3d();
    into.Reserve(layer->size() + kept.size() + coveredCount,
                 layer->AllPoints().size() + 5 * kept.size() + coveredCount, with3d);
    for (const TPolyline &l : *layer) {
      const size_t count = l.points.size() > 0 ? l.points.size() - 1 : 0;
      bool whole = true;
      for (size_t k = 0; k < count && whole; ++k) whole = !covered[s + k];
      if (whole) {
        into.Add(l.points.data(), l.points.size(), l.kind, with3d ? l.points3d.data() : nullptr);
        s += static_cast<uint32_t>(count);
        continue;
      }
      run.clear();
      run3d.clear();
      const auto close = [&]() {
        if (run.size() >= 2) into.Add(run.data(), run.size(), l.kind, with3d ? run3d.data() : nullptr);
        run.clear();
        run3d.clear();
      };
      for (size_t k = 0; k < count; ++k, ++s) {
        const TXyz *ends3d = with3d ? &l.points3d[k] : nullptr;
        const auto at3d = [&](double t) {
          if (t <= 0) return ends3d[0];
          if (t >= 1) return ends3d[1];
          const double f =
              view3d ? view3d->SpaceFraction(view3d->ToEngine(ends3d[0]), view3d->ToEngine(ends3d[1]), t) : t;
          return Lerp(ends3d[0], ends3d[1], f);
        };
        const TKept whole1{0, 1, l.points[k], l.points[k + 1], l.points[k], l.points[k + 1]};
        const TKept *first = covered[s] ? kept.data() + keptStart[s] : &whole1;
        const TKept *last = covered[s] ? kept.data() + keptStart[s + 1] : &whole1 + 1;
        // The run goes on from the last segment only when that was drawn to its end and this one
        // from its start.
        if (first == last || first->t0 > 0) close();
        for (const TKept *piece = first; piece != last; ++piece) {
          if (run.empty() || piece->t0 > 0) {
            close();
            const bool step = piece->j0.x != piece->p0.x || piece->j0.y != piece->p0.y;
            if (step) run.push_back(piece->j0);
            run.push_back(piece->p0);
            if (with3d) run3d.insert(run3d.end(), step ? 2 : 1, at3d(piece->t0));
          }
          run.push_back(piece->p1);
          if (with3d) run3d.push_back(at3d(piece->t1));
          if (piece->j1.x != piece->p1.x || piece->j1.y != piece->p1.y) {
            run.push_back(piece->j1);
            if (with3d) run3d.push_back(at3d(piece->t1));
          }
          if (piece->t1 < 1) close();
        }
      }
      close();
    }
  }
  return true;
}

}  // namespace

TDrawing WithoutOverlaps(const TDrawing &drawing, double tolerance, double pointTolerance,
                         const TView *view3d) {
  if (!(tolerance >= 0)) tolerance = 0;
  if (!(pointTolerance >= 0)) pointTolerance = 0;
  TDrawing out;
  if (!CutOnce(drawing, tolerance, pointTolerance, view3d, out)) return drawing;
  return out;
}

TDrawing WithoutOverlaps(TDrawing &&drawing, double tolerance, double pointTolerance, const TView *view3d) {
  if (!(tolerance >= 0)) tolerance = 0;
  if (!(pointTolerance >= 0)) pointTolerance = 0;
  TDrawing out;
  if (!CutOnce(drawing, tolerance, pointTolerance, view3d, out)) return std::move(drawing);
  return out;
}

}  // namespace vislin
