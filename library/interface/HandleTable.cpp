#include "interface/HandleTable.h"

namespace kv {
namespace {

// Never destroyed: buffers may be freed during process exit.
THandleTable<TDLLHiddenbuffer> &MathBuffers() {
  static auto *table = new THandleTable<TDLLHiddenbuffer>;
  return *table;
}

}  // namespace

int32_t CreateBuffer() {
  return MathBuffers().Create([](int32_t handle) { return std::make_unique<TDLLHiddenbuffer>(handle); });
}

TBufferRef FindBuffer(int32_t handle) {
  return MathBuffers().Find(handle);
}

bool FreeBuffer(int32_t handle) {
  return MathBuffers().Free(handle);
}

}  // namespace kv
