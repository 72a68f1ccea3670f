#include "BreakCounter.h"

#include "BufferState.h"
#include "vislin.h"

namespace vislin {
namespace {

TBreakCounter *CounterOf(int32_t handle) {
  TBufferState *state = StateOfBuffer(handle);
  return state ? state->breaks : nullptr;
}

// Asks the caller's callback; an exception it throws is kept for after the computation, since it
// must not pass through the engine.
void Report(TBreakCounter &c, double fraction) {
  if (c.stopped) return;
  try {
    if (c.progress && *c.progress && (*c.progress)(fraction)) c.stopped = true;
    if (!c.stopped && c.stop && *c.stop && (*c.stop)()) c.stopped = true;
  } catch (...) {
    c.failure = std::current_exception();
    c.stopped = true;
  }
}

void CbStart(int32_t handle) {
  TBreakCounter *c = CounterOf(handle);
  if (!c) return;
  c->checks = 0;
  Report(*c, 0);
}

void CbBreak(int32_t handle, TWordBool *stop) {
  TBreakCounter *c = CounterOf(handle);
  if (!c) return;
  // The engine asks very often: the callback hears of it only now and then.
  if ((++c->checks & 1023) == 0) {
    const double fraction = static_cast<double>(c->checks) / c->expected;
    Report(*c, fraction < 0.99 ? fraction : 0.99);
  }
  if (c->stopped) *stop = -1;
}

void CbEnd(int32_t handle) {
  TBreakCounter *c = CounterOf(handle);
  if (!c || c->stopped) return;
  Report(*c, 1);
  // The computation is complete: a stop asked for now comes too late to matter.
  if (!c->failure) c->stopped = false;
}

}  // namespace

void InstallBreakCounter(int32_t handle) {
  TKVSDData d;
  _KVSDGetData(handle, &d);
  d.StartCompute = CbStart;
  d.CheckBreak = CbBreak;
  d.EndCompute = CbEnd;
  _KVSDSetData(handle, &d);
}

}  // namespace vislin
