// The owning lists of point arrays.
#include <gtest/gtest.h>

#include "geometry/PointLists.h"
#include "support/notice_recorder.h"

namespace {

using kv::TGrowArray;
using kv::TXyz;

// The fixture counts release notices, which here reveal how many arrays a list releases.
class PointListsTest : public kvtest::NoticeRecorder {};

// Arrays large enough that releasing each one raises exactly one notice, which makes the
// releases that a list performs countable.
template <class List>
void AddLargeArrays(List &list, int n, int32_t points) {
  // Every count here puts the array over 100000 bytes, so releasing it raises exactly one notice.
  for (int i = 0; i < n; ++i) kv::GrowArraySetCount(list.AddArray(), points);
}

// AddArray returns a reference to a new array initialised with a step of 5. The element size
// follows the list type: 24, 16 or 8 bytes.
TEST_F(PointListsTest, AddArrayCreatesAnEmptyArrayOfTheListsElementSize) {
  kv::TlistOFxyzArray xyz;
  kv::TlistOFXYArray xy;
  kv::TlistOFXYiArray xyi;
  struct Row {
    const char *name;
    kv::TPointArrayList *list;
    int32_t itemSize;
  } rows[] = {
      {"TXyz arrays", &xyz, 24},
      {"TXY arrays", &xy, 16},
      {"TXYi arrays", &xyi, 8},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.list->Count(), 0);
    TGrowArray &first = r.list->AddArray();
    TGrowArray &second = r.list->AddArray();
    EXPECT_EQ(r.list->Count(), 2);
    // Arrays(i) gives the same record AddArray returned, and the first reference still matches
    // after a second AddArray.
    EXPECT_EQ(&r.list->Arrays(0), &first);
    EXPECT_EQ(&r.list->Arrays(1), &second);
    EXPECT_EQ(first.SelfRef, &first);
    EXPECT_EQ(first.ItemSize, r.itemSize);
    EXPECT_EQ(first.Delta, 5);
    EXPECT_EQ(first.Capacity, 5);
    EXPECT_EQ(first.Count, 0);
    EXPECT_NE(first.Items, nullptr);
  }
}

TEST_F(PointListsTest, DestructionReleasesEveryArray) {
  {
    kv::TlistOFxyzArray list;
    AddLargeArrays(list, 3, 5000);  // 120000 bytes each
  }
  // Messages() is cumulative across the three scopes: 3, then 3 + 2, then 5 + 2.
  EXPECT_EQ(Messages(), 3);
  {
    kv::TlistOFXYArray list;
    AddLargeArrays(list, 2, 7000);  // 112000 bytes each
  }
  EXPECT_EQ(Messages(), 5);
  {
    kv::TlistOFXYiArray list;
    AddLargeArrays(list, 2, 13000);  // 104000 bytes each
  }
  EXPECT_EQ(Messages(), 7);
}

TEST_F(PointListsTest, ClearReleasesTheArraysAndTheListCanBeFilledAgain) {
  kv::TlistOFxyzArray list;
  AddLargeArrays(list, 3, 5000);
  // Clear releases each array, raising three notices, and leaves an empty list that accepts new
  // arrays.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Messages(), 3);

  TGrowArray &a = list.AddArray();
  TXyz p{1, 2, 3};
  kv::GrowArrayAppend(a, &p);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(kv::GrowItems<TXyz>(list.Arrays(0))[0].z, 3);
}

TEST_F(PointListsTest, ListAssignReplacesDestinationWithIndependentCopies) {
  kv::TlistOFxyzArray src;
  for (int n = 1; n <= 3; ++n) {
    TGrowArray &a = src.AddArray();
    for (int i = 0; i < n; ++i) {
      TXyz p{double(n), double(i), 0};
      kv::GrowArrayAppend(a, &p);
    }
  }
  kv::TlistOFxyzArray dst;
  for (int i = 0; i < 4; ++i) dst.AddArray();

  // The source comes first. The destination's four arrays are dropped and replaced by three
  // copies, each with its own storage.
  kv::ListAssign(src, dst);
  ASSERT_EQ(dst.Count(), 3);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const TGrowArray &copy = dst.Arrays(n - 1);
    EXPECT_NE(copy.Items, src.Arrays(n - 1).Items);
    ASSERT_EQ(copy.Count, n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(kv::GrowItems<TXyz>(copy)[i].x, n);
      EXPECT_EQ(kv::GrowItems<TXyz>(copy)[i].y, i);
    }
  }
  // Changing the source afterwards leaves the copy at its old value, 1.
  kv::GrowItems<TXyz>(src.Arrays(0))[0].x = 99;
  EXPECT_EQ(kv::GrowItems<TXyz>(dst.Arrays(0))[0].x, 1);

  // Assigning a list to itself keeps its count and the contents of its arrays.
  kv::ListAssign(dst, dst);  // assigning a list to itself keeps it
  EXPECT_EQ(dst.Count(), 3);
  EXPECT_EQ(dst.Arrays(2).Count, 3);
}

}  // namespace
