// Keyboard and mouse events as the framework passes them on: the button, the shift state and the
// signatures of the event procedures.
#pragma once

#include <cstdint>
#include <functional>

namespace kv {

class TComponent;

enum TMouseButton : uint8_t { kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2 };

// Keys and buttons held during an event; a combination of the bits below.
using TShiftState = uint16_t;
constexpr TShiftState kShiftShift = 1;
constexpr TShiftState kShiftAlt = 2;
constexpr TShiftState kShiftCtrl = 4;
constexpr TShiftState kShiftLeft = 8;
constexpr TShiftState kShiftRight = 16;
constexpr TShiftState kShiftMiddle = 32;
constexpr TShiftState kShiftDouble = 64;

// A plain notification.
using TKvNotifyEvent = std::function<void(TComponent *sender)>;
// A mouse button went down or up at (x, y) in window pixels.
using TMouseEvent =
    std::function<void(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y)>;
// The mouse moved to (x, y).
using TMouseMoveEvent = std::function<void(TComponent *sender, TShiftState shift, int32_t x, int32_t y)>;
// A key went down or up; a handler may change key (0 swallows it).
using TKeyEvent = std::function<void(TComponent *sender, uint16_t &key, TShiftState shift)>;
// A character was typed; a handler may change key.
using TKeyPressEvent = std::function<void(TComponent *sender, char &key)>;

}  // namespace kv
