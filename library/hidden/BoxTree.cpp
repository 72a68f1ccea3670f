#include "hidden/BoxTree.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kv {
namespace {

constexpr int32_t kFanOut = 8;
// Deeper than any tree of 2^31 boxes at this fan-out needs, times the children of a node.
constexpr int32_t kStackSize = 16 * kFanOut;

bool FiniteBox(const TXYBox &b) {
  return std::isfinite(b.Min.x) && std::isfinite(b.Min.y) && std::isfinite(b.Max.x) && std::isfinite(b.Max.y);
}

TXYBox Union(const TXYBox &a, const TXYBox &b) {
  return TXYBox{{std::min(a.Min.x, b.Min.x), std::min(a.Min.y, b.Min.y)},
                {std::max(a.Max.x, b.Max.x), std::max(a.Max.y, b.Max.y)}};
}

// Orders the items (indexes into boxes) sort-tile-recursively: vertical slices by the centres' x,
// each slice by y, so that every run of kFanOut items lies close together.
void TileOrder(const std::vector<TXYBox> &boxes, std::vector<int32_t> &items) {
  const size_t n = items.size();
  const size_t groups = (n + kFanOut - 1) / kFanOut;
  const size_t slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(groups))));
  const size_t perSlice = ((groups + slices - 1) / slices) * kFanOut;
  auto cx = [&](int32_t k) {
    return boxes[static_cast<size_t>(k)].Min.x + boxes[static_cast<size_t>(k)].Max.x;
  };
  auto cy = [&](int32_t k) {
    return boxes[static_cast<size_t>(k)].Min.y + boxes[static_cast<size_t>(k)].Max.y;
  };
  // Ties are broken by the item, so that the tree does not depend on the sort's whims.
  std::sort(items.begin(), items.end(), [&](int32_t a, int32_t b) {
    const double xa = cx(a), xb = cx(b);
    return xa < xb || (xa == xb && a < b);
  });
  for (size_t s = 0; s < n; s += perSlice) {
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(s);
    const auto last = items.begin() + static_cast<std::ptrdiff_t>(std::min(n, s + perSlice));
    std::sort(first, last, [&](int32_t a, int32_t b) {
      const double ya = cy(a), yb = cy(b);
      return ya < yb || (ya == yb && a < b);
    });
  }
}

}  // namespace

void TBoxTree::Build(const std::vector<TXYBox> &boxes, const std::vector<int32_t> &ids) {
  boxes_ = &boxes;
  nodes_.clear();
  entryIds_.clear();
  entryBoxes_.clear();
  always_.clear();
  for (int32_t id : ids) {
    if (FiniteBox(boxes[static_cast<size_t>(id)]))
      entryIds_.push_back(id);
    else
      always_.push_back(id);
  }
  std::sort(always_.begin(), always_.end());
  if (entryIds_.empty()) {
    leafCount_ = 0;
    return;
  }
  // The leaves: runs of the tiled entries.
  TileOrder(boxes, entryIds_);
  entryBoxes_.resize(entryIds_.size());
  for (size_t k = 0; k < entryIds_.size(); ++k) entryBoxes_[k] = boxes[static_cast<size_t>(entryIds_[k])];
  const int32_t entries = static_cast<int32_t>(entryIds_.size());
  for (int32_t first = 0; first < entries; first += kFanOut) {
    const int32_t count = std::min(kFanOut, entries - first);
    TXYBox box = entryBoxes_[static_cast<size_t>(first)];
    for (int32_t k = 1; k < count; ++k) box = Union(box, entryBoxes_[static_cast<size_t>(first + k)]);
    nodes_.push_back(TNode{box, first, count});
  }
  leafCount_ = static_cast<int32_t>(nodes_.size());
  // Each level above: the nodes below tiled again, then runs of them. The nodes of a level are
  // reordered before the level above is made, so that every node's children stay contiguous.
  int32_t levelStart = 0;
  std::vector<TXYBox> levelBoxes;
  std::vector<int32_t> order;
  std::vector<TNode> reordered;
  while (static_cast<int32_t>(nodes_.size()) - levelStart > 1) {
    const int32_t levelCount = static_cast<int32_t>(nodes_.size()) - levelStart;
    levelBoxes.resize(static_cast<size_t>(levelCount));
    order.resize(static_cast<size_t>(levelCount));
    for (int32_t k = 0; k < levelCount; ++k) {
      levelBoxes[static_cast<size_t>(k)] = nodes_[static_cast<size_t>(levelStart + k)].Box;
      order[static_cast<size_t>(k)] = k;
    }
    TileOrder(levelBoxes, order);
    reordered.resize(static_cast<size_t>(levelCount));
    for (int32_t k = 0; k < levelCount; ++k)
      reordered[static_cast<size_t>(k)] =
          nodes_[static_cast<size_t>(levelStart + order[static_cast<size_t>(k)])];
    // Moved leaves keep their own ranges of entries.
    std::copy(reordered.begin(), reordered.end(), nodes_.begin() + levelStart);
    const int32_t nextStart = static_cast<int32_t>(nodes_.size());
    for (int32_t first = 0; first < levelCount; first += kFanOut) {
      const int32_t count = std::min(kFanOut, levelCount - first);
      TXYBox box = nodes_[static_cast<size_t>(levelStart + first)].Box;
      for (int32_t k = 1; k < count; ++k)
        box = Union(box, nodes_[static_cast<size_t>(levelStart + first + k)].Box);
      nodes_.push_back(TNode{box, levelStart + first, count});
    }
    levelStart = nextStart;
  }
}

void TBoxTree::Query(const TXYBox &box, std::vector<int32_t> &out) const {
  out.clear();
  for (int32_t id : always_)
    if (!BoxesDisjoint(box, (*boxes_)[static_cast<size_t>(id)])) out.push_back(id);
  if (!nodes_.empty()) {
    int32_t stack[kStackSize];
    int32_t top = 0;
    stack[top++] = static_cast<int32_t>(nodes_.size()) - 1;
    while (top > 0) {
      const TNode &node = nodes_[static_cast<size_t>(stack[--top])];
      if (BoxesDisjoint(box, node.Box)) continue;
      const int32_t end = node.First + node.Count;
      if (&node - nodes_.data() < leafCount_) {
        for (int32_t k = node.First; k < end; ++k)
          if (!BoxesDisjoint(box, entryBoxes_[static_cast<size_t>(k)]))
            out.push_back(entryIds_[static_cast<size_t>(k)]);
      } else {
        for (int32_t k = node.First; k < end; ++k) stack[top++] = k;
        assert(top <= kStackSize);
      }
    }
  }
  std::sort(out.begin(), out.end());
}

}  // namespace kv
