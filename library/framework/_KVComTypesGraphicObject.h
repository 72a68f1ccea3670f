// TKVGraphicObject: the common base of attribute sets, materials and texture descriptions. Besides
// telling its own listeners, it tells its owning object through two hooks when its outermost
// change begins and ends, so that a change of a part is a change of the whole.
#pragma once

#include <functional>

#include "framework/_KVPlatformComponent.h"

namespace kv {

class TKVGraphicObject;

// A procedure bound to an object that hears of a graphic object's change.
using TGraphicObjectHook = std::function<void(TKVGraphicObject *sender)>;

class TKVGraphicObject : public TKvComponent {
  KV_DECLARE_CLASS(TKVGraphicObject)
 public:
  explicit TKVGraphicObject(TComponent *owner = nullptr) : TKvComponent(owner) {}

  TGraphicObjectHook BeginChangeHook;
  TGraphicObjectHook EndChangeHook;

  // Tells the change server's receivers, then BeginChangeHook when assigned.
  void BeginChange() override;
  // Tells the change server's receivers, then EndChangeHook when assigned.
  void EndChange() override;

 protected:
  ~TKVGraphicObject() override = default;
};

}  // namespace kv
