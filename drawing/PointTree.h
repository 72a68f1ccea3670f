// Nearest points in the plane among points that can be taken out one by one: a kd-tree that counts
// the points left in every subtree, so that a search skips what has been taken out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vislin.h"

namespace vislin {

class TPointTree {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The points are numbered by their place in points; all must be finite.
  explicit TPointTree(const std::vector<TXY> &points);

  // The nearest point still in the tree to q (of two at the same distance the lower-numbered), or
  // kNone when none is left.
  uint32_t Nearest(const TXY &q) const;
  // Up to k of the points still in the tree nearest to q, nearest first (ties: lower number
  // first), into out (cleared first).
  void Nearest(const TXY &q, size_t k, std::vector<uint32_t> &out) const;
  // Takes point id out; taking it out again does nothing.
  void Remove(uint32_t id);
  // Puts every point back.
  void RestoreAll();

 private:
  struct TNode {
    double minX, minY, maxX, maxY;  // box of the node's points
    uint32_t first, last;           // its points are order_[first .. last)
    uint32_t left;                  // first child (the second is left + 1); 0 for a leaf
    uint32_t parent;
    uint32_t alive;  // points of the node still in the tree
  };

  void Build(uint32_t node, uint32_t first, uint32_t last, uint32_t parent);
  double BoxDistance2(const TNode &node, const TXY &q) const;

  std::vector<TXY> points_;
  std::vector<uint32_t> order_;   // point numbers, grouped by leaf
  std::vector<uint32_t> leafOf_;  // per point: its leaf node
  std::vector<bool> removed_;     // per point
  std::vector<TNode> nodes_;      // nodes_[0] is the root
};

}  // namespace vislin
