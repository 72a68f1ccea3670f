#include "PolylineJoin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <tuple>
#include <unordered_set>

namespace vd {
namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

struct TCellKey {
  int64_t x, y;
  bool operator==(const TCellKey &o) const { return x == o.x && y == o.y; }
};

uint64_t Hash(const TCellKey &k) {
  uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(k.y);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}

bool Near(const TXY &a, const TXY &b, double tolerance2) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy <= tolerance2;
}

bool Finite(const TXY &p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Appends the points [first, last) to out, skipping each point near the point kept before it; the
// last point is never lost: when it is near, it takes the place of the point kept before it
// (unless that is the only point of out).
template <class TIterator>
void AppendCleaned(std::vector<TXY> &out, TIterator first, TIterator last, double tolerance2) {
  for (TIterator it = first; it != last; ++it) {
    if (out.empty() || !Near(out.back(), *it, tolerance2))
      out.push_back(*it);
    else if (std::next(it) == last && out.size() >= 2)
      out.back() = *it;
  }
}

// Whether AppendCleaned makes a drawable polyline of the points: at least two points, and not two
// that are near each other. Works without copying them.
bool Drawable(const std::vector<TXY> &points, double tolerance2) {
  if (points.size() < 2) return false;
  TXY last = points[0];
  size_t kept = 1;
  for (size_t i = 1; i < points.size() && kept < 3; ++i) {
    if (!Near(last, points[i], tolerance2)) {
      last = points[i];
      ++kept;
    } else if (i + 1 == points.size() && kept >= 2) {
      last = points[i];
    }
  }
  return kept >= 3 || (kept == 2 && !Near(points[0], last, tolerance2));
}

// The end points of the drawable pieces, grouped by grid cell, with the pieces already joined
// skipped in amortised constant time. End point e belongs to drawable piece e / 2: even e is its
// first point, odd e its last. With a tolerance the cells are at least 2.5 tolerances wide, so the
// points near a point lie in the 2 x 2 cells closest to it; without one, a cell holds equal points.
// End points that are not finite are left out: they meet nothing.
class TEndGrid {
 public:
  TEndGrid(const std::vector<TPolyline> &pieces, const std::vector<uint32_t> &drawable, double tolerance)
      : pieces_(pieces),
        drawable_(drawable),
        tolerance2_(tolerance * tolerance),
        used_(drawable.size(), false) {
    const uint32_t count = static_cast<uint32_t>(2 * drawable.size());
    double extent = 0;  // largest coordinate magnitude of an end point
    for (uint32_t e = 0; e < count; ++e) {
      const TXY p = Point(e);
      if (Finite(p)) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    }
    // Cells no finer than the coordinates' resolution, so that cell numbers stay small and exact.
    cellSize_ = tolerance > 0 ? std::max(2.5 * tolerance, extent * 0x1p-50) : 0;

    // Cells numbered in order of first appearance; then the end points sorted by cell with a
    // counting sort, which keeps them in ascending order within a cell.
    size_t slots = 16;
    while (slots < 2 * size_t{count}) slots *= 2;
    table_.assign(slots, kNone);
    cellOf_.assign(count, kNone);
    cellKeys_.reserve(count);
    cellStart_.reserve(size_t{count} + 1);
    uint32_t finiteCount = 0;
    for (uint32_t e = 0; e < count; ++e) {
      const TXY p = Point(e);
      if (!Finite(p)) continue;
      const TCellKey key = Key(p);
      size_t s = Hash(key) & (slots - 1);
      while (table_[s] != kNone && !(cellKeys_[table_[s]] == key)) s = (s + 1) & (slots - 1);
      if (table_[s] == kNone) {
        table_[s] = static_cast<uint32_t>(cellKeys_.size());
        cellKeys_.push_back(key);
        cellStart_.push_back(0);
      }
      cellOf_[e] = table_[s];
      ++cellStart_[table_[s]];
      ++finiteCount;
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellStart_.push_back(finiteCount);
    entries_.resize(finiteCount);
    for (uint32_t e = count; e-- > 0;)
      if (cellOf_[e] != kNone) entries_[--cellStart_[cellOf_[e]]] = e;
    skip_.resize(finiteCount);
    for (uint32_t i = 0; i < finiteCount; ++i) skip_[i] = i + 1;
  }

  void MarkUsed(uint32_t piece) { used_[piece] = true; }
  bool Used(uint32_t piece) const { return used_[piece]; }

  TXY Point(uint32_t e) const {
    const std::vector<TXY> &points = pieces_[drawable_[e / 2]].points;
    return e % 2 == 0 ? points.front() : points.back();
  }

  // The lowest-numbered end point of an unused piece near end point e, or kNone.
  uint32_t FindNear(uint32_t e) {
    const uint32_t own = cellOf_[e];
    if (own == kNone) return kNone;
    const TXY p = Point(e);
    uint32_t best = FirstNear(own, p);
    if (cellSize_ == 0) return best;
    const TCellKey k = cellKeys_[own];
    const int64_t dx = p.x / cellSize_ - static_cast<double>(k.x) < 0.5 ? -1 : 1;
    const int64_t dy = p.y / cellSize_ - static_cast<double>(k.y) < 0.5 ? -1 : 1;
    for (const TCellKey &n :
         {TCellKey{k.x + dx, k.y}, TCellKey{k.x, k.y + dy}, TCellKey{k.x + dx, k.y + dy}}) {
      const uint32_t c = FindCell(n);
      if (c != kNone) best = std::min(best, FirstNear(c, p));
    }
    return best;
  }

 private:
  TCellKey Key(const TXY &p) const {
    if (cellSize_ == 0) {  // the bit patterns, with -0 read as +0
      const double x = p.x == 0 ? 0.0 : p.x, y = p.y == 0 ? 0.0 : p.y;
      TCellKey k;
      std::memcpy(&k.x, &x, sizeof x);
      std::memcpy(&k.y, &y, sizeof y);
      return k;
    }
    return {static_cast<int64_t>(std::floor(p.x / cellSize_)),
            static_cast<int64_t>(std::floor(p.y / cellSize_))};
  }

  uint32_t FindCell(const TCellKey &k) const {
    for (size_t s = Hash(k) & (table_.size() - 1);; s = (s + 1) & (table_.size() - 1)) {
      if (table_[s] == kNone) return kNone;
      if (cellKeys_[table_[s]] == k) return table_[s];
    }
  }

  // The first (so lowest-numbered) end point of an unused piece in the cell near p, or kNone. In an
  // exact cell every point is p.
  uint32_t FirstNear(uint32_t cell, const TXY &p) {
    const uint32_t end = cellStart_[cell + 1];
    for (uint32_t i = NextLive(cellStart_[cell], end); i < end; i = NextLive(i + 1, end))
      if (cellSize_ == 0 || Near(Point(entries_[i]), p, tolerance2_)) return entries_[i];
    return kNone;
  }

  // First index >= i (and < end) whose piece is unused; skip pointers over used entries are
  // shortened on the way, so every entry is passed over about once.
  uint32_t NextLive(uint32_t i, uint32_t end) {
    uint32_t r = i;
    while (r < end && used_[entries_[r] / 2]) r = skip_[r];
    while (i < r) {
      const uint32_t next = skip_[i];
      skip_[i] = r;
      i = next;
    }
    return r;
  }

  const std::vector<TPolyline> &pieces_;
  const std::vector<uint32_t> &drawable_;
  const double tolerance2_;
  double cellSize_ = 0;
  std::vector<bool> used_;           // per drawable piece
  std::vector<uint32_t> table_;      // open-addressing hash: cell numbers by key
  std::vector<TCellKey> cellKeys_;   // per cell
  std::vector<uint32_t> cellStart_;  // cell c's end points are entries_[cellStart_[c] .. cellStart_[c + 1])
  std::vector<uint32_t> cellOf_;     // per end point; kNone when not finite
  std::vector<uint32_t> entries_;    // end points sorted by cell, then number
  std::vector<uint32_t> skip_;       // for a used entry: an index at or before the next unused one
};

}  // namespace

std::vector<TPolyline> JoinPolylines(const std::vector<TPolyline> &pieces, double tolerance) {
  if (!(tolerance > 0)) tolerance = 0;  // negative and NaN as well
  const double tolerance2 = tolerance * tolerance;
  std::vector<uint32_t> drawable;
  for (size_t i = 0; i < pieces.size(); ++i)
    if (Drawable(pieces[i].points, tolerance2)) drawable.push_back(static_cast<uint32_t>(i));
  TEndGrid grid(pieces, drawable, tolerance);

  // Appends the piece of end point e to line, walking away from e; the line then ends exactly on the
  // piece's other end point, e ^ 1.
  const auto append = [&](std::vector<TXY> &line, uint32_t e) {
    const std::vector<TXY> &points = pieces[drawable[e / 2]].points;
    if (e % 2 == 0)
      AppendCleaned(line, points.begin(), points.end(), tolerance2);
    else
      AppendCleaned(line, points.rbegin(), points.rend(), tolerance2);
  };

  std::vector<TPolyline> result;
  std::vector<TXY> backwards;
  for (uint32_t k = 0; k < drawable.size(); ++k) {
    if (grid.Used(k)) continue;
    grid.MarkUsed(k);
    TPolyline line;
    append(line.points, 2 * k);
    for (uint32_t e = grid.FindNear(2 * k + 1); e != kNone; e = grid.FindNear(e ^ 1)) {
      grid.MarkUsed(e / 2);
      append(line.points, e);
    }
    // Growing at the start: the points are gathered walking away from the start, then put in front.
    backwards.assign(1, line.points.front());
    for (uint32_t e = grid.FindNear(2 * k); e != kNone; e = grid.FindNear(e ^ 1)) {
      grid.MarkUsed(e / 2);
      append(backwards, e);
    }
    if (backwards.size() > 1)
      line.points.insert(line.points.begin(), backwards.rbegin(), backwards.rend() - 1);
    if (line.points.size() >= 3 && Near(line.points.front(), line.points.back(), tolerance2))
      line.points.back() = line.points.front();
    result.push_back(std::move(line));
  }
  return result;
}

TDrawing WithoutDuplicateSegments(const TDrawing &drawing, double tolerance) {
  const double cell = tolerance > 0 ? tolerance : 1e-12;
  // A segment's key: its two end points on a grid of the tolerance, the smaller point first.
  auto key = [cell](const TXY &a, const TXY &b) {
    long long ax = std::llround(a.x / cell), ay = std::llround(a.y / cell);
    long long bx = std::llround(b.x / cell), by = std::llround(b.y / cell);
    if (std::tie(bx, by) < std::tie(ax, ay)) std::swap(ax, bx), std::swap(ay, by);
    return std::array<long long, 4>{ax, ay, bx, by};
  };
  struct THash {
    size_t operator()(const std::array<long long, 4> &k) const {
      size_t h = 1469598103934665603ull;
      for (long long v : k) h = (h ^ static_cast<size_t>(v)) * 1099511628211ull;
      return h;
    }
  };
  std::unordered_set<std::array<long long, 4>, THash> seen;
  TDrawing out;
  auto cut = [&](const std::vector<TPolyline> &lines, std::vector<TPolyline> &into) {
    for (const TPolyline &l : lines) {
      for (size_t i = 1; i < l.points.size(); ++i) {
        if (seen.insert(key(l.points[i - 1], l.points[i])).second)
          into.push_back(TPolyline{{l.points[i - 1], l.points[i]}});
      }
    }
  };
  cut(drawing.visible, out.visible);
  cut(drawing.hidden, out.hidden);
  return out;
}

}  // namespace vd
