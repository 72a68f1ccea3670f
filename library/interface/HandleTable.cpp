#include "interface/HandleTable.h"

namespace kv {
namespace {

// Never destroyed: buffers may be freed during process exit.
THandleTable<TDLLHiddenbuffer> &Table() {
  static auto *table = new THandleTable<TDLLHiddenbuffer>;
  return *table;
}

}  // namespace

int32_t CreateBuffer() {
  return Table().Create([](int32_t handle) { return std::make_unique<TDLLHiddenbuffer>(handle); });
}

TBufferRef FindBuffer(int32_t handle) {
  return Table().Find(handle);
}

bool FreeBuffer(int32_t handle) {
  return Table().Free(handle);
}

}  // namespace kv
