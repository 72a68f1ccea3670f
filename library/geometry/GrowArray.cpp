/*
 * Manages TGrowArray storage with the C allocator: records and zeroed storage come from calloc,
 * and other storage comes from malloc. Every allocation failure becomes std::bad_alloc. All growth
 * goes through Reallocate, which copies the used elements into a fresh block and frees the old
 * one, so element addresses taken before a growth no longer hold afterwards. Capacity rises in
 * whole multiples of Delta. Insertion and deletion shift the tail with memmove.
 */
#include "geometry/GrowArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "support/Notice.h"

namespace kv {
namespace {

int32_t EffectiveDelta(const TGrowArray &a) {
  // A released record and a GrowArrayView both have Delta 0, so growth after either still advances
  // by 5 elements.
  return a.Delta > 0 ? a.Delta : 5;
}

void *ZeroAlloc(int64_t bytes) {
  // A request of zero bytes gives nullptr instead of calling calloc with size zero.
  if (bytes <= 0) return nullptr;
  void *p = std::calloc(static_cast<size_t>(bytes), 1);
  if (!p) throw std::bad_alloc();
  return p;
}

unsigned char *Slot(TGrowArray &a, int32_t i) {
  return static_cast<unsigned char *>(a.Items) + static_cast<int64_t>(i) * a.ItemSize;
}

// Moves the elements into storage for newCapacity elements; zero-fills the rest when asked.
void Reallocate(TGrowArray &a, int64_t newCapacity, bool zeroFill) {
  int64_t bytes = newCapacity * a.ItemSize;
  // Both limits are checked before allocating, so Capacity fits int32 and the byte count fits
  // size_t. Oversized requests fail the same way as an exhausted allocator.
  if (newCapacity > INT32_MAX || bytes > static_cast<int64_t>(SIZE_MAX / 2)) throw std::bad_alloc();
  // malloc is asked for at least one byte, so a zero-byte request does not return nullptr and trip
  // the failure check below.
  void *fresh = zeroFill ? ZeroAlloc(bytes) : std::malloc(static_cast<size_t>(bytes > 0 ? bytes : 1));
  if (!fresh) throw std::bad_alloc();
  // Only the Count used elements are copied; whatever lay between Count and the old Capacity is
  // not carried over.
  if (a.Items && a.Count > 0) std::memcpy(fresh, a.Items, static_cast<size_t>(a.Count) * a.ItemSize);
  std::free(a.Items);
  a.Items = fresh;
  a.Capacity = static_cast<int32_t>(newCapacity);
}

}  // namespace

TGrowArray *GrowArrayNew() {
  auto *a = static_cast<TGrowArray *>(std::calloc(1, sizeof(TGrowArray)));
  if (!a) throw std::bad_alloc();
  return a;
}

void GrowArrayDispose(TGrowArray *a) {
  std::free(a);
}

void GrowArrayInitEmpty(TGrowArray &a, int32_t itemSize, int32_t delta) {
  a.SelfRef = &a;
  a.Items = nullptr;
  a.Count = 0;
  a.Delta = delta > 0 ? delta : 5;
  a.Capacity = 0;
  a.ItemSize = itemSize;
}

void GrowArrayInit(TGrowArray &a, int32_t itemSize, int32_t delta) {
  GrowArrayInitEmpty(a, itemSize, delta);
  // InitEmpty has already replaced a zero delta, so itemSize 24 with delta 0 allocates 5 * 24 =
  // 120 zeroed bytes.
  a.Items = ZeroAlloc(static_cast<int64_t>(a.Delta) * itemSize);
  a.Capacity = a.Delta;
}

void GrowArrayRelease(TGrowArray &a) {
  int64_t size = static_cast<int64_t>(a.Capacity) * a.ItemSize;
  // A record with Capacity 0, such as a view of a caller's array, frees nothing here.
  if (a.Items && size != 0) std::free(a.Items);
  if (size > kLargeArrayBytes) ShowMessage("bescheidenheit ist eine tugend (freigeben)");
  a.Delta = 0;
  a.Capacity = 0;
  a.Count = 0;
  a.Items = nullptr;
}

void GrowArrayGrow(TGrowArray &a) {
  Reallocate(a, static_cast<int64_t>(a.Capacity) + EffectiveDelta(a), true);
}

void GrowArraySetCount(TGrowArray &a, int32_t n) {
  if (n < 0) n = 0;
  if (a.Capacity < n) {
    // Same result as growing by Delta repeatedly, in one reallocation.
    int64_t delta = EffectiveDelta(a);
    // Ceiling division: Capacity 5, Delta 5 and n 12 give steps (12 - 5 + 4) / 5 = 2, so the new
    // Capacity is 15.
    int64_t steps = (static_cast<int64_t>(n) - a.Capacity + delta - 1) / delta;
    Reallocate(a, a.Capacity + steps * delta, true);
  }
  a.Count = n;
}

void GrowArraySetItem(TGrowArray &a, int32_t i, const void *p) {
  if (i < 0 || i >= a.Count || !p) return;
  std::memmove(Slot(a, i), p, static_cast<size_t>(a.ItemSize));
}

void *GrowArrayInsertEmpty(TGrowArray &a, int32_t i) {
  if (i < 0) i = a.Count;
  // One Delta of growth is enough because only one slot is added. The memmove then opens slot i by
  // shifting the Count - i elements from i up one place.
  if (a.Count >= a.Capacity) GrowArrayGrow(a);
  std::memmove(Slot(a, i + 1), Slot(a, i), static_cast<size_t>(a.Count - i) * a.ItemSize);
  std::memset(Slot(a, i), 0, static_cast<size_t>(a.ItemSize));
  ++a.Count;
  return Slot(a, i);
}

void GrowArrayInsert(TGrowArray &a, int32_t i, const void *p) {
  // Unlike InsertEmpty, this growth skips the zero-fill. The slot is filled from p by
  // GrowArraySetItem, which leaves it untouched when p is null.
  if (a.Count >= a.Capacity) Reallocate(a, static_cast<int64_t>(a.Capacity) + EffectiveDelta(a), false);
  std::memmove(Slot(a, i + 1), Slot(a, i), static_cast<size_t>(a.Count - i) * a.ItemSize);
  ++a.Count;
  // Count is raised first because GrowArraySetItem accepts only indices below Count.
  GrowArraySetItem(a, i, p);
}

void GrowArrayAppend(TGrowArray &a, const void *p) {
  GrowArrayInsert(a, a.Count, p);
}

void GrowArrayDelete(TGrowArray &a, int32_t i) {
  // Shifts the Count - i - 1 elements after slot i down one place; the vacated last slot keeps its
  // old bytes.
  std::memmove(Slot(a, i), Slot(a, i + 1), static_cast<size_t>(a.Count - i - 1) * a.ItemSize);
  --a.Count;
}

void GrowArrayAssign(TGrowArray &dst, const TGrowArray &src) {
  if (&dst == &src) return;  // a copy of itself: releasing first would lose the elements
  // Read the source first: dst and src may not overlap, but src may be a view of caller memory.
  const int32_t itemSize = src.ItemSize;
  const int32_t srcCapacity = src.Capacity;
  const int32_t srcCount = src.Count;
  const void *srcItems = src.Items;
  GrowArrayRelease(dst);
  // Passing srcCapacity as delta gives dst that capacity, or 5 for a view with Capacity 0.
  // SetCount then grows in steps of that delta: a view of 12 elements ends with Capacity 15.
  GrowArrayInit(dst, itemSize, srcCapacity);
  GrowArraySetCount(dst, srcCount);
  if (srcItems && srcCount > 0) {
    // Unused slots that the source has are copied as well; the rest stay zero.
    int32_t copy =
        srcCapacity > srcCount ? (srcCapacity < dst.Capacity ? srcCapacity : dst.Capacity) : srcCount;
    std::memcpy(dst.Items, srcItems, static_cast<size_t>(copy) * itemSize);
  }
  dst.Count = srcCount;
}

}  // namespace kv
