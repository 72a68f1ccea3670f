// What the engine's callbacks of one buffer work with. The buffer's UserData1 points at it, so
// that each drawing reaches its own state and any number of drawings can run at once.
#pragma once

#include <cstdint>

namespace vislin {

struct TStrokeCollector;
struct TBreakCounter;

struct TBufferState {
  TStrokeCollector *strokes = nullptr;  // while the engine draws (KVSDDraw)
  TBreakCounter *breaks = nullptr;      // while the engine computes, when progress is asked for
};

// Stores state in the buffer's UserData1.
void AttachState(int32_t handle, TBufferState *state);

// Forgets this thread's memo of the buffer's state; call it when the drawing ends, before the
// state goes.
void DetachState(int32_t handle);

// Attaches a state for the life of the guard.
class TAttachedState {
 public:
  TAttachedState(int32_t handle, TBufferState *state) : handle_(handle) { AttachState(handle, state); }
  ~TAttachedState() { DetachState(handle_); }
  TAttachedState(const TAttachedState &) = delete;
  TAttachedState &operator=(const TAttachedState &) = delete;

 private:
  int32_t handle_;
};

// The state stored in the buffer's UserData1; nullptr when the handle is unknown or holds none.
TBufferState *StateOfBuffer(int32_t handle);

}  // namespace vislin
