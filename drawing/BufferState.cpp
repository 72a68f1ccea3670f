#include "BufferState.h"

#include "vislin.h"

namespace vislin {

void AttachState(int32_t handle, TBufferState *state) {
  TKVSDData d{};
  if (_KVSDGetData(handle, &d) != 0) return;
  d.UserData1 = reinterpret_cast<intptr_t>(state);
  _KVSDSetData(handle, &d);
}

TBufferState *StateOfBuffer(int32_t handle) {
  TKVSDData d{};
  if (_KVSDGetData(handle, &d) != 0) return nullptr;
  return reinterpret_cast<TBufferState *>(d.UserData1);
}

}  // namespace vislin
