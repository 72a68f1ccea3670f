// A bounding-box tree over the projected boxes of the occluding faces, so that each polygon meets
// only the faces whose boxes overlap its own. The tree is packed once per computation: the boxes
// are put in Z order (the Morton order of their centres on a 65,536 x 65,536 grid over the
// scene, by a radix sort), runs of eight make a leaf, runs of eight nodes a node above, and so on.
// Its nodes are full and follow the boxes however they are spread, so a query costs about the
// logarithm of the face count plus the faces it reports, whether the scene's detail is spread
// evenly or packed into one spot; and building it is two passes over the boxes. A node keeps its
// children's boxes side by side in single precision, rounded outwards, so that it is tested in one
// sweep; the faces' own boxes decide at the leaves. Queries only read the tree, so any number of
// threads may run them at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/XY.h"

namespace kv {

class TBoxTree {
 public:
  // Runs body(first, last) over ranges that together make up [0, count), possibly several at once
  // on other threads, and returns when all are done.
  using TParallelFor =
      std::function<void(size_t count, const std::function<void(size_t first, size_t last)> &body)>;
  // Indexes the faces ids (each with boxes[id]); faces whose boxes are not finite are reported by
  // every query whose box meets theirs. The tree keeps copies of the boxes: boxes may go after.
  // parallel, when given, shares the work of a large tree out; the tree is the same without.
  void Build(const std::vector<TXYBox> &boxes, const std::vector<int32_t> &ids,
             const TParallelFor &parallel = nullptr);
  // The indexed faces whose boxes are not disjoint from box, in increasing order of id.
  void Query(const TXYBox &box, std::vector<int32_t> &out) const;

  static constexpr int32_t kFanOut = 8;

 private:
  // Up to kFanOut children: nodes, or in a leaf faces (as indexes into entryIds_).
  struct TNode {
    float MinX[kFanOut], MinY[kFanOut], MaxX[kFanOut], MaxY[kFanOut];
    int32_t Child[kFanOut];
    int32_t Count;
    bool Leaf;
  };
  // Bit c set when child c of node may overlap the query box (given rounded outwards).
  static uint32_t Hits(const TNode &node, float minX, float minY, float maxX, float maxY);

  std::vector<TNode> nodes_;  // the root last
  std::vector<int32_t> entryIds_;
  std::vector<TXYBox> entryBoxes_;
  std::vector<int32_t> always_;  // faces without a finite box
  std::vector<TXYBox> alwaysBoxes_;
};

}  // namespace kv
