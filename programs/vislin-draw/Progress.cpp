#include "Progress.h"

#include <csignal>
#include <cstdio>

namespace vislin {
namespace {

// The program's Ctrl-C flag: a signal handler can set nothing else safely.
volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) {
  gInterrupted = 1;
}

// The bar appears only for computations that take a noticeable time.
constexpr double kQuietSeconds = 0.5;
constexpr double kRedrawSeconds = 0.1;

}  // namespace

void CatchInterrupt() {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;  // a second Ctrl-C ends the program at once
  sigaction(SIGINT, &sa, nullptr);
}

bool Interrupted() {
  return gInterrupted != 0;
}

void RequestInterrupt() {
  gInterrupted = 1;
}

void ClearInterrupt() {
  gInterrupted = 0;
}

double TProgressBar::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void TProgressBar::Draw(double fraction, double seconds) {
  constexpr int kWidth = 30;
  int filled = static_cast<int>(fraction * kWidth + 0.5);
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = 0;
  std::fprintf(stderr, "\rhidden lines [%s] %3d%%  %.1f s ", bar, static_cast<int>(fraction * 100 + 0.5),
               seconds);
  std::fflush(stderr);
  drawn_ = true;
}

bool TProgressBar::Update(double fraction) {
  const auto now = std::chrono::steady_clock::now();
  if (fraction <= 0) {  // the computation starts
    drawn_ = false;
    start_ = lastDraw_ = now;
  } else if (fraction >= 1) {  // and ends; the cleaning of the strokes after it reports 1 again
    if (drawn_) {
      Draw(1.0, Seconds());
      std::fputc('\n', stderr);
      drawn_ = false;
    }
  } else if (show_) {
    const double seconds = std::chrono::duration<double>(now - start_).count();
    if (seconds >= kQuietSeconds &&
        std::chrono::duration<double>(now - lastDraw_).count() >= kRedrawSeconds) {
      lastDraw_ = now;
      Draw(fraction, seconds);
    }
  }
  return Interrupted();
}

void TProgressBar::Stopped() {
  if (drawn_) std::fprintf(stderr, "\rhidden lines: stopped after %.1f s%30s\n", Seconds(), "");
  drawn_ = false;
}

}  // namespace vislin
