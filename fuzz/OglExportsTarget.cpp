/*
 * Calls the OpenGL exports with a handle, a settings record, a view rectangle and a projection
 * base built from the input bytes. Bytes the input lacks stay zero. No buffer is ever created, so
 * every call meets an unknown handle: gets and adds must be refused, and the others must just not
 * crash.
 */
#include <cstring>

#include "FuzzTargets.h"
#include "vislin.h"

namespace vislin_fuzz {

int OglExports(const uint8_t *data, size_t size) {
  // A handle that is no buffer, a record and a rectangle of any bytes.
  int32_t handle = 0;
  TOglSettings record;
  TKvViewRect rect;
  TXyzBase base;
  std::memset(&record, 0, sizeof record);
  std::memset(&rect, 0, sizeof rect);
  std::memset(&base, 0, sizeof base);
  size_t at = 0;
  // take copies at most what is left, so a short input fills only the front of each value.
  auto take = [&](void *to, size_t n) {
    const size_t k = size - at < n ? size - at : n;
    std::memcpy(to, data + at, k);
    at += k;
  };
  take(&handle, sizeof handle);
  take(&record, sizeof record);
  take(&rect, sizeof rect);
  take(&base, sizeof base);
  // A zero handle is replaced, so the calls always get a nonzero handle.
  if (handle == 0) handle = 12345;
  _KVODSetData(handle, &record);
  FuzzCheck(_KVODGetData(handle, &record) == -1, "an unknown handle is refused");
  // A null record asks for the record size, and the check fixes it at 24.
  FuzzCheck(_KVODGetData(handle, nullptr) == 24, "the record size");
  KVODSetViewPort(handle, &rect);
  KVODProjectionBaseChanged(handle, &base);
  KVODSetChanging(handle, -1);
  KVODChanged(handle);
  KVODDraw(handle, 0);
  KVODClear(handle, 0);
  FuzzCheck(KVODAddContour(handle, 3, nullptr) == -1, "adding to an unknown handle is refused");
  KVODFree(handle);
  return 0;
}

}  // namespace vislin_fuzz
