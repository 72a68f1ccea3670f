#include "interface/FrameworkStart.h"

#include "framework/_KVComTypesBitmap.h"
#include "framework/_KVPlatformApplication.h"
#include "framework/_KVdeviceFramework.h"
#if VISLIN_WITH_OPENGL
#include "interface/DLLOglHiddenbuffer.h"
#endif

namespace kv {

namespace {

// Stops what StartFramework started, in reverse order. Created by the first start, so it is
// destroyed before the OpenGL tables, whose release is set up when the library is loaded.
struct TFrameworkStop {
  ~TFrameworkStop() {
    try {
#if VISLIN_WITH_OPENGL
      FreeAllOglBuffers();
#endif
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
