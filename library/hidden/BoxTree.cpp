#include "hidden/BoxTree.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kv {
namespace {

constexpr int32_t kFanOut = TBoxTree::kFanOut;
// Deeper than any tree of 2^31 boxes at this fan-out needs, times the children of a node.
constexpr int32_t kStackSize = 16 * kFanOut;

bool FiniteBox(const TXYBox &b) {
  return std::isfinite(b.Min.x) && std::isfinite(b.Min.y) && std::isfinite(b.Max.x) && std::isfinite(b.Max.y);
}

TXYBox Union(const TXYBox &a, const TXYBox &b) {
  return TXYBox{{std::min(a.Min.x, b.Min.x), std::min(a.Min.y, b.Min.y)},
                {std::max(a.Max.x, b.Max.x), std::max(a.Max.y, b.Max.y)}};
}

// The nearest single-precision values at or below and at or above d (NaN stays NaN).
float Down(double d) {
  float f = static_cast<float>(d);
  if (static_cast<double>(f) > d) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}
float Up(double d) {
  float f = static_cast<float>(d);
  if (static_cast<double>(f) < d) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

}  // namespace

uint32_t TBoxTree::Hits(const TNode &node, float minX, float minY, float maxX, float maxY) {
  static_assert(kFanOut == 8, "the sweep takes eight children in two sets of four");
  const uint32_t used = (1u << node.Count) - 1;
#ifdef __SSE2__
  // A child is missed where the query lies wholly beyond one of its sides.
  const __m128 qMinX = _mm_set1_ps(minX), qMinY = _mm_set1_ps(minY);
  const __m128 qMaxX = _mm_set1_ps(maxX), qMaxY = _mm_set1_ps(maxY);
  uint32_t missed = 0;
  for (int32_t half = 0; half < 2; ++half) {
    const int32_t c = 4 * half;
    const __m128 miss = _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(qMinX, _mm_loadu_ps(node.MaxX + c)),
                                            _mm_cmpgt_ps(_mm_loadu_ps(node.MinX + c), qMaxX)),
                                  _mm_or_ps(_mm_cmpgt_ps(qMinY, _mm_loadu_ps(node.MaxY + c)),
                                            _mm_cmpgt_ps(_mm_loadu_ps(node.MinY + c), qMaxY)));
    missed |= static_cast<uint32_t>(_mm_movemask_ps(miss)) << c;
  }
  return ~missed & used;
#else
  uint32_t hits = 0;
  for (int32_t c = 0; c < node.Count; ++c)
    if (!(minX > node.MaxX[c] || node.MinX[c] > maxX || minY > node.MaxY[c] || node.MinY[c] > maxY))
      hits |= 1u << c;
  return hits & used;
#endif
}

void TBoxTree::Group(const std::vector<TXYBox> &boxes, std::vector<int32_t> &order) {
  // Sort-tile-recursive order: vertical slices by the centres' x, each slice by y, so that every
  // run of kFanOut items lies close together. Ties go by the item, so that the tree does not
  // depend on the sort's whims.
  const size_t n = boxes.size();
  const size_t groups = (n + kFanOut - 1) / kFanOut;
  const size_t slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(groups))));
  const size_t perSlice = ((groups + slices - 1) / slices) * kFanOut;
  keys_.resize(n);
  for (size_t k = 0; k < n; ++k) keys_[k] = {boxes[k].Min.x + boxes[k].Max.x, static_cast<int32_t>(k)};
  std::sort(keys_.begin(), keys_.end());
  order.resize(n);
  for (size_t s = 0; s < n; s += perSlice) {
    const size_t end = std::min(n, s + perSlice);
    for (size_t k = s; k < end; ++k) {
      const int32_t item = keys_[k].second;
      const TXYBox &b = boxes[static_cast<size_t>(item)];
      keys_[k].first = b.Min.y + b.Max.y;
    }
    std::sort(keys_.begin() + static_cast<std::ptrdiff_t>(s),
              keys_.begin() + static_cast<std::ptrdiff_t>(end));
  }
  for (size_t k = 0; k < n; ++k) order[k] = keys_[k].second;
}

void TBoxTree::Build(const std::vector<TXYBox> &boxes, const std::vector<int32_t> &ids) {
  boxes_ = &boxes;
  nodes_.clear();
  entryIds_.clear();
  entryBoxes_.clear();
  always_.clear();
  std::vector<int32_t> finite;
  for (int32_t id : ids) {
    if (FiniteBox(boxes[static_cast<size_t>(id)]))
      finite.push_back(id);
    else
      always_.push_back(id);
  }
  std::sort(always_.begin(), always_.end());
  if (finite.empty()) return;

  // The entries in tile order; the level below the leaves.
  std::vector<TXYBox> level(finite.size());
  for (size_t k = 0; k < finite.size(); ++k) level[k] = boxes[static_cast<size_t>(finite[k])];
  std::vector<int32_t> order;
  Group(level, order);
  entryIds_.resize(finite.size());
  entryBoxes_.resize(finite.size());
  for (size_t k = 0; k < order.size(); ++k) {
    entryIds_[k] = finite[static_cast<size_t>(order[k])];
    entryBoxes_[k] = level[static_cast<size_t>(order[k])];
  }
  // Each level: runs of kFanOut items of the level below (in their grouping order) make a node.
  std::vector<int32_t> items(entryIds_.size());
  for (size_t k = 0; k < items.size(); ++k) items[k] = static_cast<int32_t>(k);
  level = entryBoxes_;
  bool leaves = true;
  std::vector<TXYBox> above;
  std::vector<int32_t> aboveItems;
  for (;;) {
    above.clear();
    aboveItems.clear();
    for (size_t first = 0; first < items.size(); first += kFanOut) {
      TNode node{};
      node.Count = static_cast<int32_t>(std::min<size_t>(kFanOut, items.size() - first));
      node.Leaf = leaves;
      TXYBox box = level[first];
      for (int32_t c = 0; c < kFanOut; ++c) {
        if (c < node.Count) {
          const TXYBox &b = level[first + static_cast<size_t>(c)];
          box = Union(box, b);
          node.MinX[c] = Down(b.Min.x), node.MinY[c] = Down(b.Min.y);
          node.MaxX[c] = Up(b.Max.x), node.MaxY[c] = Up(b.Max.y);
          node.Child[c] = items[first + static_cast<size_t>(c)];
        } else {
          node.MinX[c] = node.MinY[c] = std::numeric_limits<float>::infinity();
          node.MaxX[c] = node.MaxY[c] = -std::numeric_limits<float>::infinity();
          node.Child[c] = -1;
        }
      }
      above.push_back(box);
      aboveItems.push_back(static_cast<int32_t>(nodes_.size()));
      nodes_.push_back(node);
    }
    if (above.size() == 1) break;
    // The new level, grouped for the level above it.
    Group(above, order);
    level.resize(above.size());
    items.resize(above.size());
    for (size_t k = 0; k < order.size(); ++k) {
      level[k] = above[static_cast<size_t>(order[k])];
      items[k] = aboveItems[static_cast<size_t>(order[k])];
    }
    leaves = false;
  }
  keys_.clear();
  keys_.shrink_to_fit();
}

void TBoxTree::Query(const TXYBox &box, std::vector<int32_t> &out) const {
  out.clear();
  for (int32_t id : always_)
    if (!BoxesDisjoint(box, (*boxes_)[static_cast<size_t>(id)])) out.push_back(id);
  if (!nodes_.empty()) {
    // The query box rounded outwards: a child it misses in single precision it misses exactly.
    const float minX = Down(box.Min.x), minY = Down(box.Min.y), maxX = Up(box.Max.x), maxY = Up(box.Max.y);
    int32_t stack[kStackSize];
    int32_t top = 0;
    stack[top++] = static_cast<int32_t>(nodes_.size()) - 1;
    while (top > 0) {
      const TNode &node = nodes_[static_cast<size_t>(stack[--top])];
      for (uint32_t hits = Hits(node, minX, minY, maxX, maxY); hits != 0; hits &= hits - 1) {
        const int32_t child = node.Child[__builtin_ctz(hits)];
        if (!node.Leaf) {
          stack[top++] = child;
          assert(top <= kStackSize);
        } else if (!BoxesDisjoint(box, entryBoxes_[static_cast<size_t>(child)])) {
          out.push_back(entryIds_[static_cast<size_t>(child)]);
        }
      }
    }
  }
  // Usually a handful: sorted in place by insertion, larger sets by the library's sort.
  if (out.size() <= 32) {
    for (size_t k = 1; k < out.size(); ++k) {
      const int32_t v = out[k];
      size_t j = k;
      for (; j > 0 && out[j - 1] > v; --j) out[j] = out[j - 1];
      out[j] = v;
    }
  } else {
    std::sort(out.begin(), out.end());
  }
}

}  // namespace kv
