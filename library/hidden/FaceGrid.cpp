/*
 * Indexes face bounding boxes in a uniform 2D grid, so that a query returns, in ascending order
 * and once each, the faces whose boxes overlap a given box. Build must run before Query, and it
 * keeps a pointer to the box vector, which must outlive the queries. Boxes that are not finite, or
 * that span too many cells, go to a wide list that every query checks. The rest are
 * counting-sorted into per-cell slices of one flat array.
 */
#include "hidden/FaceGrid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kv {
namespace {
// A box covering more cells than this goes to the wide list, which bounds how many entries one
// face adds to the flat array.
constexpr int32_t kMaxCellsPerFace = 64;

bool FiniteBox(const TXYBox &b) {
  return std::isfinite(b.Min.x) && std::isfinite(b.Min.y) && std::isfinite(b.Max.x) && std::isfinite(b.Max.y);
}
}  // namespace

// Clamps to the grid, so points beyond the bounds fall in edge cells: with minX_ 0, cellW_ 2.5 and
// nx_ 4, x = 7 gives 2, x = 12 gives 3 and x = -1 gives 0.
int32_t TFaceGrid::CellX(double x) const {
  double c = std::floor((x - minX_) / cellW_);
  return c < 0 ? 0 : (c >= nx_ ? nx_ - 1 : static_cast<int32_t>(c));
}

int32_t TFaceGrid::CellY(double y) const {
  double c = std::floor((y - minY_) / cellH_);
  return c < 0 ? 0 : (c >= ny_ ? ny_ - 1 : static_cast<int32_t>(c));
}

void TFaceGrid::Build(const std::vector<TXYBox> &boxes, const std::vector<int32_t> &ids) {
  boxes_ = &boxes;
  wide_.clear();
  cellFaces_.clear();
  stamp_.assign(boxes.size(), 0);
  query_ = 0;
  std::vector<int32_t> gridded;
  double maxX = 0, maxY = 0;
  bool any = false;
  for (int32_t id : ids) {
    const TXYBox &b = boxes[static_cast<size_t>(id)];
    if (!FiniteBox(b)) {
      wide_.push_back(id);
      continue;
    }
    if (!any) {
      minX_ = b.Min.x, minY_ = b.Min.y, maxX = b.Max.x, maxY = b.Max.y;
      any = true;
    }
    minX_ = std::min(minX_, b.Min.x), minY_ = std::min(minY_, b.Min.y);
    maxX = std::max(maxX, b.Max.x), maxY = std::max(maxY, b.Max.y);
    gridded.push_back(id);
  }
  // About one cell per gridded face: 10 faces give ceil(3.16) = 4, a 4 by 4 grid.
  int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(gridded.size()))));
  nx_ = ny_ = std::max(1, std::min(side, 2048));
  // A zero extent (all boxes on one line) leaves a cell size of 1, so the divisions in CellX stay
  // finite.
  cellW_ = any && maxX > minX_ ? (maxX - minX_) / nx_ : 1;
  cellH_ = any && maxY > minY_ ? (maxY - minY_) / ny_ : 1;
  if (!(cellW_ > 0) || !std::isfinite(cellW_)) cellW_ = 1;
  if (!(cellH_ > 0) || !std::isfinite(cellH_)) cellH_ = 1;

  // Counting sort of (cell, face) pairs into one flat array.
  cellStart_.assign(static_cast<size_t>(nx_) * ny_ + 1, 0);
  std::vector<int32_t> keep;
  keep.reserve(gridded.size());
  for (int32_t id : gridded) {
    const TXYBox &b = boxes[static_cast<size_t>(id)];
    int32_t x0 = CellX(b.Min.x), x1 = CellX(b.Max.x), y0 = CellY(b.Min.y), y1 = CellY(b.Max.y);
    if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerFace) {
      wide_.push_back(id);
      continue;
    }
    keep.push_back(id);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) ++cellStart_[static_cast<size_t>(y) * nx_ + x + 1];
  }
  // After the prefix sum, cell c's slice runs from cellStart_[c] to cellStart_[c + 1]. fill
  // advances a copy of the starts while ids are placed.
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cellFaces_.resize(static_cast<size_t>(cellStart_.back()));
  std::vector<int32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (int32_t id : keep) {
    const TXYBox &b = boxes[static_cast<size_t>(id)];
    int32_t x0 = CellX(b.Min.x), x1 = CellX(b.Max.x), y0 = CellY(b.Min.y), y1 = CellY(b.Max.y);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x)
        cellFaces_[static_cast<size_t>(fill[static_cast<size_t>(y) * nx_ + x]++)] = id;
  }
}

void TFaceGrid::Query(const TXYBox &box, std::vector<int32_t> &out) {
  out.clear();
  // On wrap-around every stamp is cleared, so a stamp left over from an earlier query cannot match
  // the current one.
  if (++query_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    query_ = 1;
  }
  auto consider = [&](int32_t id) {
    uint32_t &s = stamp_[static_cast<size_t>(id)];
    if (s == query_) return;
    s = query_;
    if (!BoxesDisjoint(box, (*boxes_)[static_cast<size_t>(id)])) out.push_back(id);
  };
  for (int32_t id : wide_) consider(id);
  if (!cellFaces_.empty()) {
    if (FiniteBox(box)) {
      int32_t x0 = CellX(box.Min.x), x1 = CellX(box.Max.x), y0 = CellY(box.Min.y), y1 = CellY(box.Max.y);
      for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
          size_t c = static_cast<size_t>(y) * nx_ + x;
          for (int32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k)
            consider(cellFaces_[static_cast<size_t>(k)]);
        }
      }
    } else {
      // A non-finite query box maps to no cells, so every gridded face is considered.
      for (int32_t id : cellFaces_) consider(id);
    }
  }
  std::sort(out.begin(), out.end());
  for (size_t k = 1; k < out.size(); ++k) assert(out[k - 1] < out[k]);  // each face once
}

}  // namespace kv
