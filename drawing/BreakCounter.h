// Progress of the engine's computation: its break checks counted against an estimate of their
// number, reported to the caller's callback now and then, whose answer can stop the computation.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

namespace vislin {

struct TBreakCounter {
  const std::function<bool(double)> *progress = nullptr;  // the caller's callbacks; either may be
  const std::function<bool()> *stop = nullptr;            // null or empty
  double expected = 1;                                    // estimated number of checks
  int64_t checks = 0;
  bool stopped = false;        // the callback asked for a stop
  std::exception_ptr failure;  // what the callback threw; the computation stops
};

// Connects the start, break and end callbacks of the buffer, which find the counter through the
// buffer's TBufferState. The progress callback is called with 0 when the computation starts, every
// 1024 checks with the estimated fraction done (at most 0.99), and with 1 when it ends without a
// stop; the stop callback at the same times.
void InstallBreakCounter(int32_t handle);

}  // namespace vislin
