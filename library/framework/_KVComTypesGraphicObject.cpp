/*
 * Runs the component's own change notices first, then the owner's hook, so the part's listeners
 * hear of the change before the whole does.
 */
#include "framework/_KVComTypesGraphicObject.h"

namespace kv {

KV_DEFINE_CLASS(TKVGraphicObject, TKvComponent)

void TKVGraphicObject::BeginChange() {
  TKvComponent::BeginChange();
  if (BeginChangeHook) BeginChangeHook(this);
}

void TKVGraphicObject::EndChange() {
  TKvComponent::EndChange();
  if (EndChangeHook) EndChangeHook(this);
}

}  // namespace kv
