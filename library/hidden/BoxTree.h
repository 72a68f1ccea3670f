// A bounding-box tree over the projected boxes of the occluding faces, so that each polygon meets
// only the faces whose boxes overlap its own. The tree is packed once per computation: the boxes
// are put in Z order (the Morton order of their centres on a 65,536 x 65,536 grid over the
// scene, by a radix sort), runs of eight make a leaf, runs of eight nodes a node above, and so on.
// Its nodes are full and follow the boxes however they are spread, so a query costs about the
// logarithm of the face count plus the faces it reports, whether the scene's detail is spread
// evenly or packed into one spot; and building it is two passes over the boxes. A node keeps its
// children's boxes side by side in single precision, rounded outwards, so that it is tested in one
// sweep. The faces' boxes are kept in single precision too, rounded outwards, so a query may report
// a face whose box misses the query box by less than that rounding: the tree is a filter for the
// exact tests that follow, never the judge. Queries only read the tree, so any number of threads
// may run them at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/XY.h"

namespace kv {

// A box in single precision.
struct TFloatBox {
  float MinX, MinY, MaxX, MaxY;
};

// The single-precision box that holds b: its bounds rounded outwards (NaN stays NaN).
TFloatBox OutwardBox(const TXYBox &b);

// Whether two boxes do not overlap (strict comparisons: touching boxes overlap, as does a box with
// a NaN bound).
inline bool BoxesDisjoint(const TFloatBox &a, const TFloatBox &b) {
  return a.MinX > b.MaxX || b.MinX > a.MaxX || a.MinY > b.MaxY || b.MinY > a.MaxY;
}

class TBoxTree {
 public:
  // Runs body(first, last) over ranges that together make up [0, count), possibly several at once
  // on other threads, and returns when all are done.
  using TParallelFor =
      std::function<void(size_t count, const std::function<void(size_t first, size_t last)> &body)>;
  // The box of face id; called from several threads at once when the work is shared out.
  using TBoxOf = std::function<TFloatBox(int32_t id)>;
  // Indexes the faces ids (each with the box boxOf(id)); faces whose boxes are not finite are
  // reported by every query whose box meets theirs. The tree keeps what it needs of the boxes.
  // parallel, when given, shares the work of a large tree out; the tree is the same without.
  void Build(const TBoxOf &boxOf, const std::vector<int32_t> &ids, const TParallelFor &parallel = nullptr);
  // As Build, with boxes[id] rounded outwards.
  void Build(const std::vector<TXYBox> &boxes, const std::vector<int32_t> &ids,
             const TParallelFor &parallel = nullptr) {
    Build([&boxes](int32_t id) { return OutwardBox(boxes[static_cast<size_t>(id)]); }, ids, parallel);
  }
  // The indexed faces whose single-precision boxes are not disjoint from box rounded outwards, in
  // increasing order of id.
  void Query(const TXYBox &box, std::vector<int32_t> &out) const { Query(OutwardBox(box), out); }
  void Query(const TFloatBox &box, std::vector<int32_t> &out) const;

  static constexpr int32_t kFanOut = 8;

 private:
  // Up to kFanOut children, consecutive: nodes, or in a leaf faces (as indexes into entryIds_),
  // from First on.
  struct TNode {
    float MinX[kFanOut], MinY[kFanOut], MaxX[kFanOut], MaxY[kFanOut];
    int32_t First;
    int32_t Count;
    bool Leaf;
  };
  // Bit c set when child c of node may overlap the query box (given rounded outwards).
  static uint32_t Hits(const TNode &node, float minX, float minY, float maxX, float maxY);

  std::vector<TNode> nodes_;  // the root last
  std::vector<int32_t> entryIds_;
  std::vector<int32_t> always_;  // faces without a finite box
  std::vector<TFloatBox> alwaysBoxes_;
};

}  // namespace kv
