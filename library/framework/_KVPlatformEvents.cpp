/*
 * Event receivers hand each call to its callback when one is assigned, and the event server passes
 * forwarded input on to its listed receivers in list order. AddReceiver filters receivers by type
 * when they are added, and ForEachReceiver checks the type again while iterating. Repeated mouse
 * moves to the same position are dropped before dispatch.
 */
#include "framework/_KVPlatformEvents.h"

namespace kv {

KV_DEFINE_CLASS(TEventReceiver, Tkvreceiver)
KV_DEFINE_CLASS(TEventserver, TkvServer)

void TEventReceiver::MouseDown(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x,
                               int32_t y) {
  // An unassigned std::function tests false, so an event without a handler is simply not fired.
  if (OnMouseDown) OnMouseDown(sender, button, shift, x, y);
}

void TEventReceiver::MouseMove(TComponent *sender, TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseMove) OnMouseMove(sender, shift, x, y);
}

void TEventReceiver::MouseUp(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x,
                             int32_t y) {
  if (OnMouseup) OnMouseup(sender, button, shift, x, y);
}

void TEventReceiver::KeyDown(TComponent *sender, uint16_t &key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(sender, key, shift);
}

void TEventReceiver::KeyPress(TComponent *sender, char &key) {
  if (OnKeyPress) OnKeyPress(sender, key);
}

void TEventReceiver::KeyUp(TComponent *sender, uint16_t &key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(sender, key, shift);
}

void TEventserver::AddReceiver(Tkvreceiver *receiver) {
  if (dynamic_cast<TEventReceiver *>(receiver) != nullptr) TkvServer::AddReceiver(receiver);
}

template <class F>
void TEventserver::ForEachReceiver(F handler) {
  // The loop stops once this flag reads false. Holding a copy of the shared pointer keeps the flag
  // readable even if a handler destroys the server.
  std::shared_ptr<bool> alive = AliveFlag();
  // The count is read again on every pass, so receivers added during dispatch are reached too.
  for (int32_t i = 0; *alive && i < ReceiverCount(); ++i)
    if (auto *r = dynamic_cast<TEventReceiver *>(Receiver(i))) handler(r);
}

void TEventserver::MouseDown(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x,
                             int32_t y) {
  ForEachReceiver([&](TEventReceiver *r) { r->MouseDown(sender, button, shift, x, y); });
}

void TEventserver::MouseMove(TComponent *sender, TShiftState shift, int32_t x, int32_t y) {
  // Example: two moves to (10, 20) in a row pass on only the first. The first move always passes
  // because mouseMoved_ is false. A change of shift at the same position is dropped as well.
  if (mouseMoved_ && x == LastMouseX && y == LastMouseY) return;
  mouseMoved_ = true;
  LastMouseX = x;
  LastMouseY = y;
  ForEachReceiver([&](TEventReceiver *r) { r->MouseMove(sender, shift, x, y); });
}

void TEventserver::MouseUp(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  ForEachReceiver([&](TEventReceiver *r) { r->MouseUp(sender, button, shift, x, y); });
}

void TEventserver::KeyDown(TComponent *sender, uint16_t &key, TShiftState shift) {
  // The key is passed by reference, so each receiver sees any change made by the receivers before
  // it.
  ForEachReceiver([&](TEventReceiver *r) { r->KeyDown(sender, key, shift); });
}

void TEventserver::KeyPress(TComponent *sender, char &key) {
  ForEachReceiver([&](TEventReceiver *r) { r->KeyPress(sender, key); });
}

void TEventserver::KeyUp(TComponent *sender, uint16_t &key, TShiftState shift) {
  ForEachReceiver([&](TEventReceiver *r) { r->KeyUp(sender, key, shift); });
}

}  // namespace kv
