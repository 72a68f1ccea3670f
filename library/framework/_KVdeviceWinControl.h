// TWinControl: the window control a device can be bound through: a window handle, the client
// rectangle of that window and the colour of its background brush. The host that owns the real
// window fills them in; the device reads them when it binds.
#pragma once

#include <algorithm>
#include <cmath>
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

// Width and height of a rectangle, in 64 bits so that every rectangle of int32 sides has them
// (negative when the sides are swapped).
inline int64_t RectWidth(const TKvRect &r) {
  return int64_t{r.Right} - int64_t{r.Left};
}
inline int64_t RectHeight(const TKvRect &r) {
  return int64_t{r.Bottom} - int64_t{r.Top};
}

// value limited to the range of int32_t.
inline int32_t SaturateInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// value rounded to the nearest integer (halves away from zero) and limited to the range of
// int32_t; 0 for NaN.
inline int32_t RoundToInt32(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::lround(std::clamp(value, double{INT32_MIN}, double{INT32_MAX})));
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
