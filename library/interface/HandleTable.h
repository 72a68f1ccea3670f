// The tables of live buffers behind the exported handles: THandleTable, shared by the math buffers
// (KVSD) and the OpenGL buffers (KVOD).
//
// A table owns its objects (std::unique_ptr): an object is made before its entry, and a failed
// insert destroys it again. Handles are handed out in increasing order (never 0, not reused soon
// after a free: after INT32_MAX the count starts again at 1 and skips live handles), and the table
// is used under a lock, so that buffers used on different threads do not interfere. A lookup pins
// the object for the whole export call: an object freed while pinned (from inside one of its own
// callbacks, say) leaves the table at once, so that its handle is refused from then on, but is
// destroyed only when the last pin goes. Objects are always destroyed outside the lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "interface/DLLHiddenbuffer.h"

namespace kv {

template <class T>
class THandleTable {
  struct TSlot {
    std::unique_ptr<T> object;
    int32_t pins = 0;
    bool freed = false;  // out of the table; destroyed when the last pin goes
  };

 public:
  // A pinned object of the table, or nothing. Movable, not copyable.
  class TRef {
   public:
    TRef() = default;
    TRef(std::nullptr_t) {}  // so that a lookup can return nullptr
    TRef(TRef &&other) noexcept
        : table_(std::exchange(other.table_, nullptr)),
          handle_(other.handle_),
          slot_(std::exchange(other.slot_, nullptr)) {}
    TRef &operator=(TRef &&other) noexcept {
      if (this != &other) {
        Release();
        table_ = std::exchange(other.table_, nullptr);
        handle_ = other.handle_;
        slot_ = std::exchange(other.slot_, nullptr);
      }
      return *this;
    }
    TRef(const TRef &) = delete;
    TRef &operator=(const TRef &) = delete;
    ~TRef() { Release(); }

    explicit operator bool() const { return slot_ != nullptr; }
    T *get() const { return slot_ ? slot_->object.get() : nullptr; }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }

   private:
    friend class THandleTable;
    TRef(THandleTable *table, int32_t handle, TSlot *slot) : table_(table), handle_(handle), slot_(slot) {}
    void Release() {
      if (slot_ != nullptr) std::exchange(table_, nullptr)->Unpin(handle_, std::exchange(slot_, nullptr));
    }

    THandleTable *table_ = nullptr;
    int32_t handle_ = 0;
    TSlot *slot_ = nullptr;
  };

  // Makes an object with make(handle), which returns a std::unique_ptr<T>, and enters it under a
  // new handle, which is returned. Whatever make or the insert throws passes through, and the
  // table is as before.
  template <class Make>
  int32_t Create(Make &&make) {
    TSlot slot;  // keeps the object when the insert fails; it is then destroyed outside the lock
    std::lock_guard<std::mutex> guard(lock_);
    int32_t handle = last_;
    do {
      handle = handle == std::numeric_limits<int32_t>::max() ? 1 : handle + 1;
    } while (slots_.count(handle) != 0);
    slot.object = make(handle);
    slots_.emplace(handle, std::move(slot));
    last_ = handle;
    return handle;
  }

  // The live object of handle, pinned; empty when the handle is not live.
  TRef Find(int32_t handle) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = slots_.find(handle);
    if (it == slots_.end() || it->second.freed) return nullptr;
    ++it->second.pins;
    return TRef(this, handle, &it->second);
  }

  // Takes handle out of the table; false when it was not live. The object is destroyed now, or
  // when the last pin of it goes.
  bool Free(int32_t handle) {
    std::unique_ptr<T> doomed;  // destroyed after the lock is released
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = slots_.find(handle);
    if (it == slots_.end() || it->second.freed) return false;
    if (it->second.pins > 0) {
      it->second.freed = true;
    } else {
      doomed = std::move(it->second.object);
      slots_.erase(it);
    }
    return true;
  }

  // Frees every live handle, in increasing order.
  void FreeAll() {
    for (;;) {
      int32_t handle = 0;
      {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto &entry : slots_) {
          if (!entry.second.freed) {
            handle = entry.first;
            break;
          }
        }
      }
      if (handle == 0 || !Free(handle)) return;
    }
  }

  // The number of live handles.
  size_t Count() {
    std::lock_guard<std::mutex> guard(lock_);
    size_t count = 0;
    for (const auto &entry : slots_)
      if (!entry.second.freed) ++count;
    return count;
  }

 private:
  void Unpin(int32_t handle, TSlot *slot) {
    std::unique_ptr<T> doomed;  // destroyed after the lock is released
    std::lock_guard<std::mutex> guard(lock_);
    if (--slot->pins > 0 || !slot->freed) return;
    doomed = std::move(slot->object);
    slots_.erase(handle);
  }

  std::mutex lock_;
  std::map<int32_t, TSlot> slots_;  // the elements stay in place while others come and go
  int32_t last_ = 0;
};

// ---- The math buffers ----

using TBufferRef = THandleTable<TDLLHiddenbuffer>::TRef;

// Creates a buffer and returns its new handle.
int32_t CreateBuffer();
// The live buffer of handle, pinned, or empty.
TBufferRef FindBuffer(int32_t handle);
// Removes handle from the table; returns false when it was not live.
bool FreeBuffer(int32_t handle);

}  // namespace kv
