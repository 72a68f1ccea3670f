// TKVground: the root graphic object of a device. Every device has a standard ground that holds
// the scene and a quick ground for overlay objects drawn in XOR mode. Grounds are root-level
// components; their path name is derived from the device's.
#pragma once

#include <string>

#include "framework/_KVdevice.h"
#include "framework/_KVdeviceGrob.h"

namespace kv {

class TKVground : public TKvGrob {
  KV_DECLARE_CLASS(TKVground)
 public:
  explicit TKVground(TComponent *owner = nullptr) : TKvGrob(owner) {}

  // The device the ground belongs to and its name there; set by the device.
  TKVDevice *Device = nullptr;
  std::string GroundName;

  TKVDevice *GetDevice() const override { return Device; }
  // "<device path name>_<GroundName>", or GroundName alone without a device.
  std::string GetPathName() const override;

 protected:
  ~TKVground() override = default;
};

}  // namespace kv
