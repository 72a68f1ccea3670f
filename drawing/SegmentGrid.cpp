#include "SegmentGrid.h"

#include <algorithm>
#include <cmath>

#include "geometry/VectorMath.h"

namespace vislin {
namespace {

// Enough levels for segments from the finest cell (at least 2^-40 of the drawing's extent) to the
// whole drawing.
constexpr uint32_t kMaxLevels = 16;

}  // namespace

TSegmentGrid::TSegmentGrid(const TPolylines &lines, const std::vector<uint32_t> &strokes, double tolerance,
                           TStopCheck *stop)
    : lines_(lines), strokes_(strokes), tolerance_(tolerance) {
  double extent = 0;
  std::vector<double> lengths;
  for (const uint32_t s : strokes) {
    const TPointSpan p = lines[s].points;
    for (size_t i = 0; i < p.size(); ++i) {
      extent = std::max({extent, std::fabs(p[i].x), std::fabs(p[i].y)});
      if (i > 0) lengths.push_back(vec::Distance(p[i - 1], p[i]));
    }
  }
  start_.push_back(0);
  if (lengths.empty()) return;
  // The median length is that of the ordinary segments however long a few others are.
  const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
  std::nth_element(lengths.begin(), middle, lengths.end());
  // The finest cells a few segments long, not finer than the coordinates resolve, nor than the
  // tolerance.
  widths_.push_back(std::max({2 * *middle, extent * 0x1p-40, 8 * tolerance, 1e-300}));
  while (widths_.size() < kMaxLevels) widths_.push_back(widths_.back() * kLevelRatio);
  margin_ = extent * 0x1p-42;
  std::vector<bool> used(kMaxLevels, false);
  std::vector<uint32_t> cellOf;  // the cell of each entry, in the order made
  // The entries made since the work was last counted: counted a stroke at a time, and within a
  // long stroke every kCountEvery entries.
  size_t counted = 0;
  constexpr size_t kCountEvery = 4096;
  for (uint32_t k = 0; k < strokes.size() && !(stop && stop->Stopped()); ++k) {
    const TPointSpan p = lines[strokes[k]].points;
    for (uint32_t i = 0; i + 1 < p.size(); ++i) {
      if (stop && refs_.size() - counted >= kCountEvery) {
        if (stop->Add(refs_.size() - counted)) break;
        counted = refs_.size();
      }
      const TXY &a = p[i], &b = p[i + 1];
      // The level at which the segment's box is at most kLevelRatio cells long.
      const double longer = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
      uint32_t level = 0;
      while (level + 1 < kMaxLevels && longer > kLevelRatio * widths_[level]) ++level;
      used[level] = true;
      const double width = widths_[level];
      const TBox box{Cell(std::min(a.x, b.x) - tolerance, width), Cell(std::max(a.x, b.x) + tolerance, width),
                     Cell(std::min(a.y, b.y) - tolerance, width),
                     Cell(std::max(a.y, b.y) + tolerance, width)};
      const auto enter = [&](int64_t x, int64_t y) {
        cellOf.push_back(CellId(x, y, level));
        refs_.push_back({k, i});
      };
      if (box.x1 - box.x0 <= 1 || box.y1 - box.y0 <= 1) {
        // Within two columns or two rows: every cell of its box, about as many as it passes
        // through.
        for (int64_t x = box.x0; x <= box.x1; ++x)
          for (int64_t y = box.y0; y <= box.y1; ++y) enter(x, y);
      } else {
        Walk(a, b, width, box, enter);
      }
    }
    if (stop) stop->Add(1 + refs_.size() - counted);
    counted = refs_.size();
  }
  for (uint32_t level = 0; level < kMaxLevels; ++level)
    if (used[level]) used_.push_back(level);
  // The entries grouped by cell (a counting sort), each cell's in the order made: by stroke and
  // segment.
  start_.assign(keys_.size() + 1, 0);
  for (const uint32_t c : cellOf) ++start_[c + 1];
  for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
  std::vector<TRef> grouped(refs_.size());
  std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
  for (size_t e = 0; e < refs_.size(); ++e) grouped[next[cellOf[e]]++] = refs_[e];
  refs_ = std::move(grouped);
}

uint32_t TSegmentGrid::CellId(int64_t x, int64_t y, uint32_t level) {
  if (2 * (keys_.size() + 1) > table_.size()) {
    // Twice the room, the cells entered again.
    table_.assign(std::max<size_t>(64, 2 * table_.size()), kNoCell);
    for (uint32_t c = 0; c < keys_.size(); ++c) table_[Slot(keys_[c].x, keys_[c].y, keys_[c].level)] = c;
  }
  const size_t s = Slot(x, y, level);
  if (table_[s] == kNoCell) {
    table_[s] = static_cast<uint32_t>(keys_.size());
    keys_.push_back({x, y, level});
  }
  return table_[s];
}

}  // namespace vislin
