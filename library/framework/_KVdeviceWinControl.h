// TWinControl: the window control a device can be bound through: a window handle, the client
// rectangle of that window and the colour of its background brush. The host that owns the real
// window fills them in; the device reads them when it binds.
#pragma once

#include <cstdint>

#include "framework/_KVPlatformGraphics.h"
#include "framework/_KVPlatformToolkitComponent.h"

namespace kv {

// A rectangle of window pixels (left, top, right, bottom).
struct TKvRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

inline bool operator==(const TKvRect &a, const TKvRect &b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}
inline bool operator!=(const TKvRect &a, const TKvRect &b) {
  return !(a == b);
}

// An opaque platform window handle; nullptr for none.
using TWindowHandle = void *;

class TWinControl : public TComponent {
  KV_DECLARE_CLASS(TWinControl)
 public:
  explicit TWinControl(TComponent *owner = nullptr) : TComponent(owner) {}

  TWindowHandle Handle = nullptr;
  TKvRect ClientRect{0, 0, 180, 180};
  TColor BrushColor = kColorBtnFace;

 protected:
  ~TWinControl() override = default;
};

}  // namespace kv
