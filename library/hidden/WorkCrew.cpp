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
  std::exception_ptr failure;       // the first exception of body
  std::exception_ptr checkFailure;  // what check threw

  // Takes the chunks of one thread until there are none left or the work is stopped.
  // between runs after each chunk.
  auto work = [&](int32_t thread, const std::function<void()> &between) {
    try {
      while (!control.Stop.load(std::memory_order_relaxed)) {
        const int32_t first = next.fetch_add(chunk, std::memory_order_relaxed);
        if (first >= count) break;
        body(thread, first, std::min(count, first + chunk), control);
        if (between) between();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
      control.Stop = true;
    }
  };

  // The break checks the threads have reported so far, asked on the calling thread. A check that
  // throws ends the computation like a break request; its exception leaves once the threads are
  // back.
  int64_t issued = 0;
  bool stopped = false;
  auto drain = [&] {
    if (checkFailure) return;
    try {
      const int64_t due = control.Due.load(std::memory_order_acquire);
      while (!stopped && issued < due) {
        ++issued;
        if (check()) {
          stopped = true;
          control.Stop = true;
        }
      }
    } catch (...) {
      checkFailure = std::current_exception();
      control.Stop = true;
    }
  };

  std::vector<std::thread> crew;
  crew.reserve(static_cast<size_t>(threads));
  for (int32_t t = 1; t < threads; ++t) {
    try {
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++running;
      }
      crew.emplace_back([&, t] {
        work(t, nullptr);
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
  work(0, drain);

  // The checks of the others, as they report them, until every thread has ended.
  for (;;) {
    bool done;
    {
      std::unique_lock<std::mutex> lock(mutex);
      done = finished.wait_for(lock, std::chrono::milliseconds(1), [&] { return running == 0; });
    }
    drain();
    if (done) break;
  }
  for (std::thread &t : crew) t.join();
  if (checkFailure) std::rethrow_exception(checkFailure);
  if (failure) std::rethrow_exception(failure);
  return !stopped && !control.Stop.load();
}

}  // namespace kv
