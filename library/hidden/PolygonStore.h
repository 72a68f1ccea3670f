// TPolygonStore: the math engine's polygons in a few flat arrays. Every stored point sits once in
// one array; a polygon is a run of corner indexes into it, closed (its last corner repeats its
// first point), so that the faces of a mesh share the points of their corners and each point is
// projected once. A polygon's record holds the normal of its plane (which passes through its first
// point), its winding and whether it is a hole. The projected points of the last computation sit
// beside the points, index for index, and the masks of the last computation in runs: the masks of
// a run of consecutive polygons one after the other in one array, each at an offset.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Base.h"
#include "geometry/XY.h"
#include "geometry/Xyz.h"
#include "hidden/Mask.h"

namespace kv {

// What the store keeps of one polygon besides its corners.
struct TPolygonRecord {
  TXyz Normal;           // unit normal of the polygon's plane
  uint32_t FirstCorner;  // index of its first corner in the corner array
  int8_t Orientation;    // winding of the projection: +1 clockwise, -1 counter-clockwise, 0 none
  uint8_t Flags;         // TPolygonStore::k...Flag
  uint16_t Spare;
};

class TPolygonStore {
 public:
  static constexpr uint8_t kHoleFlag = 1;         // a hole of the nearest contour before it
  static constexpr uint8_t kProjectedFlag = 2;    // its projected points are those of a computation
  static constexpr uint8_t kConsecutiveFlag = 4;  // its corners are consecutive points

  int32_t Count() const { return static_cast<int32_t>(records_.size()); }
  size_t PointCount() const { return points_.size(); }
  // The number of corners of polygon i (closed: the first point repeated last).
  int32_t CornerCount(int32_t i) const {
    const size_t k = static_cast<size_t>(i);
    const uint32_t end =
        k + 1 < records_.size() ? records_[k + 1].FirstCorner : static_cast<uint32_t>(corners_.size());
    return static_cast<int32_t>(end - records_[k].FirstCorner);
  }
  // The point indexes of polygon i's corners.
  const uint32_t *Corners(int32_t i) const {
    return corners_.data() + records_[static_cast<size_t>(i)].FirstCorner;
  }
  // Corner k of polygon i.
  const TXyz &Point(int32_t i, int32_t k) const { return points_[Corners(i)[k]]; }
  const TXyz *Points() const { return points_.data(); }
  // The projected points, index for index with Points(); those of a polygon are valid when it was
  // projected (Projected).
  const TXY *Points2D() const { return points2D_.data(); }
  TXY *Points2D() { return points2D_.data(); }
  const TXY &Point2D(int32_t i, int32_t k) const { return points2D_[Corners(i)[k]]; }
  bool Projected(int32_t i) const { return (records_[static_cast<size_t>(i)].Flags & kProjectedFlag) != 0; }
  // Whether polygon i's corners are consecutive points (as a polygon added on its own has them),
  // so that its points can be read as one run.
  bool Consecutive(int32_t i) const {
    return (records_[static_cast<size_t>(i)].Flags & kConsecutiveFlag) != 0;
  }
  bool IsHole(int32_t i) const { return (records_[static_cast<size_t>(i)].Flags & kHoleFlag) != 0; }
  const TXyz &Normal(int32_t i) const { return records_[static_cast<size_t>(i)].Normal; }
  int8_t Orientation(int32_t i) const { return records_[static_cast<size_t>(i)].Orientation; }
  void SetOrientation(int32_t i, int8_t orientation) {
    records_[static_cast<size_t>(i)].Orientation = orientation;
  }
  // The frame of polygon i as the acceptance check gives it: origin at the first point, x axis
  // towards the first point that differs from it, z axis the unit normal. Worked out when asked.
  TXyzBase Plane(int32_t i) const;

  // The mask of the last computation of polygon i (its size in count); [+1.0] before its first.
  const double *Mask(int32_t i, size_t &count) const;
  TMask MaskCopy(int32_t i) const {
    size_t n = 0;
    const double *m = Mask(i, n);
    return TMask(m, m + n);
  }
  // Replaces the masks: those of polygons 0 .. offsets.size() - 1 in runs of runLength polygons,
  // polygon i's from offsets[i] in runs[i / runLength] to the next polygon's of the run (or the
  // run's end). The others read as [+1.0].
  void SetMasks(std::vector<std::vector<double>> &&runs, std::vector<uint32_t> &&offsets, int32_t runLength);
  // Frees the masks: every polygon reads as [+1.0].
  void ClearMasks() { SetMasks({}, {}, 1); }
  // Replaces the mask of polygon i alone (a pass over the pool: for a few polygons only).
  void SetMask(int32_t i, const TMask &mask);

  // Makes room for polygons of the given numbers of points and corners, so that appending them
  // allocates nothing (and so cannot fail half way). Raises std::bad_alloc, or EKvError when the
  // store would pass the 2^32 points or corners its indexes reach.
  void Reserve(size_t points, size_t corners, size_t polygons);
  // Appends a point (room reserved); returns its index.
  uint32_t AppendPoint(const TXyz &p) {
    points_.push_back(p);
    return static_cast<uint32_t>(points_.size() - 1);
  }
  // Appends a polygon whose corners are the point indexes corners[0 .. count) (room reserved).
  void AppendPolygon(const uint32_t *corners, int32_t count, const TXyz &normal, bool hole);
  // Sizes the projected points to the points (the new ones unset, not yet projected).
  void SizeProjected() { points2D_.resize(points_.size()); }
  // Marks every polygon projected or not.
  void SetProjected(bool projected);
  // Back to no polygons and no points; the arrays' memory is freed.
  void Clear();
  // Bytes the store's arrays take (for the memory figures of tests and benchmarks).
  size_t Bytes() const;

 private:
  std::vector<TXyz> points_;
  std::vector<TXY> points2D_;
  std::vector<uint32_t> corners_;
  std::vector<TPolygonRecord> records_;
  std::vector<std::vector<double>> maskRuns_;
  std::vector<uint32_t> maskOffsets_;  // one per polygon masked
  int32_t maskRun_ = 1;                // polygons per run
};

}  // namespace kv
