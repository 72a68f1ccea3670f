#include "hidden/BoxTree.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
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
// radix sort over 16 bits each.
void SortByCode(std::vector<uint64_t> &items, std::vector<uint64_t> &spare) {
  spare.resize(items.size());
  for (int32_t shift = 32; shift < 64; shift += 16) {
    std::vector<uint32_t> count(65537, 0);
    for (uint64_t v : items) ++count[((v >> shift) & 0xffff) + 1];
    for (size_t k = 1; k < count.size(); ++k) count[k] += count[k - 1];
    for (uint64_t v : items) spare[count[(v >> shift) & 0xffff]++] = v;
    items.swap(spare);
  }
}

}  // namespace

void TBoxTree::Build(const std::vector<TXYBox> &boxes, const std::vector<int32_t> &ids) {
  nodes_.clear();
  entryIds_.clear();
  entryBoxes_.clear();
  always_.clear();
  alwaysBoxes_.clear();
  // The faces with finite boxes, and the extent of their centres (in halved coordinates, which
  // cannot overflow).
  std::vector<int32_t> finite;
  finite.reserve(ids.size());
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int32_t id : ids) {
    const TXYBox &b = boxes[static_cast<size_t>(id)];
    if (!FiniteBox(b)) {
      always_.push_back(id);
      continue;
    }
    const double cx = b.Min.x / 2 + b.Max.x / 2, cy = b.Min.y / 2 + b.Max.y / 2;
    if (finite.empty()) minX = maxX = cx, minY = maxY = cy;
    minX = std::min(minX, cx), maxX = std::max(maxX, cx);
    minY = std::min(minY, cy), maxY = std::max(maxY, cy);
    finite.push_back(id);
  }
  std::sort(always_.begin(), always_.end());
  for (int32_t id : always_) alwaysBoxes_.push_back(boxes[static_cast<size_t>(id)]);
  if (finite.empty()) return;

  // The entries in Z order of their centres.
  const double sx = maxX > minX ? 65535 / (maxX - minX) : 0, sy = maxY > minY ? 65535 / (maxY - minY) : 0;
  std::vector<uint64_t> order(finite.size()), spare;
  for (size_t k = 0; k < finite.size(); ++k) {
    const TXYBox &b = boxes[static_cast<size_t>(finite[k])];
    const double cx = b.Min.x / 2 + b.Max.x / 2, cy = b.Min.y / 2 + b.Max.y / 2;
    const uint32_t qx = static_cast<uint32_t>(std::min(65535.0, std::max(0.0, (cx - minX) * sx)));
    const uint32_t qy = static_cast<uint32_t>(std::min(65535.0, std::max(0.0, (cy - minY) * sy)));
    order[k] = (static_cast<uint64_t>(Spread(qx) | (Spread(qy) << 1)) << 32) | k;
  }
  SortByCode(order, spare);
  entryIds_.resize(finite.size());
  entryBoxes_.resize(finite.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t from = static_cast<size_t>(order[k] & 0xffffffffu);
    entryIds_[k] = finite[from];
    entryBoxes_[k] = boxes[static_cast<size_t>(finite[from])];
  }

  // Each level: runs of kFanOut items of the level below make a node; the root comes last.
  size_t nodeCount = 0;
  for (size_t level = entryIds_.size(); level > 1 || nodeCount == 0; level = (level + kFanOut - 1) / kFanOut)
    nodeCount += (level + kFanOut - 1) / kFanOut;
  nodes_.reserve(nodeCount);
  size_t levelFirst = 0, levelCount = entryIds_.size();
  bool leaves = true;
  for (;;) {
    const size_t nextFirst = nodes_.size();
    for (size_t first = 0; first < levelCount; first += kFanOut) {
      TNode node{};
      node.Count = static_cast<int32_t>(std::min<size_t>(kFanOut, levelCount - first));
      node.Leaf = leaves;
      for (int32_t c = 0; c < kFanOut; ++c) {
        if (c < node.Count) {
          const size_t item = levelFirst + first + static_cast<size_t>(c);
          node.Child[c] = static_cast<int32_t>(item);
          if (leaves) {
            const TXYBox &b = entryBoxes_[item];
            node.MinX[c] = Down(b.Min.x), node.MinY[c] = Down(b.Min.y);
            node.MaxX[c] = Up(b.Max.x), node.MaxY[c] = Up(b.Max.y);
          } else {
            // A node's box in single precision: the outward-rounded union of its children's.
            const TNode &below = nodes_[item];
            node.MinX[c] = *std::min_element(below.MinX, below.MinX + below.Count);
            node.MinY[c] = *std::min_element(below.MinY, below.MinY + below.Count);
            node.MaxX[c] = *std::max_element(below.MaxX, below.MaxX + below.Count);
            node.MaxY[c] = *std::max_element(below.MaxY, below.MaxY + below.Count);
          }
        } else {
          node.MinX[c] = node.MinY[c] = std::numeric_limits<float>::infinity();
          node.MaxX[c] = node.MaxY[c] = -std::numeric_limits<float>::infinity();
          node.Child[c] = -1;
        }
      }
      nodes_.push_back(node);
    }
    levelFirst = nextFirst;
    levelCount = nodes_.size() - nextFirst;
    if (levelCount == 1) break;
    leaves = false;
  }
}

void TBoxTree::Query(const TXYBox &box, std::vector<int32_t> &out) const {
  out.clear();
  for (size_t k = 0; k < always_.size(); ++k)
    if (!BoxesDisjoint(box, alwaysBoxes_[k])) out.push_back(always_[k]);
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
