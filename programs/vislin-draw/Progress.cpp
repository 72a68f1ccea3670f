#include "Progress.h"

#include <chrono>
#include <csignal>
#include <cstdio>

#include "vislin.h"

namespace vd {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) {
  gInterrupted = 1;
}

struct TProgressState {
  double expected = 1;
  bool show = false;
  bool drawn = false;
  int64_t checks = 0;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point lastDraw;
} gState;

// The bar appears only for computations that take a noticeable time.
constexpr double kQuietSeconds = 0.5;
constexpr double kRedrawSeconds = 0.1;

void Draw(double fraction, double seconds) {
  constexpr int kWidth = 30;
  int filled = static_cast<int>(fraction * kWidth + 0.5);
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = 0;
  std::fprintf(stderr, "\rhidden lines [%s] %3d%%  %.1f s ", bar, static_cast<int>(fraction * 100 + 0.5),
               seconds);
  std::fflush(stderr);
  gState.drawn = true;
}

void CbStart(int32_t) {
  gState.checks = 0;
  gState.drawn = false;
  gState.start = gState.lastDraw = std::chrono::steady_clock::now();
}

void CbBreak(int32_t, TWordBool *stop) {
  if (gInterrupted) *stop = -1;
  // Look at the clock only now and then: the engine asks very often.
  if ((++gState.checks & 1023) != 0 || !gState.show) return;
  auto now = std::chrono::steady_clock::now();
  double seconds = std::chrono::duration<double>(now - gState.start).count();
  if (seconds < kQuietSeconds ||
      std::chrono::duration<double>(now - gState.lastDraw).count() < kRedrawSeconds)
    return;
  gState.lastDraw = now;
  double fraction = gState.checks / gState.expected;
  Draw(fraction < 0.99 ? fraction : 0.99, seconds);
}

void CbEnd(int32_t) {
  if (!gState.drawn) return;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gState.start).count();
  if (gInterrupted) {
    std::fprintf(stderr, "\rhidden lines: stopped after %.1f s%30s\n", seconds, "");
  } else {
    Draw(1.0, seconds);
    std::fputc('\n', stderr);
  }
}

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

void InstallProgress(int32_t handle, double expectedChecks, bool show) {
  gState.expected = expectedChecks > 1 ? expectedChecks : 1;
  gState.show = show;
  TKVSDData d;
  _KVSDGetData(handle, &d);
  d.StartCompute = CbStart;
  d.CheckBreak = CbBreak;
  d.EndCompute = CbEnd;
  _KVSDSetData(handle, &d);
}

int64_t BreakChecks() {
  return gState.checks;
}

}  // namespace vd
