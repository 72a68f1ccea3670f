#include "interface/HandleTable.h"

#include <limits>
#include <mutex>
#include <unordered_map>

namespace kv {
namespace {

struct TTable {
  std::mutex lock;
  std::unordered_map<int32_t, TBufferRef> live;
  int32_t last = 0;
};

TTable &Table() {
  static TTable *table = new TTable;  // never destroyed: buffers may be freed during process exit
  return *table;
}

}  // namespace

int32_t CreateBuffer() {
  TTable &t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  int32_t handle = t.last;
  do {
    handle = handle == std::numeric_limits<int32_t>::max() ? 1 : handle + 1;
  } while (t.live.count(handle) != 0);
  auto buffer = std::make_shared<TDLLHiddenbuffer>(handle);
  t.live.emplace(handle, buffer);
  t.last = handle;
  return handle;
}

TBufferRef FindBuffer(int32_t handle) {
  TTable &t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.live.find(handle);
  return it == t.live.end() ? nullptr : it->second;
}

bool FreeBuffer(int32_t handle) {
  TBufferRef doomed;
  {
    TTable &t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.live.find(handle);
    if (it == t.live.end()) return false;
    doomed = std::move(it->second);
    t.live.erase(it);
  }
  return true;  // doomed is destroyed here, outside the lock, unless a running call still holds it
}

}  // namespace kv
