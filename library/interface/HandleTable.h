// The table of live math buffers behind the KVSD handles. Handles are handed out in increasing
// order (never 0, not reused soon after a free) and looked up under a lock, so that buffers used
// on different threads do not interfere. A lookup keeps the buffer alive for the whole export
// call, so a buffer freed from inside one of its own callbacks is destroyed only when that call
// returns.
#pragma once

#include <memory>

#include "interface/DLLHiddenbuffer.h"

namespace kv {

using TBufferRef = std::shared_ptr<TDLLHiddenbuffer>;

// Creates a buffer and returns its new handle.
int32_t CreateBuffer();
// The live buffer of handle, or null.
TBufferRef FindBuffer(int32_t handle);
// Removes handle from the table; returns false when it was not live.
bool FreeBuffer(int32_t handle);

}  // namespace kv
