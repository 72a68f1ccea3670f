// THandleTable, the table behind the KVSD and KVOD handles: handles, ownership of the objects,
// objects pinned by a running call, a failing creation, and use from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "interface/HandleTable.h"

namespace {

// Counts its live instances.
struct TProbe {
  explicit TProbe(int32_t handle) : Handle(handle) { ++Live; }
  ~TProbe() { --Live; }
  TProbe(const TProbe &) = delete;
  TProbe &operator=(const TProbe &) = delete;
  int32_t Handle;
  static std::atomic<int> Live;
};
std::atomic<int> TProbe::Live{0};

using TTable = kv::THandleTable<TProbe>;

int32_t Make(TTable &table) {
  return table.Create([](int32_t handle) { return std::make_unique<TProbe>(handle); });
}

class HandleTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TProbe::Live, 0); }
  void TearDown() override {
    table.FreeAll();
    EXPECT_EQ(TProbe::Live, 0);
  }
  TTable table;
};

TEST_F(HandleTable, HandsOutIncreasingHandlesAndDestroysOnFree) {
  EXPECT_EQ(Make(table), 1);
  EXPECT_EQ(Make(table), 2);
  EXPECT_EQ(Make(table), 3);
  EXPECT_EQ(TProbe::Live, 3);
  EXPECT_EQ(table.Find(2)->Handle, 2);

  EXPECT_TRUE(table.Free(2));
  EXPECT_EQ(TProbe::Live, 2);
  EXPECT_FALSE(table.Find(2));
  EXPECT_FALSE(table.Free(2));
  EXPECT_FALSE(table.Free(0));
  EXPECT_FALSE(table.Find(0));
  EXPECT_EQ(Make(table), 4) << "a freed handle is not handed out again soon";

  table.FreeAll();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(TProbe::Live, 0);
}

// A buffer freed while a call still uses it (from inside one of its own callbacks) leaves the
// table at once but lives until the call lets go of it.
TEST_F(HandleTable, PinnedObjectIsDestroyedWhenTheLastPinGoes) {
  const int32_t h = Make(table);
  TTable::TRef outer = table.Find(h);
  TTable::TRef inner = table.Find(h);
  ASSERT_TRUE(outer && inner);
  EXPECT_TRUE(table.Free(h));
  EXPECT_FALSE(table.Find(h)) << "the handle is refused at once";
  EXPECT_FALSE(table.Free(h));
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(outer->Handle, h) << "the object itself still lives";
  EXPECT_NE(Make(table), h);

  TTable::TRef moved = std::move(inner);
  inner = TTable::TRef();
  EXPECT_EQ(TProbe::Live, 2);
  outer = nullptr;
  EXPECT_EQ(TProbe::Live, 2);
  moved = nullptr;
  EXPECT_EQ(TProbe::Live, 1);
}

TEST_F(HandleTable, FailingCreationLeavesTheTableAsItWas) {
  EXPECT_EQ(Make(table), 1);
  EXPECT_THROW(table.Create([](int32_t) -> std::unique_ptr<TProbe> { throw std::bad_alloc(); }),
               std::bad_alloc);
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_EQ(TProbe::Live, 1);
  EXPECT_EQ(Make(table), 2);
}

TEST_F(HandleTable, ThreadsCreatingFindingAndFreeingShareTheTable) {
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int k = 0; k < 500; ++k) {
        const int32_t h = Make(table);
        if (TTable::TRef ref = table.Find(h)) {
          if (ref->Handle != h) ++mismatches;
          if (!table.Free(h)) ++mismatches;
        } else {
          ++mismatches;
        }
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(TProbe::Live, 0);
}

}  // namespace
