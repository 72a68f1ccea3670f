// TPopupMenu: a popup menu as scene objects refer to it: a list of items with captions, check
// marks and click events. The framework shows nothing itself; a host that wants a visible menu
// listens to OnPopup and shows the items.
#pragma once

#include <string>
#include <vector>

#include "framework/_KVPlatformInput.h"
#include "framework/_KVPlatformToolkitComponent.h"

namespace kv {

struct TMenuItem {
  std::string Caption;
  bool Checked = false;
  bool Enabled = true;
  TKvNotifyEvent OnClick;
};

class TPopupMenu : public TComponent {
  KV_DECLARE_CLASS(TPopupMenu)
 public:
  explicit TPopupMenu(TComponent *owner) : TComponent(owner) {}

  std::vector<TMenuItem> Items;
  // Fired by Popup with the menu as sender; the host shows the menu at PopupX, PopupY.
  TKvNotifyEvent OnPopup;
  int32_t PopupX = 0;
  int32_t PopupY = 0;

  // Asks for the menu at (x, y) in screen pixels.
  void Popup(int32_t x, int32_t y);
  // Fires the click event of item index when it is enabled; false when it did not fire.
  bool Click(int32_t index);

 protected:
  ~TPopupMenu() override = default;
};

}  // namespace kv
