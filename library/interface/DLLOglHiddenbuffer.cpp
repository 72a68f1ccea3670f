#include "interface/DLLOglHiddenbuffer.h"

#include <cstring>
#include <memory>

#include "opengl/_KvOglCanvas.h"

namespace kv {

static_assert(sizeof(TOglSettings) == 24, "the OpenGL settings record is 24 bytes");

void TDLLOglHiddenbuffer::GetData(TOglSettings &data) const {
  std::memset(&data, 0, sizeof data);
  data.UnitsPerCM = static_cast<float>(GetUnitsPerCM());
  data.ClockWise = GetClockWise() ? -1 : 0;
  data.HiddenLineRemoval = GetHiddenLineRemoval() ? -1 : 0;
  data.PenColor = GetPenColor();
  data.UserData1 = UserData1;
  data.UserData2 = UserData2;
}

void TDLLOglHiddenbuffer::SetData(const TOglSettings &data) {
  SetUnitsPerCM(static_cast<double>(data.UnitsPerCM));
  SetClockWise(data.ClockWise != 0);
  SetHiddenLineRemoval(data.HiddenLineRemoval != 0);
  SetPenColor(data.PenColor);
  UserData2 = data.UserData2;
  UserData1 = data.UserData1;
  Changed();
}

namespace {

// Never destroyed: the buffers a program leaves alive are freed when the library is unloaded, by
// a stop that may run after the static objects of this file are gone.
THandleTable<TDLLOglHiddenbuffer> &OglBuffers() {
  static auto *table = new THandleTable<TDLLOglHiddenbuffer>;
  return *table;
}

}  // namespace

int32_t CreateOglBuffer(TWindowHandle window) {
  return OglBuffers().Create([window](int32_t) { return std::make_unique<TDLLOglHiddenbuffer>(window); });
}

TOglBufferRef FindOglBuffer(int32_t handle) {
  return OglBuffers().Find(handle);
}

bool FreeOglBuffer(int32_t handle) {
  return OglBuffers().Free(handle);
}

void FreeAllOglBuffers() {
  OglBuffers().FreeAll();
}

}  // namespace kv
