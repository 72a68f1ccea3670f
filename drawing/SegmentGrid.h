// The segments of a drawing's strokes by grid cell, for finding the segments that pass through a
// point (within a tolerance), at a cost that follows the number and length of the segments but not
// how much their lengths differ: a long line among many short strokes costs as much as a few
// strokes of its length.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "StopCheck.h"
#include "vislin/drawing/Polylines.h"

namespace vislin {

class TSegmentGrid {
 public:
  // Cells per level are this many times wider than the level below.
  static constexpr double kLevelRatio = 16;

  // The segments of lines[strokes[k]] for every k (their points finite), each entered at the level
  // whose cells are about as wide as the segment is long (the finest cells twice the median length
  // of the segments, so that most segments lie at that level), in the cells it passes through
  // there when widened by tolerance on every side. stop, when given, counts each cell entered as a
  // unit of work; when it asks for a stop the grid is left incomplete, and the caller is to stop
  // too.
  TSegmentGrid(const TPolylines &lines, const std::vector<uint32_t> &strokes, double tolerance,
               TStopCheck *stop = nullptr);

  // Calls found(k, segment, t) for each segment of stroke lines[strokes[k]] that passes within
  // tolerance of q strictly inside (more than tolerance from both its ends), t being the fraction
  // along the segment of the point nearest q; the segments of each level in the order of their
  // strokes and segments, a level at a time. Returns the number of entries looked at.
  template <class TFound>
  size_t Inside(const TXY &q, TFound found) const;

  // Entries made: cells entered, summed over the segments.
  size_t Entries() const { return refs_.size(); }

 private:
  struct TRef {
    uint32_t stroke, segment;
  };
  struct TKey {
    int64_t x, y;
    uint32_t level;
  };
  struct TBox {
    int64_t x0, x1, y0, y1;  // cells, inclusive
  };
  static constexpr uint32_t kNoCell = UINT32_MAX;

  static int64_t Cell(double v, double cell) { return static_cast<int64_t>(std::floor(v / cell)); }
  // Calls enter(x, y) for the cells of a level with cells of width cell that the segment from a to b
  // passes through, widened by the tolerance; box holds the cells of its box widened so.
  template <class TEnter>
  void Walk(const TXY &a, const TXY &b, double cell, const TBox &box, TEnter enter) const;
  static size_t Hash(int64_t x, int64_t y, uint32_t level) {
    const uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                       static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^ (uint64_t{level} << 58);
    return static_cast<size_t>(h ^ (h >> 31));
  }
  // The slot of cell (x, y) of the level in the table: where it is, or the empty one where it would
  // go.
  size_t Slot(int64_t x, int64_t y, uint32_t level) const {
    const size_t mask = table_.size() - 1;
    size_t s = Hash(x, y, level) & mask;
    while (table_[s] != kNoCell) {
      const TKey &k = keys_[table_[s]];
      if (k.x == x && k.y == y && k.level == level) break;
      s = (s + 1) & mask;
    }
    return s;
  }
  // The number of the cell, made when it is new.
  uint32_t CellId(int64_t x, int64_t y, uint32_t level);

  const TPolylines &lines_;
  const std::vector<uint32_t> &strokes_;
  double tolerance_;
  // How far beyond tolerance a segment is entered, for the rounding of the cell and distance
  // computations.
  double margin_ = 0;
  std::vector<double> widths_;   // the cell width of each level
  std::vector<uint32_t> used_;   // the levels with entries, finest first
  std::vector<TKey> keys_;       // of each cell
  std::vector<uint32_t> table_;  // open-addressing hash of keys_: cell numbers, kNoCell where empty
  std::vector<uint32_t> start_;  // the entries of cell c are refs_[start_[c] .. start_[c + 1])
  std::vector<TRef> refs_;
};

template <class TFound>
size_t TSegmentGrid::Inside(const TXY &q, TFound found) const {
  size_t looked = 0;
  if (table_.empty()) return looked;
  for (const uint32_t level : used_) {
    const double width = widths_[level];
    const uint32_t cell = table_[Slot(Cell(q.x, width), Cell(q.y, width), level)];
    if (cell == kNoCell) continue;
    looked += start_[cell + 1] - start_[cell];
    for (uint32_t e = start_[cell]; e < start_[cell + 1]; ++e) {
      const TRef &ref = refs_[e];
      const TPointSpan p = lines_[strokes_[ref.stroke]].points;
      const TXY a = p[ref.segment], b = p[ref.segment + 1];
      // A point within tolerance of a segment lies within tolerance of its box: most of a cell's
      // segments are passed over by that alone.
      if (q.x < std::min(a.x, b.x) - tolerance_ || q.x > std::max(a.x, b.x) + tolerance_ ||
          q.y < std::min(a.y, b.y) - tolerance_ || q.y > std::max(a.y, b.y) + tolerance_)
        continue;
      const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
      if (!(length2 > 0)) continue;
      const double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / length2;
      const double length = std::sqrt(length2);
      if (t * length <= tolerance_ || (1 - t) * length <= tolerance_) continue;
      if (std::fabs((q.x - a.x) * dy - (q.y - a.y) * dx) / length <= tolerance_)
        found(ref.stroke, ref.segment, t);
    }
  }
  return looked;
}

template <class TEnter>
void TSegmentGrid::Walk(const TXY &a, const TXY &b, double cell, const TBox &box, TEnter enter) const {
  // Along the axis on which it crosses more cells, a column (or row) at a time: the cells across
  // that the segment, widened by the tolerance, reaches within the column. u is the coordinate
  // walked along, v the other. du is not 0, since the segment crosses more than two columns of
  // cells at least eight tolerances wide.
  const bool alongX = box.x1 - box.x0 >= box.y1 - box.y0;
  const double au = alongX ? a.x : a.y, av = alongX ? a.y : a.x;
  const double du = (alongX ? b.x : b.y) - au, dv = (alongX ? b.y : b.x) - av;
  const int64_t u0 = alongX ? box.x0 : box.y0, u1 = alongX ? box.x1 : box.y1;
  const int64_t v0 = alongX ? box.y0 : box.x0, v1 = alongX ? box.y1 : box.x1;
  const double pad = tolerance_ + margin_;
  for (int64_t u = u0; u <= u1; ++u) {
    // The stretch of the segment within pad of the column.
    double t0 = (static_cast<double>(u) * cell - pad - au) / du;
    double t1 = (static_cast<double>(u + 1) * cell + pad - au) / du;
    if (t0 > t1) std::swap(t0, t1);
    t0 = std::clamp(t0, 0.0, 1.0);
    t1 = std::clamp(t1, 0.0, 1.0);
    const double va = av + t0 * dv, vb = av + t1 * dv;
    const int64_t from = std::max(v0, Cell(std::min(va, vb) - pad, cell));
    const int64_t to = std::min(v1, Cell(std::max(va, vb) + pad, cell));
    for (int64_t v = from; v <= to; ++v) alongX ? enter(u, v) : enter(v, u);
  }
}

}  // namespace vislin
