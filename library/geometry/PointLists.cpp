/*
 * Owns TGrowArray records made by GrowArrayNew: AddArray creates and registers one, Clear releases
 * and frees them all, and the destructor clears.
 */
#include "geometry/PointLists.h"

namespace kv {

TPointArrayList::~TPointArrayList() {
  TPointArrayList::Clear();
}

TGrowArray &TPointArrayList::AddArray() {
  TGrowArray *a = GrowArrayNew();
  // If GrowArrayInit or push_back throws, the new record is released and freed before rethrowing,
  // so it does not leak.
  try {
    GrowArrayInit(*a, itemSize_, 5);
    items_.push_back(a);
  } catch (...) {
    GrowArrayRelease(*a);
    GrowArrayDispose(a);
    throw;
  }
  return *a;
}

void TPointArrayList::Clear() {
  while (!items_.empty()) {
    TGrowArray *a = items_.back();
    GrowArrayRelease(*a);
    GrowArrayDispose(a);
    items_.pop_back();
  }
}

void ListAssign(const TlistOFxyzArray &src, TlistOFxyzArray &dst) {
  // Self-assignment returns early, because clearing dst would destroy src.
  if (&src == &dst) return;
  dst.Clear();
  for (int32_t i = 0; i < src.Count(); ++i) GrowArrayAssign(dst.AddArray(), src.Arrays(i));
}

}  // namespace kv
