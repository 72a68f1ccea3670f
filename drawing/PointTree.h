// Nearest points in the plane among points that can be taken out one by one: a kd-tree that counts
// the points left in every subtree, so that a search skips what has been taken out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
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
  // The same, faster when q lies near point hint (taken out or not): the search starts at hint's
  // leaf and goes up only as far as it must.
  uint32_t Nearest(const TXY &q, uint32_t hint) const;
  // Up to k of the points still in the tree nearest to q, nearest first (ties: lower number
  // first), into out (cleared first).
  // hint: as for Nearest, or kNone.
  void Nearest(const TXY &q, size_t k, std::vector<uint32_t> &out, uint32_t hint = kNone) const;
  // Takes point id out; taking it out again does nothing.
  void Remove(uint32_t id);
  // Puts every point back.
  void RestoreAll();

 private:
  struct TNode {
    double minX, minY, maxX, maxY;  // box of the node's points
    uint32_t first, last;           // its points are items_[first .. last)
    uint32_t left;                  // first child (the second is left + 1); 0 for a leaf
    uint32_t parent;
    uint32_t alive;  // points of the node still in the tree
  };

  void Build(uint32_t node, uint32_t first, uint32_t last, uint32_t parent);
  double BoxDistance2(const TNode &node, const TXY &q) const;
  // The nearest point in the subtree of node, if nearer than best (or as near and lower-numbered).
  void SearchDown(uint32_t node, const TXY &q, uint32_t &best, double &bestD) const;
  // The points of node's subtree that belong among the k nearest found (nearest first).
  void SearchDown(uint32_t node, const TXY &q, size_t k,
                  std::vector<std::pair<double, uint32_t>> &found) const;
  // Pushes the two children of an inner node on a search stack, the nearer to q last (so first
  // searched).
  void PushChildren(const TNode &node, const TXY &q, uint32_t *stack, size_t &top) const;
  // Whether the circle round q of squared radius d2 lies inside the node's box.
  bool CircleInside(uint32_t node, const TXY &q, double d2) const;

  // A point with its number, kept in tree order so that building and searching walk memory in
  // order.
  struct TItem {
    double x, y;
    uint32_t id;
  };
  std::vector<TItem> items_;      // grouped by leaf
  std::vector<uint32_t> leafOf_;  // per point: its leaf node
  std::vector<bool> removed_;     // per point
  std::vector<TNode> nodes_;      // nodes_[0] is the root
};

}  // namespace vislin
