/*
 * Records the requested popup position and fires OnPopup; Click fires an item's handler only for
 * an index in range whose item is enabled and has a handler.
 */
#include "framework/_KVPlatformMenu.h"

namespace kv {

KV_DEFINE_CLASS(TPopupMenu, TComponent)

void TPopupMenu::Popup(int32_t x, int32_t y) {
  PopupX = x;
  PopupY = y;
  if (OnPopup) OnPopup(this);
}

bool TPopupMenu::Click(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(Items.size())) return false;
  TMenuItem &item = Items[static_cast<size_t>(index)];
  if (!item.Enabled || !item.OnClick) return false;
  item.OnClick(this);
  return true;
}

}  // namespace kv
