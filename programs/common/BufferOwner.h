// The window a math buffer's callbacks draw into: the programs keep it in the buffer's UserData1.
#pragma once

#include <cstdint>

#include "vislin.h"

// The window of type TWindow stored in the user data of the math buffer handle; nullptr when the
// handle is unknown or holds none.
template <class TWindow>
TWindow *WindowOfBuffer(int32_t handle) {
  TKVSDData rec{};
  if (_KVSDGetData(handle, &rec) != 0) return nullptr;
  return reinterpret_cast<TWindow *>(rec.UserData1);
}
