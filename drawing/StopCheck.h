// Long work of the drawing layer outside the engine (cleaning the feature strokes) made stoppable
// the way the engine's computation is: the caller's progress and stop callbacks are asked now and
// then as the work goes on, and either can ask for a stop.
#pragma once

#include <cstdint>
#include <functional>

namespace vislin {

class TStopCheck {
 public:
  // The callbacks are asked after every kAskEvery units of work. A unit is a small step of bounded
  // cost (a grid cell entered, a segment measured against a point), so that the callbacks are
  // asked often however the work is shaped, and the count tells how much work was done.
  static constexpr uint64_t kAskEvery = uint64_t{1} << 16;

  // Asks nothing and never stops; counts the work all the same.
  TStopCheck() = default;
  // Asks the callbacks (either may be null or empty). progress is told fraction 1: the engine's
  // computation, which the fractions measure, is done when this work runs; its answer, like the
  // stop callback's, says whether to stop. They are asked at the same times, stop only when
  // progress did not ask for a stop already. What they throw passes to the caller.
  TStopCheck(const std::function<bool(double)> *progress, const std::function<bool()> *stop)
      : progress_(progress), stop_(stop) {}

  // Counts units of work done; returns whether to stop. Once a stop is asked for it stays asked
  // for, and the callbacks are not asked again.
  bool Add(uint64_t units = 1) {
    work_ += units;
    if (work_ >= nextAsk_ && !stopped_) Ask();
    return stopped_;
  }
  bool Stopped() const { return stopped_; }
  // The units of work counted so far.
  uint64_t Work() const { return work_; }

 private:
  void Ask();

  const std::function<bool(double)> *progress_ = nullptr;
  const std::function<bool()> *stop_ = nullptr;
  uint64_t work_ = 0;
  uint64_t nextAsk_ = kAskEvery;
  bool stopped_ = false;
};

}  // namespace vislin
