#include "interface/FrameworkStart.h"

#include "framework/_KVComTypesBitmap.h"
#include "framework/_KVPlatformApplication.h"
#include "framework/_KVdeviceFramework.h"
#include "interface/DLLOglHiddenbuffer.h"

namespace kv {

namespace {

// Stops what StartFramework started, in reverse order. Created by the first start, so it is
// destroyed before the OpenGL tables, which were set up when the library was loaded.
struct TFrameworkStop {
  ~TFrameworkStop() {
    try {
      FreeAllOglBuffers();
      FinalizeKVDevice();
      FinalizeKVComTypes();
      FinalizeKVPlatform();
    } catch (...) {
    }
  }
};

}  // namespace

void StartFramework() {
  static TFrameworkStop stop = [] {
    InitializeKVPlatform();
    InitializeKVComTypes();
    InitializeKVDevice();
    return TFrameworkStop{};
  }();
  (void)stop;
}

}  // namespace kv
