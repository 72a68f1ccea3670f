// Start and stop of the device framework: the "Devices" container below "KVSystem", in which
// every device lists itself.
#pragma once

#include "framework/_KVPlatformComponent.h"

namespace kv {

// The "Devices" container; nullptr before InitializeKVDevice and after it went away.
TKvComponent *DevicesFolder();
// Creates the "Devices" container below the registry's "KVSystem" (root-level without a
// registry); nothing when it exists. Call after InitializeKVPlatform.
void InitializeKVDevice();
// Frees the "Devices" container and the devices still listed in it.
void FinalizeKVDevice();

}  // namespace kv
