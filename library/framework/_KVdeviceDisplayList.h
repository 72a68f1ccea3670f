// TDisplayList: the compiled-drawing cache of a device. Scene objects record their drawing into it
// once and replay it until their next change. The base class keeps the state only; a back end
// (the OpenGL canvas) overrides the compile and call steps.
#pragma once

#include <cstdint>

namespace kv {

class TKVDevice;

// Compile mode in which the recorded drawing is also executed.
constexpr int32_t kCompileAndExecute = 0x1301;

class TDisplayList {
 public:
  // A cache of device; AutoCompile on, list identifier 0, not valid.
  explicit TDisplayList(TKVDevice *device) : Device(device) {}
  virtual ~TDisplayList() = default;
  TDisplayList(const TDisplayList &) = delete;
  TDisplayList &operator=(const TDisplayList &) = delete;

  // Stores the identifier of the current list.
  virtual void SetListId(int32_t id) { ListId = id; }
  // Stores the valid flag.
  virtual void SetValid(bool valid) { Valid = valid; }
  // Stores whether scene objects record themselves.
  virtual void SetAutoCompile(bool autoCompile) { AutoCompile = autoCompile; }
  // Starts recording in mode; nothing in the base.
  virtual void BeginCompile(int32_t mode) { (void)mode; }
  // Ends recording: the list is valid.
  virtual void EndCompile() { Valid = true; }
  // Replays the current list; nothing in the base.
  virtual void Call() {}

  TKVDevice *GetDevice() const { return Device; }
  bool GetAutoCompile() const { return AutoCompile; }
  int32_t GetListId() const { return ListId; }
  bool GetValid() const { return Valid; }

 protected:
  TKVDevice *Device;
  bool AutoCompile = true;
  int32_t ListId = 0;
  bool Valid = false;
};

}  // namespace kv
