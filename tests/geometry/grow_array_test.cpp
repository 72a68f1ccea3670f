// TGrowArray: growth, zero-filling, insertion and deletion, copies and release notices.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "geometry/GrowArray.h"
#include "geometry/Xyz.h"
#include "support/notice_recorder.h"

namespace {

using kv::TGrowArray;
using kv::TXyz;

// The exact notice text expected when large storage is released. It is compared as a whole string
// after each qualifying release.
const char kLargeReleaseText[] = "bescheidenheit ist eine tugend (freigeben)";

// An array record that is released at the end of the test.
struct OwnedArray {
  // Value-initialised, so every field is zero before GrowArrayInit fills the record.
  TGrowArray a{};
  OwnedArray(int32_t itemSize, int32_t delta) { kv::GrowArrayInit(a, itemSize, delta); }
  // Copying is deleted because each copy would hold the same Items pointer and release it again in
  // its destructor.
  OwnedArray(const OwnedArray &) = delete;
  OwnedArray &operator=(const OwnedArray &) = delete;
  ~OwnedArray() { kv::GrowArrayRelease(a); }
  // Views the storage as TXyz. This is only meaningful for arrays made with an itemSize of
  // sizeof(TXyz).
  TXyz *Xyz() { return kv::GrowItems<TXyz>(a); }
};

// A byte-wise check, used throughout to show that storage was zero-filled whatever the element
// type.
bool AllZero(const void *p, size_t bytes) {
  const auto *b = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < bytes; ++i)
    if (b[i] != 0) return false;
  return true;
}

// Index-derived and distinct values, e.g. Pt(3) = (3, 30, -3), so a shifted, lost or duplicated
// element shows up.
TXyz Pt(int i) {
  return {double(i), 10.0 * i, -1.0 * i};
}

bool SamePoint(const TXyz &a, const TXyz &b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Fills a TXyz array with Pt(0) .. Pt(n-1) by appending.
void AppendPoints(TGrowArray &a, int n) {
  for (int i = 0; i < n; ++i) {
    TXyz p = Pt(i);
    kv::GrowArrayAppend(a, &p);
  }
}

// The fixture records the library's notices and beeps, which the tests read back through Log(),
// Messages() and Beeps().
class GrowArrayTest : public kvtest::NoticeRecorder {};

TEST_F(GrowArrayTest, NewRecordIsZeroFilled) {
  TGrowArray *a = kv::GrowArrayNew();
  ASSERT_NE(a, nullptr);
  // Every byte of the new record is zero, including SelfRef and Items. Here the record is paired
  // with GrowArrayDispose.
  EXPECT_TRUE(AllZero(a, sizeof *a));
  kv::GrowArrayDispose(a);
}

// Init allocates one growth step of Capacity = Delta slots at once. The first row shows that a
// delta of 0 is taken as 5.
TEST_F(GrowArrayTest, InitAllocatesOneGrowthStepOfZeroedStorage) {
  struct Row {
    const char *name;
    int32_t itemSize, delta, expectedDelta;
  } rows[] = {
      {"delta 0 reads as 5", 24, 0, 5},
      {"delta 100", 24, 100, 100},
      {"small elements", 4, 7, 7},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    OwnedArray o(r.itemSize, r.delta);
    EXPECT_EQ(o.a.SelfRef, &o.a);
    EXPECT_EQ(o.a.ItemSize, r.itemSize);
    EXPECT_EQ(o.a.Delta, r.expectedDelta);
    EXPECT_EQ(o.a.Capacity, r.expectedDelta);
    EXPECT_EQ(o.a.Count, 0);
    ASSERT_NE(o.a.Items, nullptr);
    EXPECT_TRUE(AllZero(o.a.Items, size_t(r.itemSize) * r.expectedDelta));
  }
}

// InitEmpty records the step (0 read as 5) but allocates nothing. The first append, SetCount or
// InsertEmpty then allocates exactly one step of 5 slots.
TEST_F(GrowArrayTest, AnArrayStartedEmptyTakesItsStorageWithTheFirstElements) {
  // Whichever way the first elements come, the array then is what GrowArrayInit would have made.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    TGrowArray a{};
    kv::GrowArrayInitEmpty(a, sizeof(TXyz), 0);
    EXPECT_EQ(a.SelfRef, &a);
    EXPECT_EQ(a.Delta, 5);
    EXPECT_EQ(a.Capacity, 0);
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(a.Items, nullptr);
    if (way == 0) AppendPoints(a, 4);
    if (way == 1) kv::GrowArraySetCount(a, 4);
    // Index -1 appends at the end, giving one zeroed element.
    if (way == 2) kv::GrowArrayInsertEmpty(a, -1);
    EXPECT_EQ(a.Capacity, 5);
    EXPECT_EQ(a.Count, way == 2 ? 1 : 4);
    if (way == 0) {
      EXPECT_TRUE(SamePoint(kv::GrowItems<TXyz>(a)[3], Pt(3)));
    } else {
      // SetCount and InsertEmpty only expose fresh slots, so the whole 5-slot buffer is still
      // zero.
      EXPECT_TRUE(AllZero(a.Items, 5 * sizeof(TXyz)));
    }
    kv::GrowArrayRelease(a);
  }
  TGrowArray never{};
  kv::GrowArrayInitEmpty(never, sizeof(TXyz), 5);
  // Releasing an array that never allocated is allowed and leaves Items null.
  kv::GrowArrayRelease(never);  // nothing to free
  EXPECT_EQ(never.Items, nullptr);
}

// Appending to a full array grows Capacity by one Delta. The sixth point takes capacity from 5 to
// 10.
TEST_F(GrowArrayTest, AppendGrowsByDeltaAndKeepsElements) {
  OwnedArray o(sizeof(TXyz), 5);
  AppendPoints(o.a, 5);
  EXPECT_EQ(o.a.Capacity, 5);
  AppendPoints(o.a, 1);  // the sixth point
  EXPECT_EQ(o.a.Count, 6);
  EXPECT_EQ(o.a.Capacity, 10);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(SamePoint(o.Xyz()[i], Pt(i))) << i;
  // The second AppendPoints call starts again at Pt(0), so slot 5 holds Pt(0).
  EXPECT_TRUE(SamePoint(o.Xyz()[5], Pt(0)));
}

// Grow copies only the Count elements in use into zeroed storage twice the size (3 -> 6). Slot 2
// therefore comes back as zeros, although the old buffer still held Pt(2).
TEST_F(GrowArrayTest, GrowZeroFillsAndCopiesOnlyTheElementsInUse) {
  OwnedArray o(sizeof(TXyz), 3);
  AppendPoints(o.a, 3);
  kv::GrowArrayDelete(o.a, 2);  // slot 2 still holds Pt(2) but is no longer in use
  kv::GrowArrayGrow(o.a);
  EXPECT_EQ(o.a.Capacity, 6);
  EXPECT_EQ(o.a.Count, 2);
  EXPECT_TRUE(SamePoint(o.Xyz()[0], Pt(0)));
  EXPECT_TRUE(SamePoint(o.Xyz()[1], Pt(1)));
  EXPECT_TRUE(AllZero(&o.Xyz()[2], 4 * sizeof(TXyz)));
}

// Lowering Count does not clear slots. Raising it again within Capacity exposes whatever those
// slots held before.
TEST_F(GrowArrayTest, SetCountKeepsStorageContentsOfSlotsComingIntoUse) {
  OwnedArray o(sizeof(TXyz), 5);
  AppendPoints(o.a, 5);
  kv::GrowArraySetCount(o.a, 2);
  kv::GrowArraySetCount(o.a, 4);  // no growth: slots 2 and 3 show their earlier contents
  EXPECT_EQ(o.a.Capacity, 5);
  EXPECT_TRUE(SamePoint(o.Xyz()[2], Pt(2)));
  EXPECT_TRUE(SamePoint(o.Xyz()[3], Pt(3)));

  kv::GrowArraySetCount(o.a, 2);
  // Capacity rises in whole steps of 5, from 5 to 15, the first that holds 12. Only slots 0 and 1
  // are copied, and slots 2 to 14 are zero.
  kv::GrowArraySetCount(o.a, 12);  // growth copies the two elements in use into zeroed storage
  EXPECT_EQ(o.a.Count, 12);
  EXPECT_EQ(o.a.Capacity, 15);
  EXPECT_TRUE(SamePoint(o.Xyz()[1], Pt(1)));
  EXPECT_TRUE(AllZero(&o.Xyz()[2], 13 * sizeof(TXyz)));
}

// An index outside [0, Count) or a null source is ignored. Count, the contents and the zeroed
// unused slots 3 and 4 all stay as they were.
TEST_F(GrowArrayTest, SetItemIgnoresBadIndicesAndNil) {
  OwnedArray o(sizeof(TXyz), 5);
  AppendPoints(o.a, 3);
  TXyz p{7, 7, 7};
  struct Row {
    const char *name;
    int32_t index;
    const void *item;
  } rows[] = {
      {"index Count", 3, &p},
      {"index -1", -1, &p},
      {"nil element", 1, nullptr},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    kv::GrowArraySetItem(o.a, r.index, r.item);
    EXPECT_EQ(o.a.Count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePoint(o.Xyz()[i], Pt(i))) << i;
    EXPECT_TRUE(AllZero(&o.Xyz()[3], 2 * sizeof(TXyz)));
  }
  kv::GrowArraySetItem(o.a, 2, &p);
  EXPECT_TRUE(SamePoint(o.Xyz()[2], p));
}

TEST_F(GrowArrayTest, InsertEmptyZeroFillsTheNewSlotAndReturnsIt) {
  OwnedArray o(sizeof(TXyz), 5);
  AppendPoints(o.a, 5);
  // Dirty the storage beyond Count so that zero-filling is observable.
  kv::GrowArraySetCount(o.a, 4);
  // Index -1 appends. The returned pointer is the new slot, zeroed even though slot 4 still held
  // Pt(4).
  void *appended = kv::GrowArrayInsertEmpty(o.a, -1);
  EXPECT_EQ(o.a.Count, 5);
  EXPECT_EQ(appended, &o.Xyz()[4]);
  EXPECT_TRUE(AllZero(appended, sizeof(TXyz)));

  // Count equals Capacity here, so the storage grows to 10 first and slots 1 to 4 then shift up by
  // one. The result is Pt0, zero, Pt1, Pt2, Pt3, zero.
  void *front = kv::GrowArrayInsertEmpty(o.a, 1);  // full: grows first
  EXPECT_EQ(o.a.Capacity, 10);
  EXPECT_EQ(o.a.Count, 6);
  EXPECT_EQ(front, &o.Xyz()[1]);
  EXPECT_TRUE(AllZero(front, sizeof(TXyz)));
  EXPECT_TRUE(SamePoint(o.Xyz()[0], Pt(0)));
  EXPECT_TRUE(SamePoint(o.Xyz()[2], Pt(1)));
  EXPECT_TRUE(SamePoint(o.Xyz()[4], Pt(3)));
}

TEST_F(GrowArrayTest, InsertAndDeleteShiftTheFollowingSlots) {
  OwnedArray o(sizeof(TXyz), 5);
  AppendPoints(o.a, 5);
  TXyz p{-1, -1, -1};
  // Worked order: inserting at 0 gives p, P0..P4 (full at 5, so it grows to 10). Inserting at 3
  // then gives p, P0, P1, p, P2, P3, P4.
  kv::GrowArrayInsert(o.a, 0, &p);  // full: grows first
  kv::GrowArrayInsert(o.a, 3, &p);
  ASSERT_EQ(o.a.Count, 7);
  EXPECT_EQ(o.a.Capacity, 10);
  const TXyz expected[] = {p, Pt(0), Pt(1), p, Pt(2), Pt(3), Pt(4)};
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(SamePoint(o.Xyz()[i], expected[i])) << i;

  // Deleting the last, a middle and the first element in turn restores P0..P3. Capacity stays at
  // 10.
  kv::GrowArrayDelete(o.a, 6);  // last
  kv::GrowArrayDelete(o.a, 3);  // middle
  kv::GrowArrayDelete(o.a, 0);  // first
  ASSERT_EQ(o.a.Count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(SamePoint(o.Xyz()[i], Pt(i))) << i;
  EXPECT_EQ(o.a.Capacity, 10);
}

// With 4-byte elements and a step of 2, the third append grows capacity from 2 to 4.
TEST_F(GrowArrayTest, StoresElementsOfAnySize) {
  OwnedArray o(sizeof(int32_t), 2);
  for (int32_t v : {11, 22, 33}) kv::GrowArrayAppend(o.a, &v);
  ASSERT_EQ(o.a.Count, 3);
  EXPECT_EQ(o.a.Capacity, 4);
  const int32_t *items = kv::GrowItems<int32_t>(o.a);
  EXPECT_EQ(items[0], 11);
  EXPECT_EQ(items[1], 22);
  EXPECT_EQ(items[2], 33);
}

// GrowArrayView describes the caller's vector with Capacity 0. Assign copies it into new storage,
// using the default step of 5 and capacity 15, the first multiple of 5 that holds 12.
TEST_F(GrowArrayTest, AssignFromADescriptionOfACallersArray) {
  std::vector<TXyz> caller;
  for (int i = 0; i < 12; ++i) caller.push_back(Pt(i));
  TGrowArray view = kv::GrowArrayView(caller.data(), sizeof(TXyz), 12);
  OwnedArray dst(sizeof(TXyz), 1);
  // Before the copy, dst holds 3 points with a step of 1. After it, Delta, Capacity, ItemSize and
  // contents all come from the source.
  AppendPoints(dst.a, 3);  // earlier storage is released by the copy

  kv::GrowArrayAssign(dst.a, view);
  EXPECT_EQ(dst.a.SelfRef, &dst.a);
  EXPECT_EQ(dst.a.Count, 12);
  EXPECT_EQ(dst.a.Capacity, 15);
  EXPECT_EQ(dst.a.Delta, 5);
  EXPECT_EQ(dst.a.ItemSize, 24);
  EXPECT_NE(dst.a.Items, static_cast<void *>(caller.data()));
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(SamePoint(dst.Xyz()[i], Pt(i))) << i;
  EXPECT_TRUE(AllZero(&dst.Xyz()[12], 3 * sizeof(TXyz)));

  caller[0] = {5, 5, 5};  // the copy is independent
  EXPECT_TRUE(SamePoint(dst.Xyz()[0], Pt(0)));
  EXPECT_EQ(view.Capacity, 0);  // the source is only read
}

// Assign copies the whole source capacity, including slots 7 to 10 beyond Count. It takes that
// capacity of 20 as both the new capacity and the new step.
TEST_F(GrowArrayTest, AssignTakesTheSourceCapacityAsGrowthStepAndCopiesUnusedSlots) {
  OwnedArray src(sizeof(TXyz), 20);
  AppendPoints(src.a, 11);
  kv::GrowArraySetCount(src.a, 7);  // slots 7..10 are unused but hold points
  OwnedArray dst(sizeof(TXyz), 5);

  kv::GrowArrayAssign(dst.a, src.a);
  EXPECT_EQ(dst.a.Count, 7);
  EXPECT_EQ(dst.a.Capacity, 20);
  EXPECT_EQ(dst.a.Delta, 20);
  EXPECT_NE(dst.a.Items, src.a.Items);
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(SamePoint(dst.Xyz()[i], Pt(i))) << i;
  EXPECT_TRUE(AllZero(&dst.Xyz()[11], 9 * sizeof(TXyz)));
}

// An empty view still leaves one zeroed default step of 5 slots in the destination, with Count 0.
TEST_F(GrowArrayTest, AssignFromAnEmptySource) {
  TGrowArray empty = kv::GrowArrayView(nullptr, sizeof(TXyz), 0);
  OwnedArray dst(sizeof(TXyz), 5);
  AppendPoints(dst.a, 2);
  kv::GrowArrayAssign(dst.a, empty);
  EXPECT_EQ(dst.a.Count, 0);
  EXPECT_EQ(dst.a.Capacity, 5);
  EXPECT_EQ(dst.a.Delta, 5);
  EXPECT_TRUE(AllZero(dst.a.Items, 5 * sizeof(TXyz)));
}

// Source and destination are the same record here, and the single element must survive the
// assignment.
TEST_F(GrowArrayTest, AssignToItselfKeepsTheElements) {
  TGrowArray a{};
  kv::GrowArrayInit(a, sizeof(TXyz), 5);
  const TXyz p{1, 2, 3};
  kv::GrowArrayAppend(a, &p);
  kv::GrowArrayAssign(a, a);
  ASSERT_EQ(a.Count, 1);
  EXPECT_EQ(kv::GrowItems<TXyz>(a)[0].z, 3);
  kv::GrowArrayRelease(a);
}

// A notice appears only when the released storage (Capacity * ItemSize) exceeds 100000 bytes. So
// 25000 * 4 = 100000 gives none and 25001 * 4 = 100004 gives one. Init with delta = count makes
// capacity exactly count.
TEST_F(GrowArrayTest, ReleaseOfLargeStorageShowsTheNoticeOnce) {
  struct Row {
    const char *name;
    int32_t itemSize, count;
    int messages;
  } rows[] = {
      {"5000 points (120000 bytes)", 24, 5000, 1},
      {"4000 points (96000 bytes)", 24, 4000, 0},
      {"exactly 100000 bytes", 4, 25000, 0},
      {"100004 bytes", 4, 25001, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Log().clear();
    TGrowArray a{};
    kv::GrowArrayInit(a, r.itemSize, r.count);
    kv::GrowArraySetCount(a, r.count);
    kv::GrowArrayRelease(a);
    EXPECT_EQ(Messages(), r.messages);
    EXPECT_EQ(Beeps(), 0);
    if (r.messages > 0) {
      EXPECT_EQ(Log().back().second, kLargeReleaseText);
    }
    // Release zeroes Items, Count, Capacity and Delta but keeps ItemSize, so the record can be
    // sized again.
    EXPECT_EQ(a.Items, nullptr);
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(a.Capacity, 0);
    EXPECT_EQ(a.Delta, 0);
    EXPECT_EQ(a.ItemSize, r.itemSize);

    // The storage is already gone, so a second release raises no further notice.
    kv::GrowArrayRelease(a);  // a second release does nothing visible
    EXPECT_EQ(Messages(), r.messages);
  }
}

TEST_F(GrowArrayTest, ReleasedArrayCanBeSizedAgain) {
  TGrowArray a{};
  kv::GrowArrayInit(a, sizeof(TXyz), 5);
  AppendPoints(a, 2);
  kv::GrowArrayRelease(a);
  // Delta is 0 after the release, and SetCount reads it as 5. This allocates 5 zeroed slots, too
  // small to raise a notice.
  kv::GrowArraySetCount(a, 3);  // a zero step reads as 5
  EXPECT_EQ(a.Capacity, 5);
  EXPECT_EQ(a.Count, 3);
  EXPECT_TRUE(AllZero(a.Items, 5 * sizeof(TXyz)));
  kv::GrowArrayRelease(a);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
