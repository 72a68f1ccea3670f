#include "Overlaps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "geometry/VectorMath.h"

namespace vislin {
namespace {

using vec::Distance;
using vec::Finite;

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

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

// The stretch [lo, hi] of a segment (fractions of it) that another segment covers; where it ends
// inside the segment, it ends on an end point of the other one (atLo, atHi).
struct TStretch {
  double lo, hi;
  TXY atLo, atHi;
};

// A stretch of a segment that is drawn, from fraction t0 at point p0 to t1 at p1.
struct TKept {
  double t0, t1;
  TXY p0, p1;
};

// The segments of both layers of a drawing, numbered visible first, each polyline's in order.
class TSegments {
 public:
  explicit TSegments(const TDrawing &drawing) {
    for (const TPolylines *layer : {&drawing.visible, &drawing.hidden}) {
      for (const TPolyline &l : *layer) {
        for (size_t k = 1; k < l.points.size(); ++k) {
          a.push_back(l.points[k - 1]);
          b.push_back(l.points[k]);
          group.push_back((layer == &drawing.hidden ? kKindRanks : 0) + KindRank(l.kind));
        }
      }
    }
  }
  size_t size() const { return a.size(); }

  std::vector<TXY> a, b;        // the segment's ends
  std::vector<uint32_t> group;  // visibility and kind: segments of a lower group rank above
};

// Segments by grid cell. Each segment is entered in the cells that the tolerance around it
// reaches into; cells are a few mean segment lengths wide, and not so many that the grid
// outgrows the segments.
class TSegmentGrid {
 public:
  TSegmentGrid(const TSegments &segments, const std::vector<bool> &usable, double tolerance)
      : segments_(segments), tolerance_(tolerance) {
    const size_t n = segments.size();
    double length = 0, extent = 0;
    size_t count = 0;
    for (size_t s = 0; s < n; ++s) {
      if (!usable[s]) continue;
      const TXY &p = segments.a[s], &q = segments.b[s];
      if (count == 0) x0_ = x1_ = p.x, y0_ = y1_ = p.y;
      x0_ = std::min({x0_, p.x, q.x}), x1_ = std::max({x1_, p.x, q.x});
      y0_ = std::min({y0_, p.y, q.y}), y1_ = std::max({y1_, p.y, q.y});
      extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(q.x), std::fabs(q.y)});
      length += Distance(p, q);
      ++count;
    }
    if (count == 0) return;
    x0_ -= tolerance, y0_ -= tolerance, x1_ += tolerance, y1_ += tolerance;
    cell_ = std::max({2 * length / static_cast<double>(count), 4 * tolerance, extent * 0x1p-40, 1e-300});
    const double most = 4.0 * static_cast<double>(count) + 64;
    while ((std::floor((x1_ - x0_) / cell_) + 1) * (std::floor((y1_ - y0_) / cell_) + 1) > most) cell_ *= 2;
    nx_ = static_cast<uint32_t>(std::floor((x1_ - x0_) / cell_)) + 1;
    ny_ = static_cast<uint32_t>(std::floor((y1_ - y0_) / cell_)) + 1;

    // The cells of each segment, in segment order, then the segments of each cell (counting sort).
    std::vector<uint32_t> cells;
    cellsStart_.assign(n + 1, 0);
    for (size_t s = 0; s < n; ++s) {
      if (usable[s]) {
        cells.clear();
        CellsOf(s, cells);
        segmentCells_.insert(segmentCells_.end(), cells.begin(), cells.end());
      }
      cellsStart_[s + 1] = static_cast<uint32_t>(segmentCells_.size());
    }
    cellStart_.assign(size_t{nx_} * ny_ + 1, 0);
    for (const uint32_t c : segmentCells_) ++cellStart_[c + 1];
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    entries_.resize(segmentCells_.size());
    std::vector<uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t s = 0; s < n; ++s)
      for (uint32_t i = cellsStart_[s]; i < cellsStart_[s + 1]; ++i)
        entries_[next[segmentCells_[i]]++] = static_cast<uint32_t>(s);
  }

  // Calls near(t) once for each other segment that shares a cell with segment s.
  template <class TNear>
  void ForEachNear(uint32_t s, std::vector<uint32_t> &stamp, TNear near) const {
    for (uint32_t i = cellsStart_[s]; i < cellsStart_[s + 1]; ++i) {
      const uint32_t c = segmentCells_[i];
      for (uint32_t e = cellStart_[c]; e < cellStart_[c + 1]; ++e) {
        const uint32_t t = entries_[e];
        if (t == s || stamp[t] == s) continue;
        stamp[t] = s;
        near(t);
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

  // The cells within the tolerance of segment s, each once: the segment walked in steps of half a
  // cell, each step's box widened by the tolerance.
  void CellsOf(size_t s, std::vector<uint32_t> &cells) const {
    const TXY &p = segments_.a[s], &q = segments_.b[s];
    const double steps = std::max(1.0, std::ceil(Distance(p, q) / (cell_ / 2)));
    const auto n = static_cast<uint32_t>(std::min(steps, 4.0 * (nx_ + ny_)));
    TXY from = p;
    for (uint32_t k = 1; k <= n; ++k) {
      const double f = static_cast<double>(k) / n;
      const TXY to = k == n ? q : TXY{p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f};
      const uint32_t ix0 = CellX(std::min(from.x, to.x) - tolerance_);
      const uint32_t ix1 = CellX(std::max(from.x, to.x) + tolerance_);
      const uint32_t iy0 = CellY(std::min(from.y, to.y) - tolerance_);
      const uint32_t iy1 = CellY(std::max(from.y, to.y) + tolerance_);
      for (uint32_t ix = ix0; ix <= ix1; ++ix)
        for (uint32_t iy = iy0; iy <= iy1; ++iy) cells.push_back(iy * nx_ + ix);
      from = to;
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  }

  const TSegments &segments_;
  double tolerance_;
  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  double cell_ = 1;
  uint32_t nx_ = 1, ny_ = 1;
  std::vector<uint32_t> segmentCells_;  // the cells of segment s: [cellsStart_[s], cellsStart_[s + 1])
  std::vector<uint32_t> cellsStart_;
  std::vector<uint32_t> cellStart_;  // the segments of cell c: entries_[cellStart_[c] .. cellStart_[c + 1])
  std::vector<uint32_t> entries_;
};

// Whether segment t covers a stretch of segment s (see WithoutOverlaps), and which.
bool Covers(const TXY &a, const TXY &b, const TXY &c, const TXY &e, double tolerance, TStretch &out) {
  // Boxes first: most segments near one another are nowhere near within the tolerance.
  if (std::max(a.x, b.x) < std::min(c.x, e.x) - tolerance ||
      std::min(a.x, b.x) > std::max(c.x, e.x) + tolerance ||
      std::max(a.y, b.y) < std::min(c.y, e.y) - tolerance ||
      std::min(a.y, b.y) > std::max(c.y, e.y) + tolerance)
    return false;
  const double fx = e.x - c.x, fy = e.y - c.y;
  const double length = std::hypot(fx, fy);
  if (!(length > 0)) return false;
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
  double t = 0;
  TXY at = a;
  const auto keep = [&](double t1, const TXY &p1) {
    if (t1 > t && Distance(at, p1) > pointTolerance) kept.push_back({t, t1, at, p1});
  };
  for (const TStretch &s : stretches) {
    if (s.lo > t) keep(s.lo, s.atLo);
    if (s.hi > t) t = s.hi, at = s.atHi;
  }
  if (t < 1) keep(1, b);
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

TDrawing WithoutOverlaps(const TDrawing &drawing, double tolerance, double pointTolerance,
                         const TView *view3d) {
  if (!(tolerance >= 0)) tolerance = 0;
  if (!(pointTolerance >= 0)) pointTolerance = 0;
  const TSegments segments(drawing);
  const size_t n = segments.size();
  if (n >= kNone) throw std::length_error("more than 2^32 segments in a drawing");
  std::vector<bool> usable(n);
  for (size_t s = 0; s < n; ++s) usable[s] = Finite(segments.a[s]) && Finite(segments.b[s]);
  // Rank: by group, then by number (a counting sort of the groups).
  std::vector<uint32_t> rank(n);
  {
    std::vector<uint32_t> start(2 * kKindRanks + 1, 0);
    for (size_t s = 0; s < n; ++s) ++start[segments.group[s] + 1];
    for (size_t g = 1; g < start.size(); ++g) start[g] += start[g - 1];
    for (size_t s = 0; s < n; ++s) rank[s] = start[segments.group[s]]++;
  }
  const TSegmentGrid grid(segments, usable, tolerance);

  // What each covered segment keeps (kept[keptStart[s] .. keptStart[s + 1])); the others are kept
  // whole.
  std::vector<uint32_t> keptStart(n + 1, 0);
  std::vector<bool> covered(n, false);
  std::vector<TKept> kept;
  {
    std::vector<uint32_t> stamp(n, kNone);
    std::vector<TStretch> stretches;
    for (uint32_t s = 0; s < n; ++s) {
      if (usable[s]) {
        const TXY &a = segments.a[s], &b = segments.b[s];
        stretches.clear();
        grid.ForEachNear(s, stamp, [&](uint32_t t) {
          TStretch stretch;
          if (rank[t] < rank[s] && Covers(a, b, segments.a[t], segments.b[t], tolerance, stretch))
            stretches.push_back(stretch);
        });
        if (!stretches.empty()) {
          covered[s] = true;
          Uncovered(stretches, a, b, pointTolerance, kept);
        }
      }
      keptStart[s + 1] = static_cast<uint32_t>(kept.size());
    }
  }

  // The polylines again, cut where their segments lost stretches.
  TDrawing out;
  uint32_t s = 0;
  std::vector<TXY> run;
  std::vector<TXyz> run3d;
  for (const TPolylines *layer : {&drawing.visible, &drawing.hidden}) {
    TPolylines &into = layer == &drawing.visible ? out.visible : out.hidden;
    const bool with3d = layer->Has3d();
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
        const TKept whole1{0, 1, l.points[k], l.points[k + 1]};
        const TKept *first = covered[s] ? kept.data() + keptStart[s] : &whole1;
        const TKept *last = covered[s] ? kept.data() + keptStart[s + 1] : &whole1 + 1;
        // The run goes on from the last segment only when that was drawn to its end and this one
        // from its start.
        if (first == last || first->t0 > 0) close();
        for (const TKept *piece = first; piece != last; ++piece) {
          if (run.empty() || piece->t0 > 0) {
            close();
            run.push_back(piece->p0);
            if (with3d) run3d.push_back(at3d(piece->t0));
          }
          run.push_back(piece->p1);
          if (with3d) run3d.push_back(at3d(piece->t1));
          if (piece->t1 < 1) close();
        }
      }
      close();
    }
  }
  return out;
}

}  // namespace vislin
