#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "hidden/WorkCrew.h"

namespace kv {
namespace {

// Every unit runs once, on the threads asked for, thread 0 being the calling thread; the checks the
// units report are all made, on the calling thread.
TEST(WorkCrew, RunsEveryUnitOnceAndMakesEveryCheckOnTheCallingThread) {
  for (int32_t threads : {1, 2, 4}) {
    for (int32_t count : {0, 1, 7, 1000}) {
      std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
      std::atomic<int32_t> maxThread{-1};
      int64_t checks = 0;
      bool offThread = false;
      std::atomic<bool> zeroOffCaller{false};
      const std::thread::id caller = std::this_thread::get_id();
      const bool done = RunCrew(
          threads, count, 3,
          [&](int32_t thread, int32_t first, int32_t last, TCrewControl &control) {
            int32_t seen = maxThread.load();
            while (thread > seen && !maxThread.compare_exchange_weak(seen, thread)) {
            }
            if (thread == 0 && std::this_thread::get_id() != caller) zeroOffCaller = true;
            for (int32_t k = first; k < last; ++k) ++runs[static_cast<size_t>(k)];
            control.Due += 2 * (last - first);
          },
          [&] {
            offThread = offThread || std::this_thread::get_id() != caller;
            ++checks;
            return false;
          });
      EXPECT_TRUE(done);
      for (const auto &r : runs) EXPECT_EQ(r.load(), 1);
      EXPECT_EQ(checks, 2 * count);
      EXPECT_FALSE(offThread);
      EXPECT_FALSE(zeroOffCaller.load());
      EXPECT_LT(maxThread.load(), threads);
    }
  }
}

// A check that asks to stop ends the work: no check follows it and the threads take no more units.
// Units from the 100th on wait for the stop on the other threads (the calling thread makes the
// checks between its own units), so that the crew cannot finish before it.
TEST(WorkCrew, StopsWhenTheCheckSaysSo) {
  std::atomic<int32_t> units{0};
  int64_t checks = 0;
  const bool done = RunCrew(
      2, 100000, 1,
      [&](int32_t thread, int32_t first, int32_t, TCrewControl &control) {
        ++units;
        ++control.Due;
        while (thread != 0 && first >= 100 && !control.Stop)
          std::this_thread::sleep_for(std::chrono::microseconds(50));
      },
      [&] { return ++checks == 10; });
  EXPECT_FALSE(done);
  EXPECT_EQ(checks, 10);
  EXPECT_LE(units.load(), 102);
}

// An exception in a unit stops the crew and reaches the caller. Units after the 50th wait for the
// stop, so that a thread that took unit 50 and was then held up by the system cannot find all the
// others done when it throws.
TEST(WorkCrew, PassesAnExceptionOfAUnitOn) {
  std::atomic<int32_t> units{0};
  EXPECT_THROW(RunCrew(
                   2, 100000, 1,
                   [&](int32_t, int32_t first, int32_t, TCrewControl &control) {
                     ++units;
                     if (first == 50) throw std::runtime_error("unit 50");
                     while (first > 50 && !control.Stop)
                       std::this_thread::sleep_for(std::chrono::microseconds(50));
                   },
                   [] { return false; }),
               std::runtime_error);
  EXPECT_LT(units.load(), 100000);
}

// An exception of the check stops the crew and reaches the caller once the threads are back.
TEST(WorkCrew, PassesAnExceptionOfTheCheckOn) {
  int64_t checks = 0;
  EXPECT_THROW(RunCrew(
                   2, 100000, 1, [&](int32_t, int32_t, int32_t, TCrewControl &control) { ++control.Due; },
                   [&]() -> bool {
                     if (++checks == 5) throw std::runtime_error("check 5");
                     return false;
                   }),
               std::runtime_error);
  EXPECT_EQ(checks, 5) << "no check after the one that threw";
}

TEST(WorkCrew, SizeFollowsTheRequestAndTheWork) {
  EXPECT_EQ(CrewSize(1, 1000, 10), 1);
  EXPECT_EQ(CrewSize(4, 1000, 10), 4);
  EXPECT_EQ(CrewSize(4, 25, 10), 3) << "no more threads than chunks";
  EXPECT_EQ(CrewSize(4, 0, 10), 1);
  EXPECT_GE(CrewSize(0, 1000000, 1), 1) << "0: one per core";
  EXPECT_EQ(CrewSize(0, 1000000, 1), std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency())));
}

}  // namespace
}  // namespace kv
