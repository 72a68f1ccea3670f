/*
 * Keeps a single "Devices" container, hung below the application's SystemFolder when there is one.
 * The folder holds a reference to the global pointer and clears it when it is freed, whoever frees
 * it.
 */
#include "framework/_KVdeviceFramework.h"

#include "framework/_KVPlatformApplication.h"

namespace kv {

namespace {

// The container forgets itself when it is freed, also when "KVSystem" frees it first.
class TKvDevicesFolder : public TKvComponent {
 public:
  explicit TKvDevicesFolder(TKvDevicesFolder *&slot) : TKvComponent(nullptr), slot_(slot) {}

 protected:
  ~TKvDevicesFolder() override {
    if (slot_ == this) slot_ = nullptr;
  }

 private:
  TKvDevicesFolder *&slot_;
};

TKvDevicesFolder *gDevicesFolder = nullptr;

}  // namespace

TKvComponent *DevicesFolder() {
  return gDevicesFolder;
}

void InitializeKVDevice() {
  if (gDevicesFolder != nullptr) return;
  auto *folder = new TKvDevicesFolder(gDevicesFolder);
  // If naming or parenting throws, the half-made folder is freed and the global stays nullptr.
  try {
    folder->SetName("Devices");
    TStdApplication *app = StdApplication();
    if (app != nullptr && app->SystemFolder != nullptr) folder->SetParent(app->SystemFolder);
  } catch (...) {
    folder->Free();
    throw;
  }
  gDevicesFolder = folder;
}

void FinalizeKVDevice() {
  TKvComponent *folder = gDevicesFolder;
  // The global is cleared before Free, so the destructor's slot check finds nothing left to clear.
  gDevicesFolder = nullptr;
  if (folder != nullptr) folder->Free();
}

}  // namespace kv
