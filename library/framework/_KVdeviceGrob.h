// TKvGrob: the graphic object. An entity that finds its device through its parents (a ground at
// the top answers it), paints according to the device's render mode, offers the PaintContent hook
// and the OnDraw event, can borrow events and drawing from another graphic object named by path
// (InheritClass), records its drawing in the device's display list when the device asks for it,
// and tells its device when its outermost change begins and ends. After every completed change it
// measures its ScreenRect on the device.
//
// Changes made while the object (or an enclosing one) paints itself are counted but neither
// broadcast nor reported nor measured.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/_KVPlatformGraphics.h"
#include "framework/_KVPlatformInput.h"
#include "framework/_KVPlatformMenu.h"
#include "framework/_KVdeviceEntity.h"
#include "framework/_KVdeviceWinControl.h"

namespace kv {

class TKvGrob;

// A procedure bound to an object that hears of a graphic object's change of state.
using TGrobChangeEvent = std::function<void(TKvGrob *sender)>;
// A watched component begins or ends a change.
using TGrobWatchEvent = std::function<void(TKvGrob *sender, TKvComponent *changeObject)>;

// Selection names a graphic object pushes in select mode.
constexpr int32_t kGrobNameTag = 2000;
constexpr int32_t kGrobNameMark = 1952;
constexpr int32_t kGrobIdentityTag = 3000;

class TKvGrob : public TKvEntity {
  KV_DECLARE_CLASS(TKvGrob)
 public:
  // A root-level graphic object without device, scale (1, 1, 1).
  explicit TKvGrob(TComponent *owner = nullptr);

  // Opening calls drop the display-list recording; a close that completes the change measures
  // ScreenRect (not while painting).
  void Changing(bool changing) override;
  // Nothing while painting; otherwise the listeners, the device, then OnBeginChange.
  void BeginChange() override;
  // Nothing while painting; otherwise the listeners, OnEndChange, then the device.
  void EndChange() override;
  // The inherit object begins a change: this object opens one, then OnWatchedBeginChange.
  void WatchedBeginChange(TkvChangeReceiver *receiver, TKvComponent *changeObject) override;
  // The inherit object ends a change: OnWatchedEndChange, then this object closes its change.
  void WatchedEndChange(TkvChangeReceiver *receiver, TKvComponent *changeObject) override;
  // The inherit object goes away: it is forgotten.
  void WatchedDestroyed(TkvChangeReceiver *receiver, TKvComponent *changeObject) override;

  // Whether a pick at pickPoint hits the object without drawing it; may fill a hit record. The
  // base answers false.
  virtual bool GetHit(const TXYi &pickPoint, std::vector<int32_t> &hitRecord);
  // The device of the ground above; nullptr when the object is not below a ground.
  virtual TKVDevice *GetDevice() const;
  // Child index as a graphic object; raises an error when it is none.
  virtual TKvGrob *ChildGrob(int32_t index) const;
  // SetParentEntity when parent differs from the current parent entity.
  virtual void SetParentGrob(TKvEntity *parent);
  // The drawing hook: fires OnDraw of the inherit object when there is one, else the own OnDraw.
  virtual void PaintContent();
  // Paints according to the device's render mode; every error ends the paint silently.
  virtual void PaintByMode();
  // Paints the object on its device.
  virtual void Repaint();
  // Mouse events: the own event when assigned, else passed to the inherit object.
  virtual void MouseDown(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void MouseMove(TComponent *sender, TShiftState shift, int32_t x, int32_t y);
  virtual void MouseUp(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  // Hover and selection state, each inside a change bracket, with their events.
  virtual void Enter();
  virtual void Leave();
  virtual void Select();
  virtual void Unselect();

  TKVattributes *GetAttributes() const override { return TKvEntity::GetAttributes(); }
  void SetAttributes(TKVattributes *attributes) override { TKvEntity::SetAttributes(attributes); }
  // Calls PaintContent.
  void DrawContent(TKVDevice *device) override;
  // As the entity's, only while the object has a device.
  void MarkPainting() override;
  void UnmarkPainting() override;
  // Calls PaintByMode.
  void PaintTree(TKVDevice *device) override;
  // Moves the frame by matrix inside one change bracket.
  void Transform(const TXyzMatrix &matrix) override;
  // Ignores device and repaints on the object's own device.
  void PaintWith(TKVDevice *device) override;

  // The inherit object: InheritGrob, or the object InheritClass names (resolved, stored and
  // listened to); raises an error when the named component is not a graphic object.
  TKvGrob *GetInheritGrob();
  const std::string &GetInheritClass() const { return InheritClass; }
  // Names the inherit object by path; the resolved one is dropped.
  void SetInheritClass(const std::string &path);
  TKvGrob *GetInheritGrobField() const { return InheritGrob; }
  TPopupMenu *GetPopup() const { return Popup; }
  void SetPopup(TPopupMenu *popup);

  bool NoHit = false;
  bool CatchEnabled = true;
  bool Selected = false;
  bool Hovered = false;
  TPen SelectPen;
  TPen HoverPen;
  bool SelectpenEnabled = true;
  bool Hoveredenabled = true;
  TKvRect ScreenRect;
  bool Compiled = false;
  int32_t ListId = 0;
  // Number the object is known by in selection names.
  const int32_t Identity;

  TGrobChangeEvent OnBeginChange;
  TGrobChangeEvent OnEndChange;
  TGrobChangeEvent OnUnSelect;
  TGrobChangeEvent OnSelect;
  TGrobChangeEvent OnEnter;
  TGrobChangeEvent OnExit;
  TMouseEvent OnMOusedown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  // Draws the content of sender (which may be another object that inherits this one).
  TGrobChangeEvent OnDraw;
  TGrobWatchEvent OnWatchedBeginChange;
  TGrobWatchEvent OnWatchedEndChange;
  TGrobChangeEvent OnDestroy;

 protected:
  // Lets go of the inherit object and the parent, hides itself and moves its children to root
  // level (they are not freed), then frees its attribute set.
  ~TKvGrob() override;
  // Forgets an inherit object, parent or popup menu that goes away.
  void Notification(TComponent *component, TOperation operation) override;
  // The own content, from the display list when the device caches drawing.
  void PaintOwnContent(TKVDevice *device) override;

  std::string InheritClass;
  TKvGrob *InheritGrob = nullptr;
  TPopupMenu *Popup = nullptr;

 private:
  // Fires event of this object, else the inherit object's, with this object as sender.
  void FireOwnOrInherited(TGrobChangeEvent TKvGrob::*event);
  // Stops listening to the inherit object and forgets it.
  void DropInheritGrob();
};

}  // namespace kv
