#include "hidden/BoxTree.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kv {
namespace {

constexpr int32_t kFanOut = TBoxTree::kFanOut;
// Deeper than any tree of 2^31 boxes at this fan-out needs, times the children of a node.
constexpr int32_t kStackSize = 16 * kFanOut;

bool FiniteBox(const TFloatBox &b) {
  return std::isfinite(b.MinX) && std::isfinite(b.MinY) && std::isfinite(b.MaxX) && std::isfinite(b.MaxY);
}

// The nearest single-precision values at or below and at or above d (NaN stays NaN), stepping by
// the bits of the value rather than through the library's nextafter, which is not inlined.
float StepDown(float f) {
  if (f == 0) return -std::numeric_limits<float>::denorm_min();
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  bits = f > 0 ? bits - 1 : bits + 1;
  std::memcpy(&f, &bits, sizeof bits);
  return f;
}
float Down(double d) {
  const float f = static_cast<float>(d);
  if (!(static_cast<double>(f) > d)) return f;  // exact, below, or NaN
  if (f == std::numeric_limits<float>::infinity()) return std::numeric_limits<float>::max();
  return StepDown(f);
}
float Up(double d) {
  return -Down(-d);
}

}  // namespace

TFloatBox OutwardBox(const TXYBox &b) {
  return TFloatBox{Down(b.Min.x), Down(b.Min.y), Up(b.Max.x), Up(b.Max.y)};
}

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

namespace {

// The bits of v spread to the even bit positions of the result.
uint32_t Spread(uint32_t v) {
  v &= 0xffff;
  v = (v | (v << 8)) & 0x00ff00ff;
  v = (v | (v << 4)) & 0x0f0f0f0f;
  v = (v | (v << 2)) & 0x33333333;
  v = (v | (v << 1)) & 0x55555555;
  return v;
}

// Sorts the items (code, index) by code, keeping the order of equal codes: two passes of a
// radix sort over 16 bits each. Each pass clears and sums a table of 65,537 counts, which costs
// more than sorting a few thousand items outright: those are sorted as whole values, which gives
// the same order, since the indexes in the low half grow with the items' places.
void SortByCode(std::vector<uint64_t> &items, std::vector<uint64_t> &spare) {
  constexpr size_t kRadixFrom = 16384;
  if (items.size() < kRadixFrom) {
    std::sort(items.begin(), items.end());
    return;
  }
  spare.resize(items.size());
  std::vector<uint32_t> count(65537);
  for (int32_t shift = 32; shift < 64; shift += 16) {
    std::fill(count.begin(), count.end(), 0);
    for (uint64_t v : items) ++count[((v >> shift) & 0xffff) + 1];
    for (size_t k = 1; k < count.size(); ++k) count[k] += count[k - 1];
    for (uint64_t v : items) spare[count[(v >> shift) & 0xffff]++] = v;
    items.swap(spare);
  }
}

// Runs body over the ranges of [0, count): through parallel when given and the work is large
// enough to share, otherwise at once on this thread.
void InRanges(const TBoxTree::TParallelFor &parallel, size_t count,
              const std::function<void(size_t first, size_t last)> &body) {
  constexpr size_t kShared = 4096;
  if (parallel && count >= kShared)
    parallel(count, body);
  else if (count > 0)
    body(0, count);
}

}  // namespace

void TBoxTree::Build(const TBoxOf &boxOf, const std::vector<int32_t> &ids, const TParallelFor &parallel) {
  nodes_.clear();
  entryIds_.clear();
  always_.clear();
  alwaysBoxes_.clear();
  // The faces with finite boxes, and the extent of their centres (in halved coordinates, which
  // cannot overflow).
  std::vector<int32_t> finite;
  finite.reserve(ids.size());
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int32_t id : ids) {
    const TFloatBox b = boxOf(id);
    if (!FiniteBox(b)) {
      always_.push_back(id);
      continue;
    }
    const double cx = b.MinX / 2.0 + b.MaxX / 2.0, cy = b.MinY / 2.0 + b.MaxY / 2.0;
    if (finite.empty()) minX = maxX = cx, minY = maxY = cy;
    minX = std::min(minX, cx), maxX = std::max(maxX, cx);
    minY = std::min(minY, cy), maxY = std::max(maxY, cy);
    finite.push_back(id);
  }
  std::sort(always_.begin(), always_.end());
  for (int32_t id : always_) alwaysBoxes_.push_back(boxOf(id));
  if (finite.empty()) return;

  // The entries in Z order of their centres.
  const double sx = maxX > minX ? 65535 / (maxX - minX) : 0, sy = maxY > minY ? 65535 / (maxY - minY) : 0;
  std::vector<uint64_t> order(finite.size());
  InRanges(parallel, finite.size(), [&](size_t first, size_t last) {
    for (size_t k = first; k < last; ++k) {
      const TFloatBox b = boxOf(finite[k]);
      const double cx = b.MinX / 2.0 + b.MaxX / 2.0, cy = b.MinY / 2.0 + b.MaxY / 2.0;
      const uint32_t qx = static_cast<uint32_t>(std::min(65535.0, std::max(0.0, (cx - minX) * sx)));
      const uint32_t qy = static_cast<uint32_t>(std::min(65535.0, std::max(0.0, (cy - minY) * sy)));
      order[k] = (static_cast<uint64_t>(Spread(qx) | (Spread(qy) << 1)) << 32) | k;
    }
  });
  {
    std::vector<uint64_t> spare;
    SortByCode(order, spare);
  }
  entryIds_.resize(finite.size());
  InRanges(parallel, order.size(), [&](size_t first, size_t last) {
    for (size_t k = first; k < last; ++k) entryIds_[k] = finite[static_cast<size_t>(order[k] & 0xffffffffu)];
  });
  std::vector<uint64_t>().swap(order);
  std::vector<int32_t>().swap(finite);

  // Each level: runs of kFanOut items of the level below make a node, the leaves first and the
  // root last. The nodes of a level are independent of each other.
  std::vector<size_t> levelFirst{0};  // index of each level's first node; one past the last at the end
  for (size_t items = entryIds_.size(); levelFirst.size() == 1 || items > 1;
       items = (items + kFanOut - 1) / kFanOut)
    levelFirst.push_back(levelFirst.back() + (items + kFanOut - 1) / kFanOut);
  nodes_.resize(levelFirst.back());
  for (size_t level = 0; level + 1 < levelFirst.size(); ++level) {
    const bool leaves = level == 0;
    const size_t below = leaves ? 0 : levelFirst[level - 1];  // first item of the level below
    const size_t items = leaves ? entryIds_.size() : levelFirst[level] - below;
    InRanges(parallel, levelFirst[level + 1] - levelFirst[level], [&](size_t first, size_t last) {
      for (size_t n = first; n < last; ++n) {
        TNode &node = nodes_[levelFirst[level] + n];
        node.Count = static_cast<int32_t>(std::min<size_t>(kFanOut, items - n * kFanOut));
        node.Leaf = leaves;
        node.First = static_cast<int32_t>(below + n * kFanOut);
        for (int32_t c = 0; c < kFanOut; ++c) {
          if (c < node.Count) {
            const size_t item = below + n * kFanOut + static_cast<size_t>(c);
            if (leaves) {
              const TFloatBox b = boxOf(entryIds_[item]);
              node.MinX[c] = b.MinX, node.MinY[c] = b.MinY;
              node.MaxX[c] = b.MaxX, node.MaxY[c] = b.MaxY;
            } else {
              // A node's box: the union of its children's.
              const TNode &child = nodes_[item];
              node.MinX[c] = *std::min_element(child.MinX, child.MinX + child.Count);
              node.MinY[c] = *std::min_element(child.MinY, child.MinY + child.Count);
              node.MaxX[c] = *std::max_element(child.MaxX, child.MaxX + child.Count);
              node.MaxY[c] = *std::max_element(child.MaxY, child.MaxY + child.Count);
            }
          } else {
            node.MinX[c] = node.MinY[c] = std::numeric_limits<float>::infinity();
            node.MaxX[c] = node.MaxY[c] = -std::numeric_limits<float>::infinity();
          }
        }
      }
    });
  }
}

void TBoxTree::Query(const TFloatBox &box, std::vector<int32_t> &out) const {
  out.clear();
  for (size_t k = 0; k < always_.size(); ++k)
    if (!BoxesDisjoint(box, alwaysBoxes_[k])) out.push_back(always_[k]);
  if (!nodes_.empty()) {
    const float minX = box.MinX, minY = box.MinY, maxX = box.MaxX, maxY = box.MaxY;
    int32_t stack[kStackSize];
    int32_t top = 0;
    stack[top++] = static_cast<int32_t>(nodes_.size()) - 1;
    while (top > 0) {
      const TNode &node = nodes_[static_cast<size_t>(stack[--top])];
      for (uint32_t hits = Hits(node, minX, minY, maxX, maxY); hits != 0; hits &= hits - 1) {
        const int32_t child = node.First + __builtin_ctz(hits);
        if (!node.Leaf) {
          stack[top++] = child;
          assert(top <= kStackSize);
        } else {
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
