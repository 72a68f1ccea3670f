#include "interface/DLLOglHiddenbuffer.h"

#include <cstring>
#include <map>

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

// The live buffers by handle. OpenGL buffers live on their window's thread, and the table is
// only touched from there, so it needs no lock.
struct TOglTable {
  std::map<int32_t, TDLLOglHiddenbuffer *> Buffers;
  int32_t Next = 1;
};

// Never destroyed: the buffers a program leaves alive are freed when the library is unloaded, by
// a stop that may run after the static objects of this file are gone.
TOglTable &Table() {
  static TOglTable *table = new TOglTable();
  return *table;
}

}  // namespace

int32_t CreateOglBuffer(TWindowHandle window) {
  TOglTable &t = Table();
  auto *buffer = new TDLLOglHiddenbuffer(window);
  // Handles count up and skip 0 and live ones after a wrap-around.
  while (t.Next == 0 || t.Buffers.count(t.Next) != 0) t.Next = t.Next == INT32_MAX ? 1 : t.Next + 1;
  const int32_t handle = t.Next;
  t.Next = handle == INT32_MAX ? 1 : handle + 1;
  t.Buffers[handle] = buffer;
  return handle;
}

TDLLOglHiddenbuffer *FindOglBuffer(int32_t handle) {
  const auto it = Table().Buffers.find(handle);
  return it == Table().Buffers.end() ? nullptr : it->second;
}

bool FreeOglBuffer(int32_t handle) {
  TOglTable &t = Table();
  const auto it = t.Buffers.find(handle);
  if (it == t.Buffers.end()) return false;
  TDLLOglHiddenbuffer *buffer = it->second;
  t.Buffers.erase(it);
  delete buffer;
  return true;
}

void FreeAllOglBuffers() {
  TOglTable &t = Table();
  while (!t.Buffers.empty()) FreeOglBuffer(t.Buffers.begin()->first);
}

}  // namespace kv
