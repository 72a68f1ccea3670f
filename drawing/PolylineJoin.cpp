#include "PolylineJoin.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "geometry/VectorMath.h"

namespace vislin {
namespace {

using vec::Finite;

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

// Appends the points of the piece (reversed: from its last point on) to out, and their 3D points
// to out3d when it is given, skipping each point near the point kept before it; the last point is
// never lost: when it is near, it takes the place of the point kept before it (unless that is the
// only point of out).
void AppendCleaned(std::vector<TXY> &out, std::vector<TXyz> *out3d, const TPolyline &piece, bool reversed,
                   double tolerance2) {
  const size_t n = piece.points.size();
  for (size_t j = 0; j < n; ++j) {
    const size_t i = reversed ? n - 1 - j : j;
    const TXY &p = piece.points[i];
    if (out.empty() || !Near(out.back(), p, tolerance2)) {
      out.push_back(p);
      if (out3d) out3d->push_back(piece.points3d[i]);
    } else if (j + 1 == n && out.size() >= 2) {
      out.back() = p;
      if (out3d) out3d->back() = piece.points3d[i];
    }
  }
}

// Whether AppendCleaned makes a drawable polyline of the points: at least two points, and not two
// that are near each other. Works without copying them.
bool Drawable(const TPointSpan &points, double tolerance2) {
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
// first point, odd e its last. With a tolerance the cells are eight tolerances wide (or wider), so
// that the points near a point mostly lie in its own cell: a neighbouring cell is searched only
// when the point lies within the tolerance of the border between them. Without a tolerance, a cell
// holds equal points. End points that are not finite are left out: they meet nothing.
class TEndGrid {
 public:
  TEndGrid(const TPolylines &pieces, const std::vector<uint32_t> &drawable, double tolerance)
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
    cellSize_ = tolerance > 0 ? std::max(8 * tolerance, extent * 0x1p-50) : 0;
    reach_ = cellSize_ > 0 ? tolerance / cellSize_ : 0;

    // Cells numbered in order of first appearance; then the end points sorted by cell with a
    // counting sort, which keeps them in ascending order within a cell.
    // The table starts at room for a cell per four end points (pieces mostly meet in pairs or
    // more) and doubles when half full: a small table stays in the cache.
    size_t slots = 16;
    while (slots < size_t{count} / 2) slots *= 2;
    table_.assign(slots, kNone);
    cellOf_.assign(count, kNone);
    cellKeys_.reserve(count);
    cellStart_.reserve(size_t{count} + 1);
    uint32_t finiteCount = 0;
    // Pieces that follow each other mostly meet: the cells of the last few end points are tried
    // first.
    constexpr size_t kRecent = 8;
    TCellKey recentKey[kRecent] = {};
    uint32_t recentCell[kRecent] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    size_t nextRecent = 0;
    for (uint32_t e = 0; e < count; ++e) {
      const TXY p = Point(e);
      if (!Finite(p)) continue;
      const TCellKey key = Key(p);
      uint32_t cell = kNone;
      for (size_t r = 0; r < kRecent && cell == kNone; ++r)
        if (recentCell[r] != kNone && recentKey[r] == key) cell = recentCell[r];
      if (cell == kNone) {
        if (2 * (cellKeys_.size() + 1) > table_.size()) GrowTable();
        const size_t mask = table_.size() - 1;
        size_t s = Hash(key) & mask;
        while (table_[s] != kNone && !(cellKeys_[table_[s]] == key)) s = (s + 1) & mask;
        if (table_[s] == kNone) {
          table_[s] = static_cast<uint32_t>(cellKeys_.size());
          cellKeys_.push_back(key);
          cellStart_.push_back(0);
        }
        cell = table_[s];
        recentKey[nextRecent] = key;
        recentCell[nextRecent] = cell;
        nextRecent = (nextRecent + 1) % kRecent;
      }
      cellOf_[e] = cell;
      ++cellStart_[cell];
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
    const TPointSpan points = pieces_[drawable_[e / 2]].points;
    return e % 2 == 0 ? points.front() : points.back();
  }

  // The lowest-numbered end point of an unused piece near end point e, or kNone.
  uint32_t FindNear(uint32_t e) {
    const uint32_t own = cellOf_[e];
    if (own == kNone) return kNone;
    const TXY p = Point(e);
    uint32_t best = FirstNear(own, p);
    if (cellSize_ == 0) return best;
    // Where p lies in its cell, as fractions of the cell; the reach is the tolerance as such a
    // fraction, widened by the rounding of the division (four ulps of the cell number).
    const TCellKey k = cellKeys_[own];
    const double cx = p.x / cellSize_, cy = p.y / cellSize_;
    const double fx = cx - static_cast<double>(k.x), fy = cy - static_cast<double>(k.y);
    const double reachX = reach_ + 4 * DBL_EPSILON * std::fabs(cx) + 1e-12;
    const double reachY = reach_ + 4 * DBL_EPSILON * std::fabs(cy) + 1e-12;
    const int64_t x0 = fx < reachX ? -1 : 0, x1 = fx > 1 - reachX ? 1 : 0;
    const int64_t y0 = fy < reachY ? -1 : 0, y1 = fy > 1 - reachY ? 1 : 0;
    for (int64_t dx = x0; dx <= x1; ++dx) {
      for (int64_t dy = y0; dy <= y1; ++dy) {
        if (dx == 0 && dy == 0) continue;
        const uint32_t c = FindCell(TCellKey{k.x + dx, k.y + dy});
        if (c != kNone) best = std::min(best, FirstNear(c, p));
      }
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

  // The table twice as large, with every cell so far.
  void GrowTable() {
    table_.assign(table_.size() * 2, kNone);
    const size_t mask = table_.size() - 1;
    for (size_t c = 0; c < cellKeys_.size(); ++c) {
      size_t s = Hash(cellKeys_[c]) & mask;
      while (table_[s] != kNone) s = (s + 1) & mask;
      table_[s] = static_cast<uint32_t>(c);
    }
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

  const TPolylines &pieces_;
  const std::vector<uint32_t> &drawable_;
  const double tolerance2_;
  double cellSize_ = 0;
  double reach_ = 0;                 // the tolerance as a fraction of a cell
  std::vector<bool> used_;           // per drawable piece
  std::vector<uint32_t> table_;      // open-addressing hash: cell numbers by key
  std::vector<TCellKey> cellKeys_;   // per cell
  std::vector<uint32_t> cellStart_;  // cell c's end points are entries_[cellStart_[c] .. cellStart_[c + 1])
  std::vector<uint32_t> cellOf_;     // per end point; kNone when not finite
  std::vector<uint32_t> entries_;    // end points sorted by cell, then number
  std::vector<uint32_t> skip_;       // for a used entry: an index at or before the next unused one
};

}  // namespace

namespace {

// JoinPolylines for pieces that are all of one kind. starts, when given, receives the index of the
// piece each polyline starts with.
TPolylines JoinSameKind(const TPolylines &pieces, double tolerance, std::vector<uint32_t> *starts) {
  const double tolerance2 = tolerance * tolerance;
  const bool with3d = pieces.Has3d();
  std::vector<uint32_t> drawable;
  for (size_t i = 0; i < pieces.size(); ++i)
    if (Drawable(pieces[i].points, tolerance2)) drawable.push_back(static_cast<uint32_t>(i));
  TEndGrid grid(pieces, drawable, tolerance);

  std::vector<TXY> line, backwards;
  std::vector<TXyz> line3d, backwards3d;
  // Appends the piece of end point e to a line, walking away from e; the line then ends exactly on
  // the piece's other end point, e ^ 1.
  const auto append = [&](std::vector<TXY> &to, std::vector<TXyz> &to3d, uint32_t e) {
    AppendCleaned(to, with3d ? &to3d : nullptr, pieces[drawable[e / 2]], e % 2 != 0, tolerance2);
  };

  TPolylines result;
  result.Reserve(drawable.size() / 4 + 1, drawable.size() + drawable.size() / 4 + 1, with3d);
  for (uint32_t k = 0; k < drawable.size(); ++k) {
    if (grid.Used(k)) continue;
    grid.MarkUsed(k);
    line.clear();
    line3d.clear();
    append(line, line3d, 2 * k);
    for (uint32_t e = grid.FindNear(2 * k + 1); e != kNone; e = grid.FindNear(e ^ 1)) {
      grid.MarkUsed(e / 2);
      append(line, line3d, e);
    }
    // Growing at the start: the points are gathered walking away from the start, then put in front.
    backwards.assign(1, line.front());
    if (with3d) backwards3d.assign(1, line3d.front());
    for (uint32_t e = grid.FindNear(2 * k); e != kNone; e = grid.FindNear(e ^ 1)) {
      grid.MarkUsed(e / 2);
      append(backwards, backwards3d, e);
    }
    const TXY first = backwards.back();
    if (line.size() + backwards.size() - 1 >= 3 && Near(first, line.back(), tolerance2)) {
      line.back() = first;
      if (with3d) line3d.back() = backwards3d.back();
    }
    if (with3d) {
      for (size_t i = backwards.size() - 1; i > 0; --i) result.Push(backwards[i], backwards3d[i]);
      for (size_t i = 0; i < line.size(); ++i) result.Push(line[i], line3d[i]);
    } else {
      for (size_t i = backwards.size() - 1; i > 0; --i) result.Push(backwards[i]);
      for (const TXY &p : line) result.Push(p);
    }
    result.Close(pieces[drawable[k]].kind);
    if (starts) starts->push_back(drawable[k]);
  }
  return result;
}

}  // namespace

TPolylines JoinPolylines(const TPolylines &pieces, double tolerance) {
  if (!(tolerance > 0)) tolerance = 0;  // negative and NaN as well
  bool oneKind = true;
  for (size_t i = 1; i < pieces.size() && oneKind; ++i) oneKind = pieces[i].kind == pieces[0].kind;
  if (oneKind) return JoinSameKind(pieces, tolerance, nullptr);
  // Pieces of each kind are joined among themselves; the polylines of all kinds then follow one
  // another in the order of the pieces they start with, as they would for a single kind.
  constexpr size_t kKinds = static_cast<size_t>(TStrokeKind::kLine) + 1;
  TPolylines byKind[kKinds];
  std::vector<uint32_t> original[kKinds];  // per kind: the index in pieces of each of its pieces
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TPolyline p = pieces[i];
    const auto k = static_cast<size_t>(p.kind);
    byKind[k].Add(p.points.data(), p.points.size(), p.kind, p.points3d.empty() ? nullptr : p.points3d.data());
    original[k].push_back(static_cast<uint32_t>(i));
  }
  TPolylines joined[kKinds];
  std::vector<uint32_t> starts[kKinds];
  for (size_t k = 0; k < kKinds; ++k) {
    joined[k] = JoinSameKind(byKind[k], tolerance, &starts[k]);
    byKind[k] = TPolylines();
  }
  TPolylines result;
  size_t next[kKinds] = {};
  for (;;) {
    size_t best = kKinds;
    for (size_t k = 0; k < kKinds; ++k) {
      if (next[k] < joined[k].size() &&
          (best == kKinds || original[k][starts[k][next[k]]] < original[best][starts[best][next[best]]]))
        best = k;
    }
    if (best == kKinds) break;
    const TPolyline l = joined[best][next[best]++];
    result.Add(l.points.data(), l.points.size(), l.kind, l.points3d.empty() ? nullptr : l.points3d.data());
  }
  return result;
}

TSegmentSet::TSegmentSet(double tolerance, size_t expected) : cell_(tolerance > 0 ? tolerance : 1e-12) {
  size_t size = 1024;
  while (size < 2 * expected) size *= 2;
  slots_.assign(size, TSlot{0, 0});
  ends_.reserve(2 * expected);
}

std::vector<TXY> TSegmentSet::TakeEnds() {
  std::vector<TXY> ends = std::move(ends_);
  ends_.clear();
  std::vector<TSlot>(1024, TSlot{0, 0}).swap(slots_);
  return ends;
}

namespace {

// std::llround(v), without a call for the usual values: the integer part by truncation, then the
// exact fraction (v - trunc(v) is exact) rounded half away from zero.
long long RoundToInteger(double v) {
  if (std::fabs(v) < 0x1p52) {
    const auto t = static_cast<long long>(v);
    const double fraction = v - static_cast<double>(t);
    return fraction >= 0.5 ? t + 1 : fraction <= -0.5 ? t - 1 : t;
  }
  return std::llround(v);
}

uint64_t HashKey(const std::array<long long, 4> &k) {
  uint64_t h = 1469598103934665603ull;
  for (long long v : k) h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

}  // namespace

// The segment's two end points on a grid of the tolerance, the smaller point first.
TSegmentSet::TKey TSegmentSet::Key(const TXY &a, const TXY &b) const {
  long long ax = RoundToInteger(a.x / cell_), ay = RoundToInteger(a.y / cell_);
  long long bx = RoundToInteger(b.x / cell_), by = RoundToInteger(b.y / cell_);
  if (std::tie(bx, by) < std::tie(ax, ay)) std::swap(ax, bx), std::swap(ay, by);
  return TKey{ax, ay, bx, by};
}

void TSegmentSet::Grow(size_t size) {
  slots_.assign(size, TSlot{0, 0});
  const size_t mask = size - 1;
  for (size_t i = 0; i < ends_.size() / 2; ++i) {
    const uint64_t h = HashKey(Key(ends_[2 * i], ends_[2 * i + 1]));
    size_t s = h & mask;
    while (slots_[s].index != 0) s = (s + 1) & mask;
    slots_[s] = TSlot{static_cast<uint32_t>(i + 1), static_cast<uint32_t>(h >> 32)};
  }
}

void TSegmentSet::InsertAll(const TXY *ends, size_t count, bool *added) {
  constexpr size_t kBatch = 64;
  TKey keys[kBatch];
  uint64_t hashes[kBatch];
  for (size_t first = 0; first < count; first += kBatch) {
    const size_t n = std::min(kBatch, count - first);
    if (size() + n >= UINT32_MAX - 1) throw std::length_error("more than 2^32 segments in a drawing");
    size_t tableSize = slots_.size();
    while (2 * (size() + n) > tableSize) tableSize *= 2;
    if (tableSize != slots_.size()) Grow(tableSize);
    const size_t mask = slots_.size() - 1;
    // First every key and the slot it starts at, fetched ahead, so that the lookups below find
    // the table in the cache.
    for (size_t i = 0; i < n; ++i) {
      keys[i] = Key(ends[2 * (first + i)], ends[2 * (first + i) + 1]);
      hashes[i] = HashKey(keys[i]);
      __builtin_prefetch(&slots_[hashes[i] & mask]);
    }
    for (size_t i = 0; i < n; ++i) {
      const auto tag = static_cast<uint32_t>(hashes[i] >> 32);
      size_t s = hashes[i] & mask;
      bool found = false;
      for (; slots_[s].index != 0; s = (s + 1) & mask) {
        if (slots_[s].tag != tag) continue;
        const size_t held = slots_[s].index - 1;
        if (Key(ends_[2 * held], ends_[2 * held + 1]) == keys[i]) {
          found = true;
          break;
        }
      }
      if (!found) {
        ends_.push_back(ends[2 * (first + i)]);
        ends_.push_back(ends[2 * (first + i) + 1]);
        slots_[s] = TSlot{static_cast<uint32_t>(size()), tag};
      }
      added[first + i] = !found;
    }
  }
}

bool TSegmentSet::Insert(const TXY &a, const TXY &b) {
  const TXY ends[2] = {a, b};
  bool added = false;
  InsertAll(ends, 1, &added);
  return added;
}

TDrawing WithoutDuplicateSegments(const TDrawing &drawing, double tolerance) {
  TSegmentSet seen(tolerance);
  TDrawing out;
  auto cut = [&](const TPolylines &lines, TPolylines &into) {
    for (const TPolyline &l : lines) {
      for (size_t i = 1; i < l.points.size(); ++i) {
        if (seen.Insert(l.points[i - 1], l.points[i]))
          into.Add(&l.points[i - 1], 2, l.kind, l.points3d.empty() ? nullptr : &l.points3d[i - 1]);
      }
    }
  };
  cut(drawing.visible, out.visible);
  cut(drawing.hidden, out.hidden);
  return out;
}

}  // namespace vislin
