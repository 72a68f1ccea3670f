// The event server: keyboard and mouse events that a window forwards reach every event receiver
// listed in it, first to last.
#pragma once

#include <cstdint>

#include "framework/_KVPlatformInput.h"
#include "framework/_KVPlatformServer.h"

namespace kv {

// Receives forwarded events; each handler fires its event when assigned.
class TEventReceiver : public Tkvreceiver {
  KV_DECLARE_CLASS(TEventReceiver)
 public:
  explicit TEventReceiver(TComponent *owner) : Tkvreceiver(owner) {}

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseup;
  // Plain notifications; nothing in the library fires them.
  TKvNotifyEvent OnStart;
  TKvNotifyEvent OnTerminate;

  // Handlers called by the event server; each fires the matching event when assigned.
  virtual void MouseDown(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void MouseMove(TComponent *sender, TShiftState shift, int32_t x, int32_t y);
  virtual void MouseUp(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void KeyDown(TComponent *sender, uint16_t &key, TShiftState shift);
  virtual void KeyPress(TComponent *sender, char &key);
  virtual void KeyUp(TComponent *sender, uint16_t &key, TShiftState shift);

 protected:
  ~TEventReceiver() override = default;
};

// Passes forwarded events to its receivers, first to last. Errors of a handler pass on.
class TEventserver : public TkvServer {
  KV_DECLARE_CLASS(TEventserver)
 public:
  explicit TEventserver(TComponent *owner) : TkvServer(owner) {}

  // The component whose window forwards the current event; set only while one is forwarded.
  TComponent *EventSource = nullptr;
  // Position of the last mouse move passed on.
  int32_t LastMouseX = 0;
  int32_t LastMouseY = 0;

  // Accepts only TEventReceiver objects; others are ignored.
  void AddReceiver(Tkvreceiver *receiver) override;

  // Pass a forwarded event with its arguments to every event receiver, first to last.
  virtual void MouseDown(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  // Passed on only when (x, y) differs from the last move passed on (any position for the first).
  virtual void MouseMove(TComponent *sender, TShiftState shift, int32_t x, int32_t y);
  virtual void MouseUp(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void KeyDown(TComponent *sender, uint16_t &key, TShiftState shift);
  virtual void KeyPress(TComponent *sender, char &key);
  virtual void KeyUp(TComponent *sender, uint16_t &key, TShiftState shift);

 protected:
  ~TEventserver() override = default;

 private:
  // Calls handler on every event receiver, first to last, while the server lives.
  template <class F>
  void ForEachReceiver(F handler);

  bool mouseMoved_ = false;  // a mouse move has been passed on, so LastMouseX/Y are meaningful
};

}  // namespace kv
