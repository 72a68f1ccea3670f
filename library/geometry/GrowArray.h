// TGrowArray: the library's growable array of fixed-size raw elements. Every contour, projected
// polygon and mask is held in one. Elements are plain records moved as bytes; the array grows
// by Delta elements at a time (5 unless set otherwise).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

struct TGrowArray {
  void *SelfRef;     // own address after GrowArrayInit; 0 in a hand-filled description
  int32_t ItemSize;  // bytes per element
  int32_t Delta;     // elements added per growth; 0 reads as 5
  int32_t Capacity;  // elements the storage holds
  int32_t Count;     // elements in use
  void *Items;       // Capacity * ItemSize bytes owned by the record, nullptr after release
};

// Release of storage larger than this many bytes shows a notice to the user.
constexpr int64_t kLargeArrayBytes = 100000;

// A zero-filled record on the heap; raises std::bad_alloc when memory is exhausted.
TGrowArray *GrowArrayNew();
// Frees a record made by GrowArrayNew (after GrowArrayRelease).
void GrowArrayDispose(TGrowArray *a);
// Starts a with zero-filled storage for Delta elements (delta 0 means 5). Frees nothing.
void GrowArrayInit(TGrowArray &a, int32_t itemSize, int32_t delta);
// As GrowArrayInit, but without storage yet: it comes with the first elements (and is then what
// GrowArrayInit would have given). For arrays that many records hold and fill only later.
void GrowArrayInitEmpty(TGrowArray &a, int32_t itemSize, int32_t delta);
// Frees the storage; Delta, Capacity, Count become 0 and Items nullptr; ItemSize stays.
void GrowArrayRelease(TGrowArray &a);
// Capacity grows by Delta into new zero-filled storage that receives the elements.
void GrowArrayGrow(TGrowArray &a);
// Grows until Capacity >= n, then Count = n. Slots coming into use keep what the storage holds.
void GrowArraySetCount(TGrowArray &a, int32_t n);
// Copies one element from p into slot i when 0 <= i < Count and p is not null.
void GrowArraySetItem(TGrowArray &a, int32_t i, const void *p);
// Inserts a zero-filled slot at i (i < 0 appends) and returns its address. i in 0..Count.
void *GrowArrayInsertEmpty(TGrowArray &a, int32_t i);
// Inserts a copy of the element at p at slot i (0..Count).
void GrowArrayInsert(TGrowArray &a, int32_t i, const void *p);
// Appends a copy of the element at p.
void GrowArrayAppend(TGrowArray &a, const void *p);
// Removes slot i (0..Count-1).
void GrowArrayDelete(TGrowArray &a, int32_t i);
// Makes dst an independent copy of src; src may describe a caller's array (Capacity 0).
void GrowArrayAssign(TGrowArray &dst, const TGrowArray &src);

// Address of element i, typed.
template <class T>
inline T *GrowItems(TGrowArray &a) {
  return static_cast<T *>(a.Items);
}
template <class T>
inline const T *GrowItems(const TGrowArray &a) {
  return static_cast<const T *>(a.Items);
}

// A description of count elements at items, as the exports build for a caller's array.
inline TGrowArray GrowArrayView(const void *items, int32_t itemSize, int32_t count) {
  return TGrowArray{nullptr, itemSize, 0, 0, count, const_cast<void *>(items)};
}

}  // namespace kv
