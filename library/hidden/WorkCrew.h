// Runs the numbered work units of a computation on several threads. The threads take chunks of
// units in order from a shared counter; the calling thread is one of them. Between its chunks, and
// while it waits for the others at the end, it calls the caller's break check on the threads'
// behalf as many times as a computation on one thread would have, so that progress shown from that
// check moves as before, a break request stops the threads after the units they are working on,
// and the caller's callbacks are only ever called on the calling thread.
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
// threads (numbered 0 .. threads - 1; 0 is the calling thread). body reports the break checks it
// passes by adding them to control.Due and ends early when control.Stop is set. check() is called
// on the calling thread once for every check reported, after each of its own chunks and while it
// waits for the others; when it returns true, the threads are stopped. Returns false when stopped.
// An exception thrown by body or by check stops the other threads and is rethrown here once they
// are back. When no other thread can be started, the calling thread does all the work.
bool RunCrew(
    int32_t threads, int32_t count, int32_t chunk,
    const std::function<void(int32_t thread, int32_t first, int32_t last, TCrewControl &control)> &body,
    const std::function<bool()> &check);

// The number of threads a computation runs with: requested (0: one per processor core), at most
// one per chunk of work.
int32_t CrewSize(int32_t requested, int32_t count, int32_t chunk);

}  // namespace kv
