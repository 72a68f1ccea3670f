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

template <class TPoint>
double Distance2(const TPoint &a, const TXY &b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Whether (d, id) comes before (bestD, bestId): nearer, or as near and lower-numbered.
bool Before(double d, uint32_t id, double bestD, uint32_t bestId) {
  return d < bestD || (d == bestD && id < bestId);
}

}  // namespace

TPointTree::TPointTree(const std::vector<TXY> &points)
    : items_(points.size()), leafOf_(points.size(), 0), removed_(points.size(), false) {
  for (uint32_t i = 0; i < items_.size(); ++i) items_[i] = {points[i].x, points[i].y, i};
  nodes_.reserve(4 * (points.size() / kLeafSize + 1));
  nodes_.push_back(TNode{});
  Build(0, 0, static_cast<uint32_t>(points.size()), 0);
}

// Fills in the node (already made) over items_[first .. last) and its subtree: the longer side of
// its box is split at the median point.
void TPointTree::Build(uint32_t node, uint32_t first, uint32_t last, uint32_t parent) {
  TNode n{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, first, last, 0, parent, last - first};
  for (uint32_t i = first; i < last; ++i) {
    const TItem &p = items_[i];
    n.minX = std::min(n.minX, p.x);
    n.minY = std::min(n.minY, p.y);
    n.maxX = std::max(n.maxX, p.x);
    n.maxY = std::max(n.maxY, p.y);
  }
  if (last - first <= kLeafSize) {
    for (uint32_t i = first; i < last; ++i) leafOf_[items_[i].id] = node;
    nodes_[node] = n;
    return;
  }
  const bool alongX = n.maxX - n.minX >= n.maxY - n.minY;
  const uint32_t middle = first + (last - first) / 2;
  // Ties by number, so that the tree depends on the points alone.
  std::nth_element(items_.begin() + first, items_.begin() + middle, items_.begin() + last,
                   [alongX](const TItem &a, const TItem &b) {
                     const double ca = alongX ? a.x : a.y, cb = alongX ? b.x : b.y;
                     return ca < cb || (ca == cb && a.id < b.id);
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

void TPointTree::SearchDown(uint32_t root, const TXY &q, uint32_t &best, double &bestD) const {
  uint32_t stack[kMaxStack];
  size_t top = 0;
  stack[top++] = root;
  while (top > 0) {
    const TNode &node = nodes_[stack[--top]];
    if (node.alive == 0 || BoxDistance2(node, q) > bestD) continue;
    if (node.left == 0) {
      for (uint32_t i = node.first; i < node.last; ++i) {
        const uint32_t id = items_[i].id;
        if (removed_[id]) continue;
        const double d = Distance2(items_[i], q);
        if (Before(d, id, bestD, best)) bestD = d, best = id;
      }
      continue;
    }
    PushChildren(node, q, stack, top);
  }
}

void TPointTree::PushChildren(const TNode &node, const TXY &q, uint32_t *stack, size_t &top) const {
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

uint32_t TPointTree::Nearest(const TXY &q) const {
  uint32_t best = kNone;
  double bestD = HUGE_VAL;
  SearchDown(0, q, best, bestD);
  return best;
}

uint32_t TPointTree::Nearest(const TXY &q, uint32_t hint) const {
  uint32_t best = kNone;
  double bestD = HUGE_VAL;
  uint32_t node = leafOf_[hint];
  SearchDown(node, q, best, bestD);
  // Up from the leaf, searching each sibling, until the circle round q through the best point so
  // far lies inside the node's box: a node's box lies inside the part of the plane its splits give
  // it, so every point outside the node is farther.
  while (node != 0 && !(best != kNone && CircleInside(node, q, bestD))) {
    const uint32_t parent = nodes_[node].parent;
    const uint32_t left = nodes_[parent].left;
    SearchDown(node == left ? left + 1 : left, q, best, bestD);
    node = parent;
  }
  return best;
}

void TPointTree::SearchDown(uint32_t root, const TXY &q, size_t k,
                            std::vector<std::pair<double, uint32_t>> &found) const {
  const auto worst = [&] { return found.size() < k ? HUGE_VAL : found.back().first; };
  uint32_t stack[kMaxStack];
  size_t top = 0;
  stack[top++] = root;
  while (top > 0) {
    const TNode &node = nodes_[stack[--top]];
    if (node.alive == 0 || BoxDistance2(node, q) > worst()) continue;
    if (node.left == 0) {
      for (uint32_t i = node.first; i < node.last; ++i) {
        const uint32_t id = items_[i].id;
        if (removed_[id]) continue;
        const double d = Distance2(items_[i], q);
        if (found.size() == k && !Before(d, id, found.back().first, found.back().second)) continue;
        auto at = found.end();
        while (at != found.begin() && Before(d, id, (at - 1)->first, (at - 1)->second)) --at;
        found.insert(at, {d, id});
        if (found.size() > k) found.pop_back();
      }
      continue;
    }
    PushChildren(node, q, stack, top);
  }
}

bool TPointTree::CircleInside(uint32_t node, const TXY &q, double d2) const {
  const TNode &n = nodes_[node];
  const double r = std::sqrt(d2);
  return q.x - r > n.minX && q.x + r < n.maxX && q.y - r > n.minY && q.y + r < n.maxY;
}

void TPointTree::Nearest(const TXY &q, size_t k, std::vector<uint32_t> &out, uint32_t hint) const {
  out.clear();
  if (k == 0) return;
  std::vector<std::pair<double, uint32_t>> found;  // nearest first, at most k
  found.reserve(k + 1);
  uint32_t node = hint == kNone ? 0 : leafOf_[hint];
  SearchDown(node, q, k, found);
  // Up from the hint's leaf as in Nearest(q, hint), once k points are found.
  while (node != 0 && !(found.size() == k && CircleInside(node, q, found.back().first))) {
    const uint32_t parent = nodes_[node].parent;
    const uint32_t left = nodes_[parent].left;
    SearchDown(node == left ? left + 1 : left, q, k, found);
    node = parent;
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
