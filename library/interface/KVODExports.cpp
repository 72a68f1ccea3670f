// The exported KVOD functions: handle lookup, record translation and error capture around the
// OpenGL hidden buffer. No algorithm lives here.
#include <cstddef>
#include <string>

#include "interface/DLLOglHiddenbuffer.h"
#include "interface/ErrorState.h"
#include "interface/FrameworkStart.h"
#include "opengl/_KvOglCanvas.h"
#include "opengl/kvopengl_x11.h"
#include "vislin.h"

namespace {

// Fixes each field's byte offset, including a two-byte ClockWise at 4 that puts HiddenLineRemoval
// at 6, so the record copied in and out keeps the layout the exported header gives it.
static_assert(offsetof(TOglSettings, UnitsPerCM) == 0 && offsetof(TOglSettings, ClockWise) == 4 &&
                  offsetof(TOglSettings, HiddenLineRemoval) == 6 && offsetof(TOglSettings, PenColor) == 8 &&
                  offsetof(TOglSettings, UserData1) == 12 && offsetof(TOglSettings, UserData2) == 16 &&
                  offsetof(TOglSettings, Reserved) == 20,
              "OpenGL settings record layout");

// The buffer of handle, or null with the thread's last error set.
kv::TOglBufferRef LookupOglBuffer(int32_t handle) {
  // Clearing first means a lookup that succeeds leaves no text from an earlier call on this
  // thread.
  kv::ClearLastError();
  kv::TOglBufferRef buffer = kv::FindOglBuffer(handle);
  if (!buffer) kv::SetLastError("Invalid OpenGL buffer handle (" + std::to_string(handle) + ")");
  return buffer;
}

// Runs body on the buffer of handle, pinned for the call; errors become the thread's last error.
template <class Body>
void WithBuffer(int32_t handle, Body &&body) {
  // The pin held by b lasts until this function returns, so a KVODFree from inside body only marks
  // the buffer as freed and its destruction waits for this call to end.
  kv::TOglBufferRef b = LookupOglBuffer(handle);
  if (!b) return;
  kv::GuardCall<int>(0, [&] {
    body(*b);
    return 0;
  });
}

// The window that has the X input focus; 0 when there is none (or no X server).
Window FocusWindow() {
  // Either the display or the XGetInputFocus pointer may be null, and both cases mean no focus
  // window.
  auto *display = static_cast<Display *>(kv::OglCanvasDisplay());
  if (display == nullptr || kv::x11::XGetInputFocus == nullptr) return 0;
  Window focus = 0;
  int revert = 0;
  kv::x11::XGetInputFocus(display, &focus, &revert);
  // PointerRoot names no window of a program.
  return focus == PointerRoot ? 0 : focus;
}

int32_t AddRing(int32_t handle, int32_t count, const TXyz *points, bool hole) {
  kv::TOglBufferRef b = LookupOglBuffer(handle);
  if (!b) return -1;
  // A negative count, or a positive count with null points, is refused before the buffer is
  // touched; a count of 0 with null points is passed on to the engine.
  if (count < 0 || (count > 0 && points == nullptr)) {
    kv::SetLastError("Invalid point array (" + std::to_string(count) + " points)");
    return -1;
  }
  return kv::GuardCall<int32_t>(-1, [&] {
    const auto *p = reinterpret_cast<const kv::TXyz *>(points);
    if (!hole) return b->AddContour(count, p);
    // AddHole returns a negative index when the buffer has no contour yet; only that case gets a
    // message here, and the negative index is returned as it is.
    const int32_t index = b->AddHole(count, p);
    if (index < 0) kv::SetLastError("A hole needs a contour before it");
    return index;
  });
}

}  // namespace

extern "C" {

VISLIN_API int32_t KVODCreate(uintptr_t WindowId) {
  kv::ClearLastError();
  // The checks run in order (X display, OpenGL entry points, window), and each failure returns 0,
  // a value the handle table never hands out.
  return kv::GuardCall<int32_t>(0, [&]() -> int32_t {
    if (kv::OglCanvasDisplay() == nullptr) {
      kv::SetLastError("No X display");
      return 0;
    }
    if (kv::gl::glXCreateContext == nullptr || kv::gl::glBegin == nullptr) {
      kv::SetLastError("No OpenGL library");
      return 0;
    }
    // A WindowId of 0 asks for the focused window; for example, KVODCreate(0) with nothing focused
    // ends with "No window".
    const uintptr_t window = WindowId != 0 ? WindowId : FocusWindow();
    if (window == 0) {
      kv::SetLastError("No window");
      return 0;
    }
    // The framework is started only after every check has passed, so a failed create leaves it
    // unstarted; StartFramework runs its start only once.
    kv::StartFramework();
    return kv::CreateOglBuffer(reinterpret_cast<kv::TWindowHandle>(window));
  });
}

VISLIN_API void KVODFree(int32_t Handle) {
  kv::ClearLastError();
  // Handle 0 is never handed out, so freeing it does nothing and leaves no error.
  if (Handle == 0) return;
  kv::GuardCall<int>(0, [&] {
    if (!kv::FreeOglBuffer(Handle))
      kv::SetLastError("Invalid OpenGL buffer handle (" + std::to_string(Handle) + ")");
    return 0;
  });
}

VISLIN_API void KVODClear(int32_t Handle, intptr_t Reserved) {
  (void)Reserved;
  WithBuffer(Handle, [](kv::TDLLOglHiddenbuffer &b) { b.Clear(); });
}

VISLIN_API int32_t KVODAddContour(int32_t Handle, int32_t Count, const TXyz *Points) {
  return AddRing(Handle, Count, Points, false);
}

VISLIN_API int32_t KVODAddHole(int32_t Handle, int32_t Count, const TXyz *Points) {
  return AddRing(Handle, Count, Points, true);
}

VISLIN_API void KVODSetChanging(int32_t Handle, TWordBool Changing) {
  WithBuffer(Handle, [&](kv::TDLLOglHiddenbuffer &b) { b.SetChanging(Changing != 0); });
}

VISLIN_API void KVODProjectionBaseChanged(int32_t Handle, const TXyzBase *Base) {
  // A null Base is ignored before any lookup, so the last error is left as the previous call set
  // it.
  if (Base == nullptr) return;
  const kv::TXyzBase base = *reinterpret_cast<const kv::TXyzBase *>(Base);
  WithBuffer(Handle, [&](kv::TDLLOglHiddenbuffer &b) { b.ProjectionBaseChanged(base); });
}

VISLIN_API void KVODSetViewPort(int32_t Handle, const TKvViewRect *Rect) {
  if (Rect == nullptr) return;
  // The caller's rectangle is translated field by field into the engine's rectangle type before
  // the buffer is looked up.
  const kv::TKvRect rect{Rect->Left, Rect->Top, Rect->Right, Rect->Bottom};
  WithBuffer(Handle, [&](kv::TDLLOglHiddenbuffer &b) { b.SetViewPort(rect); });
}

VISLIN_API void KVODChanged(int32_t Handle) {
  WithBuffer(Handle, [](kv::TDLLOglHiddenbuffer &b) { b.Changed(); });
}

VISLIN_API void KVODDraw(int32_t Handle, intptr_t Reserved) {
  (void)Reserved;
  WithBuffer(Handle, [](kv::TDLLOglHiddenbuffer &b) { b.Draw(); });
}

VISLIN_API int32_t _KVODGetData(int32_t Handle, TOglSettings *Data) {
  // A null Data is a size query that returns the record's byte size without looking at Handle, so
  // it gives an answer even for an invalid handle.
  if (Data == nullptr) {
    kv::ClearLastError();
    return static_cast<int32_t>(sizeof(TOglSettings));
  }
  kv::TOglBufferRef b = LookupOglBuffer(Handle);
  if (!b) return -1;
  return kv::GuardCall<int32_t>(-1, [&] {
    // The record is filled into a local first, so the caller's record is written only after
    // GetData has returned without throwing.
    TOglSettings data;
    b->GetData(data);
    *Data = data;
    return 0;
  });
}

VISLIN_API void _KVODSetData(int32_t Handle, const TOglSettings *Data) {
  if (Data == nullptr) return;
  // SetData works on a copy of the caller's record taken before the lookup.
  const TOglSettings data = *Data;
  WithBuffer(Handle, [&](kv::TDLLOglHiddenbuffer &b) { b.SetData(data); });
}

}  // extern "C"
