// Owning lists of point arrays: a contour with holes is a TlistOFxyzArray whose first array is
// the outer ring.
#pragma once

#include <vector>

#include "geometry/GrowArray.h"
#include "geometry/XY.h"
#include "geometry/Xyz.h"

namespace kv {

// A list that owns heap-allocated TGrowArray records of one element size.
class TPointArrayList {
 public:
  TPointArrayList(const TPointArrayList &) = delete;
  TPointArrayList &operator=(const TPointArrayList &) = delete;
  virtual ~TPointArrayList();

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The array at index i (0 <= i < Count()).
  TGrowArray &Arrays(int32_t i) const { return *items_.at(static_cast<size_t>(i)); }
  // A new empty array of this list's element size with growth step 5, appended to the list.
  TGrowArray &AddArray();
  // Releases and frees every array, from the last to the first, and empties the list.
  virtual void Clear();

 protected:
  explicit TPointArrayList(int32_t itemSize) : itemSize_(itemSize) {}

 private:
  int32_t itemSize_;
  std::vector<TGrowArray *> items_;
};

// Arrays of TXyz (24-byte elements): faces with holes.
class TlistOFxyzArray : public TPointArrayList {
 public:
  TlistOFxyzArray() : TPointArrayList(sizeof(TXyz)) {}
};

// Arrays of TXY (16-byte elements).
class TlistOFXYArray : public TPointArrayList {
 public:
  TlistOFXYArray() : TPointArrayList(sizeof(TXY)) {}
};

// Arrays of TXYi (8-byte elements).
class TlistOFXYiArray : public TPointArrayList {
 public:
  TlistOFXYiArray() : TPointArrayList(sizeof(TXYi)) {}
};

// dst is cleared, then receives an independent copy of every array of src, in order.
void ListAssign(const TlistOFxyzArray &src, TlistOFxyzArray &dst);

}  // namespace kv
