#include "BufferState.h"

#include "vislin.h"

namespace vislin {
namespace {

// The engine asks its callbacks tens of millions of times in a large drawing (a break check per
// polygon pair, a pen move per edge), and looking a handle up in the library takes its lock and
// copies the whole settings record. So each thread remembers the last buffer whose state it
// looked up. Handles are not reused while buffers live (nor soon after they are freed), and the
// memo is dropped when its drawing ends, so a remembered state is never another drawing's.
struct TStateMemo {
  int32_t handle = 0;
  TBufferState *state = nullptr;
};
thread_local TStateMemo memo;

}  // namespace

void AttachState(int32_t handle, TBufferState *state) {
  TKVSDData d{};
  if (_KVSDGetData(handle, &d) != 0) return;
  d.UserData1 = reinterpret_cast<intptr_t>(state);
  _KVSDSetData(handle, &d);
  memo = {handle, state};
}

void DetachState(int32_t handle) {
  if (memo.handle == handle) memo = {};
}

TBufferState *StateOfBuffer(int32_t handle) {
  if (handle != 0 && memo.handle == handle) return memo.state;
  TKVSDData d{};
  if (_KVSDGetData(handle, &d) != 0) return nullptr;
  auto *state = reinterpret_cast<TBufferState *>(d.UserData1);
  if (state != nullptr) memo = {handle, state};
  return state;
}

}  // namespace vislin
