// TDLLOglHiddenbuffer: the object behind a KVOD handle, an OpenGL buffer with the two caller
// values of the settings record.
#pragma once

#include <cstdint>

#include "interface/HandleTable.h"
#include "opengl/_kvoglhiddenbuffer.h"
#include "vislin.h"

namespace kv {

class TDLLOglHiddenbuffer : public TOglhiddenbuffer {
 public:
  explicit TDLLOglHiddenbuffer(TWindowHandle window) : TOglhiddenbuffer(window) {}

  int32_t UserData1 = 0;
  int32_t UserData2 = 0;

  // Zeroes the record and fills it from the buffer and its canvas.
  void GetData(TOglSettings &data) const;
  // Applies the record's fields in the order UnitsPerCM, ClockWise, HiddenLineRemoval,
  // PenColor, UserData2, UserData1, then requests a redraw.
  void SetData(const TOglSettings &data);
};

// The live OpenGL buffers, in a table of the same kind as the math buffers' (HandleTable.h).
using TOglBufferRef = THandleTable<TDLLOglHiddenbuffer>::TRef;

// Creates a buffer on window and returns its new handle (never 0).
int32_t CreateOglBuffer(TWindowHandle window);
// The live buffer of handle, pinned for as long as the reference lives, or empty.
TOglBufferRef FindOglBuffer(int32_t handle);
// Frees the buffer of handle; false when the handle is not live. A buffer still pinned by a
// running call is destroyed when that call returns.
bool FreeOglBuffer(int32_t handle);
// Frees every buffer still live (the library is going away).
void FreeAllOglBuffers();

}  // namespace kv
