// A bounding-box tree over the projected boxes of the occluding faces, so that each polygon meets
// only the faces whose boxes overlap its own. The tree is packed once per computation (sort-tile-
// recursive: boxes sorted into vertical slices by their centres' x, each slice by y, runs of eight
// make a node, and the same again one level up), so its nodes are full and follow the boxes however
// they are spread: a query costs about the logarithm of the face count plus the faces it reports,
// whether the scene's detail is spread evenly or packed into one spot. Queries only read the tree,
// so any number of threads may run them at once.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/XY.h"

namespace kv {

class TBoxTree {
 public:
  // Indexes the faces ids (each with boxes[id]); faces whose boxes are not finite are reported by
  // every query.
  void Build(const std::vector<TXYBox> &boxes, const std::vector<int32_t> &ids);
  // The indexed faces whose boxes are not disjoint from box, in increasing order of id.
  void Query(const TXYBox &box, std::vector<int32_t> &out) const;

 private:
  // A node's children are nodes_[First, First + Count), or for a leaf the entries
  // [First, First + Count) of entryIds_ and entryBoxes_.
  struct TNode {
    TXYBox Box;
    int32_t First;
    int32_t Count;
  };
  std::vector<TNode> nodes_;  // the leaves first, then each level above, the root last
  int32_t leafCount_ = 0;
  std::vector<int32_t> entryIds_;
  std::vector<TXYBox> entryBoxes_;
  std::vector<int32_t> always_;  // faces without a finite box
  const std::vector<TXYBox> *boxes_ = nullptr;
};

}  // namespace kv
