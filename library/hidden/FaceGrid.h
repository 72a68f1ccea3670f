// A uniform grid over the projected boxes of the occluding faces, so that each polygon meets only
// the faces whose boxes overlap its own instead of every face of the buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/XY.h"

namespace kv {

class TFaceGrid {
 public:
  // Indexes the faces ids (each with boxes[id]); boxes that are not finite are always reported.
  void Build(const std::vector<TXYBox> &boxes, const std::vector<int32_t> &ids);
  // The indexed faces whose boxes are not disjoint from box, in increasing order of id.
  void Query(const TXYBox &box, std::vector<int32_t> &out);

 private:
  int32_t CellX(double x) const;
  int32_t CellY(double y) const;

  const std::vector<TXYBox> *boxes_ = nullptr;
  double minX_ = 0, minY_ = 0, cellW_ = 1, cellH_ = 1;
  int32_t nx_ = 0, ny_ = 0;
  std::vector<int32_t> cellStart_;  // faces of cell c: cellFaces_[cellStart_[c] .. cellStart_[c+1])
  std::vector<int32_t> cellFaces_;
  std::vector<int32_t> wide_;  // faces covering many cells, or without a finite box
  std::vector<uint32_t> stamp_;
  uint32_t query_ = 0;
};

}  // namespace kv
