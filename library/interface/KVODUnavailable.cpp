// The OpenGL engine's exports in a library built without it (VISLIN_OPENGL off): every function
// is there, so that programs link alike, but no OpenGL buffer can be made. Creating one fails with
// a message that says why; every other call meets an invalid handle, as with any unknown handle.
#include <string>

#include "interface/ErrorState.h"
#include "vislin.h"

namespace {

void InvalidHandle(int32_t handle) {
  kv::SetLastError("Invalid OpenGL buffer handle (" + std::to_string(handle) + ")");
}

}  // namespace

extern "C" {

VISLIN_API int32_t KVODCreate(uintptr_t WindowId) {
  (void)WindowId;
  kv::SetLastError("This library was built without the OpenGL engine");
  return 0;
}

VISLIN_API void KVODFree(int32_t Handle) {
  kv::ClearLastError();
  if (Handle != 0) InvalidHandle(Handle);
}

VISLIN_API void KVODClear(int32_t Handle, intptr_t Reserved) {
  (void)Reserved;
  InvalidHandle(Handle);
}

VISLIN_API int32_t KVODAddContour(int32_t Handle, int32_t Count, const TXyz *Points) {
  (void)Count, (void)Points;
  InvalidHandle(Handle);
  return -1;
}

VISLIN_API int32_t KVODAddHole(int32_t Handle, int32_t Count, const TXyz *Points) {
  (void)Count, (void)Points;
  InvalidHandle(Handle);
  return -1;
}

VISLIN_API void KVODSetChanging(int32_t Handle, TWordBool Changing) {
  (void)Changing;
  InvalidHandle(Handle);
}

VISLIN_API void KVODProjectionBaseChanged(int32_t Handle, const TXyzBase *Base) {
  if (Base != nullptr) InvalidHandle(Handle);
}

VISLIN_API void KVODSetViewPort(int32_t Handle, const TKvViewRect *Rect) {
  if (Rect != nullptr) InvalidHandle(Handle);
}

VISLIN_API void KVODChanged(int32_t Handle) {
  InvalidHandle(Handle);
}

VISLIN_API void KVODDraw(int32_t Handle, intptr_t Reserved) {
  (void)Reserved;
  InvalidHandle(Handle);
}

VISLIN_API int32_t _KVODGetData(int32_t Handle, TOglSettings *Data) {
  if (Data == nullptr) {
    kv::ClearLastError();
    return static_cast<int32_t>(sizeof(TOglSettings));
  }
  InvalidHandle(Handle);
  return -1;
}

VISLIN_API void _KVODSetData(int32_t Handle, const TOglSettings *Data) {
  if (Data != nullptr) InvalidHandle(Handle);
}

}  // extern "C"
