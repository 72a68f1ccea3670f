#include "PointTree.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vislin {
namespace {

// Points of a leaf: few enough that scanning them costs less than going down further.
constexpr uint32_t kLeafSize = 8;
// Deeper than any tree of 2^32 points with leaves of kLeafSize can be, twice over.
constexpr size_t kMaxStack = 128;

double Distance2(const TXY &a, const TXY &b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Whether (d, id) comes before (bestD, bestId): nearer, or as near and lower-numbered.
bool Before(double d, uint32_t id, double bestD, uint32_t bestId) {
  return d < bestD || (d == bestD && id < bestId);
}

}  // namespace

TPointTree::TPointTree(const std::vector<TXY> &points)
    : points_(points), order_(points.size()), leafOf_(points.size(), 0), removed_(points.size(), false) {
  for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  nodes_.reserve(4 * (points.size() / kLeafSize + 1));
  nodes_.push_back(TNode{});
  Build(0, 0, static_cast<uint32_t>(points.size()), 0);
}

// Fills in the node (already made) over order_[first .. last) and its subtree: the longer side of
// its box is split at the median point.
void TPointTree::Build(uint32_t node, uint32_t first, uint32_t last, uint32_t parent) {
  TNode n{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, first, last, 0, parent, last - first};
  for (uint32_t i = first; i < last; ++i) {
    const TXY &p = points_[order_[i]];
    n.minX = std::min(n.minX, p.x);
    n.minY = std::min(n.minY, p.y);
    n.maxX = std::max(n.maxX, p.x);
    n.maxY = std::max(n.maxY, p.y);
  }
  if (last - first <= kLeafSize) {
    for (uint32_t i = first; i < last; ++i) leafOf_[order_[i]] = node;
    nodes_[node] = n;
    return;
  }
  const bool alongX = n.maxX - n.minX >= n.maxY - n.minY;
  const uint32_t middle = first + (last - first) / 2;
  // Ties by number, so that the tree depends on the points alone.
  std::nth_element(order_.begin() + first, order_.begin() + middle, order_.begin() + last,
                   [&](uint32_t a, uint32_t b) {
                     const double ca = alongX ? points_[a].x : points_[a].y;
                     const double cb = alongX ? points_[b].x : points_[b].y;
                     return ca < cb || (ca == cb && a < b);
                   });
  n.left = static_cast<uint32_t>(nodes_.size());
  nodes_[node] = n;
  nodes_.push_back(TNode{});
  nodes_.push_back(TNode{});
  Build(n.left, first, middle, node);
  Build(n.left + 1, middle, last, node);
}

double TPointTree::BoxDistance2(const TNode &node, const TXY &q) const {
  const double dx = q.x < node.minX ? node.minX - q.x : q.x > node.maxX ? q.x - node.maxX : 0;
  const double dy = q.y < node.minY ? node.minY - q.y : q.y > node.maxY ? q.y - node.maxY : 0;
  return dx * dx + dy * dy;
}

uint32_t TPointTree::Nearest(const TXY &q) const {
  uint32_t best = kNone;
  double bestD = HUGE_VAL;
  uint32_t stack[kMaxStack];
  size_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const TNode &node = nodes_[stack[--top]];
    if (node.alive == 0 || BoxDistance2(node, q) > bestD) continue;
    if (node.left == 0) {
      for (uint32_t i = node.first; i < node.last; ++i) {
        const uint32_t id = order_[i];
        if (removed_[id]) continue;
        const double d = Distance2(points_[id], q);
        if (Before(d, id, bestD, best)) bestD = d, best = id;
      }
      continue;
    }
    // The nearer child is looked at first: it is pushed last.
    const double dl = BoxDistance2(nodes_[node.left], q), dr = BoxDistance2(nodes_[node.left + 1], q);
    if (dl <= dr) {
      stack[top++] = node.left + 1;
      stack[top++] = node.left;
    } else {
      stack[top++] = node.left;
      stack[top++] = node.left + 1;
    }
  }
  return best;
}

void TPointTree::Nearest(const TXY &q, size_t k, std::vector<uint32_t> &out) const {
  out.clear();
  if (k == 0) return;
  std::vector<std::pair<double, uint32_t>> found;  // nearest first, at most k
  found.reserve(k + 1);
  const auto worst = [&] { return found.size() < k ? HUGE_VAL : found.back().first; };
  uint32_t stack[kMaxStack];
  size_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const TNode &node = nodes_[stack[--top]];
    if (node.alive == 0 || BoxDistance2(node, q) > worst()) continue;
    if (node.left == 0) {
      for (uint32_t i = node.first; i < node.last; ++i) {
        const uint32_t id = order_[i];
        if (removed_[id]) continue;
        const double d = Distance2(points_[id], q);
        if (found.size() == k && !Before(d, id, found.back().first, found.back().second)) continue;
        auto at = found.end();
        while (at != found.begin() && Before(d, id, (at - 1)->first, (at - 1)->second)) --at;
        found.insert(at, {d, id});
        if (found.size() > k) found.pop_back();
      }
      continue;
    }
    const double dl = BoxDistance2(nodes_[node.left], q), dr = BoxDistance2(nodes_[node.left + 1], q);
    if (dl <= dr) {
      stack[top++] = node.left + 1;
      stack[top++] = node.left;
    } else {
      stack[top++] = node.left;
      stack[top++] = node.left + 1;
    }
  }
  for (const auto &f : found) out.push_back(f.second);
}

void TPointTree::Remove(uint32_t id) {
  if (removed_[id]) return;
  removed_[id] = true;
  for (uint32_t node = leafOf_[id];; node = nodes_[node].parent) {
    --nodes_[node].alive;
    if (node == 0) break;
  }
}

void TPointTree::RestoreAll() {
  std::fill(removed_.begin(), removed_.end(), false);
  for (TNode &node : nodes_) node.alive = node.last - node.first;
}

}  // namespace vislin
