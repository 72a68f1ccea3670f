// Runs the numbered work units of a computation on several threads. The threads take chunks of
// units in order from a shared counter; the calling thread computes nothing: it waits, and on the
// threads' behalf calls the caller's break check as many times as a computation on one thread
// would have, so that progress shown from that check moves as before and a break request stops
// the threads after the units they are working on.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace kv {

// What the threads of a crew share with the calling thread.
struct TCrewControl {
  std::atomic<bool> Stop{false};  // set when the work is to end early
  std::atomic<int64_t> Due{0};    // break checks the threads have passed
};

// Runs body(thread, first, last, control) over chunks [first, last) of [0, count) on threads
// threads (numbered 0 .. threads - 1). body reports the break checks it passes by adding them to
// control.Due and ends early when control.Stop is set. Meanwhile check() is called on the calling
// thread once for every check reported; when it returns true, the threads are stopped. Returns
// false when stopped. An exception thrown by body stops the other threads and is rethrown here.
// When no thread can be started, the calling thread does the work itself.
bool RunCrew(
    int32_t threads, int32_t count, int32_t chunk,
    const std::function<void(int32_t thread, int32_t first, int32_t last, TCrewControl &control)> &body,
    const std::function<bool()> &check);

// The number of threads a computation runs with: requested (0: one per processor core), at most
// one per chunk of work.
int32_t CrewSize(int32_t requested, int32_t count, int32_t chunk);

}  // namespace kv
