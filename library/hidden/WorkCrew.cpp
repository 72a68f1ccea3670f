#include "hidden/WorkCrew.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kv {

int32_t CrewSize(int32_t requested, int32_t count, int32_t chunk) {
  int32_t threads = requested;
  if (threads <= 0) threads = static_cast<int32_t>(std::thread::hardware_concurrency());
  if (threads < 1) threads = 1;
  const int32_t chunks = chunk > 0 ? (count + chunk - 1) / chunk : count;
  return std::max(1, std::min(threads, chunks));
}

bool RunCrew(
    int32_t threads, int32_t count, int32_t chunk,
    const std::function<void(int32_t thread, int32_t first, int32_t last, TCrewControl &control)> &body,
    const std::function<bool()> &check) {
  if (chunk < 1) chunk = 1;
  TCrewControl control;
  std::atomic<int32_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  int32_t running = 0;
  std::exception_ptr failure;

  auto work = [&](int32_t thread) {
    try {
      while (!control.Stop.load(std::memory_order_relaxed)) {
        const int32_t first = next.fetch_add(chunk, std::memory_order_relaxed);
        if (first >= count) break;
        body(thread, first, std::min(count, first + chunk), control);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
      control.Stop = true;
    }
  };

  std::vector<std::thread> crew;
  crew.reserve(static_cast<size_t>(threads));
  for (int32_t t = 0; t < threads; ++t) {
    try {
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++running;
      }
      crew.emplace_back([&, t] {
        work(t);
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        finished.notify_one();
      });
    } catch (const std::system_error &) {
      std::lock_guard<std::mutex> lock(mutex);
      --running;
      break;  // no more threads to be had: those started do the work
    }
  }
  if (crew.empty()) work(0);

  // The break checks, as the threads report them, until every thread has ended.
  int64_t issued = 0;
  bool stopped = false;
  auto drain = [&] {
    const int64_t due = control.Due.load(std::memory_order_acquire);
    while (!stopped && issued < due) {
      ++issued;
      if (check()) {
        stopped = true;
        control.Stop = true;
      }
    }
  };
  for (;;) {
    bool done;
    {
      std::unique_lock<std::mutex> lock(mutex);
      done = finished.wait_for(lock, std::chrono::milliseconds(1), [&] { return running == 0; });
    }
    try {
      drain();
    } catch (...) {
      // A check that throws ends the computation like a break request, once the threads are back.
      control.Stop = true;
      for (std::thread &t : crew) t.join();
      throw;
    }
    if (done) break;
  }
  for (std::thread &t : crew) t.join();
  if (failure) std::rethrow_exception(failure);
  return !stopped && !control.Stop.load();
}

}  // namespace kv
