/*
 * Implements the graphic object. It reaches its device by climbing through graphic-object parents.
 * Each outermost change is reported to the device, which repaints or invalidates the object, and
 * then its ScreenRect is measured again. Painting follows the render mode, and in select mode it
 * happens between two selection name pairs. Drawing, mouse and state events fall back to an
 * inherit object named by InheritClass. That object is resolved lazily through the find-component
 * hook and is then watched for changes and removal.
 */
#include "framework/_KVdeviceGrob.h"

#include <algorithm>
#include <exception>

#include "framework/_KVPlatformApplication.h"
#include "framework/_KVdevice.h"
#include "support/KvError.h"
#include "support/Notice.h"

namespace kv {

KV_DEFINE_CLASS(TKvGrob, TKvEntity)

namespace {
// Source of the identities graphic objects are known by in selection names.
int32_t NextGrobIdentity() {
  // Starts at 0 and is pre-incremented, so the first object gets 1 and each later one the next
  // number.
  static int32_t next = 0;
  return ++next;
}
}  // namespace

TKvGrob::TKvGrob(TComponent *owner) : TKvEntity(owner), Identity(NextGrobIdentity()) {
  Scale = MakeXyz(1, 1, 1);
}

TKvGrob::~TKvGrob() {
  // Each teardown step sits in its own try, so one failure cannot stop the rest and nothing
  // escapes the destructor.
  try {
    DropInheritGrob();
  } catch (...) {
  }
  try {
    SetParentGrob(nullptr);
  } catch (...) {
  }
  try {
    if (OnDestroy) OnDestroy(this);
  } catch (...) {
  }
  try {
    SetVisible(false);
  } catch (...) {
  }
  // Children are detached from the last one down. Detaching can shrink the list, so the index is
  // clamped again before each use and the loop stops once no child is left.
  for (int32_t i = ChildCount() - 1; i >= 0; --i) {
    if (i >= ChildCount()) i = ChildCount() - 1;
    if (i < 0) break;
    try {
      TKvComponent *child = Child(i);
      // Entities leave through SetParentEntity so their entity links are undone too; other
      // components just lose their parent.
      if (child->InheritsFrom(TKvEntity::StaticClass()))
        static_cast<TKvEntity *>(child)->SetParentEntity(nullptr);
      else
        child->SetParent(nullptr);
    } catch (...) {
    }
  }
  try {
    if (Popup != nullptr) Popup->RemoveFreeNotification(this);
    Popup = nullptr;
  } catch (...) {
  }
}

void TKvGrob::DropInheritGrob() {
  if (InheritGrob != nullptr) {
    // Undoes both the listening and the free notification set up in GetInheritGrob, so the former
    // inherit object keeps no link back here.
    StopListening(InheritGrob);
    InheritGrob->RemoveFreeNotification(this);
  }
  InheritGrob = nullptr;
  InheritClass.clear();
}

void TKvGrob::Notification(TComponent *component, TOperation operation) {
  TKvEntity::Notification(component, operation);
  // Only removals matter. One component may be inherit object, parent and popup at once, so each
  // role is checked.
  if (operation != kOpRemove || component == nullptr) return;
  if (component == InheritGrob) {
    InheritGrob = nullptr;
    InheritClass.clear();
  }
  if (component == Parent) SetParentGrob(nullptr);
  if (component == Popup) Popup = nullptr;
}

// --- change reporting

void TKvGrob::Changing(bool changing) {
  // An opening call drops the recorded display list, so the next render or select paint records
  // the drawing again.
  if (changing) Compiled = false;
  TKvEntity::Changing(changing);
  // Measuring draws the object; inside its own paint that would start the paint again.
  if (changing || UpdateCount != 0 || Painting) return;
  // Reached only by a closing call with no change still open, so nested brackets measure once, at
  // the outermost close.
  if (TKVDevice *device = GetDevice()) ScreenRect = device->ScreenBoundsOf(this);
}

void TKvGrob::FireOwnOrInherited(TGrobChangeEvent TKvGrob::*event) {
  // An own handler wins. The inherit object's handler runs only when none is assigned, and it gets
  // this object as sender.
  if (this->*event) {
    (this->*event)(this);
    return;
  }
  TKvGrob *inherit = GetInheritGrob();
  if (inherit != nullptr && inherit != this && inherit->*event) (inherit->*event)(this);
}

void TKvGrob::BeginChange() {
  // While this object paints, its changes are not bracketed at all, so drawing cannot start device
  // repaints or invalidations of itself.
  if (Painting) return;
  TKvEntity::BeginChange();
  if (TKVDevice *device = GetDevice()) device->ObjectChanging(this);
  FireOwnOrInherited(&TKvGrob::OnBeginChange);
}

void TKvGrob::EndChange() {
  if (Painting) return;
  TKvEntity::EndChange();
  FireOwnOrInherited(&TKvGrob::OnEndChange);
  if (TKVDevice *device = GetDevice()) device->ObjectChanged(this);
}

void TKvGrob::WatchedBeginChange(TkvChangeReceiver *, TKvComponent *changeObject) {
  // Opening a change of its own drops this object's recording, since its borrowed drawing may
  // differ now; the close in WatchedEndChange measures ScreenRect again.
  Changing(true);
  if (OnWatchedBeginChange) OnWatchedBeginChange(this, changeObject);
}

void TKvGrob::WatchedEndChange(TkvChangeReceiver *, TKvComponent *changeObject) {
  if (OnWatchedEndChange) OnWatchedEndChange(this, changeObject);
  Changing(false);
}

void TKvGrob::WatchedDestroyed(TkvChangeReceiver *, TKvComponent *changeObject) {
  // Only the inherit object is forgotten here; its free notification is dropped too, so nothing
  // about it reaches this object later.
  if (changeObject != nullptr && changeObject == InheritGrob) {
    InheritGrob->RemoveFreeNotification(this);
    InheritGrob = nullptr;
    InheritClass.clear();
  }
}

// --- tree and inheritance

TKVDevice *TKvGrob::GetDevice() const {
  // Climbs one graphic-object parent at a time until TKVground's override returns its Device. A
  // parent that is not a graphic object, or no parent, gives nullptr.
  if (Parent != nullptr && Parent->InheritsFrom(TKvGrob::StaticClass()))
    return static_cast<TKvGrob *>(Parent)->GetDevice();
  return nullptr;
}

TKvGrob *TKvGrob::ChildGrob(int32_t index) const {
  TKvComponent *child = Child(index);
  // The class check guards the cast; the error message names the child by its path.
  if (!child->InheritsFrom(TKvGrob::StaticClass()))
    throw EKvError("Child " + child->GetPathName() + " is not a TKvGrob");
  return static_cast<TKvGrob *>(child);
}

void TKvGrob::SetParentGrob(TKvEntity *parent) {
  if (parent != GetParentEntity()) SetParentEntity(parent);
}

TKvGrob *TKvGrob::GetInheritGrob() {
  // A stored object is returned at once. Otherwise InheritClass is looked up through the
  // find-component hook. An empty path, a missing hook or no match each give nullptr and store
  // nothing.
  if (InheritGrob != nullptr) return InheritGrob;
  if (InheritClass.empty()) return nullptr;
  TFindComponentHook find = GetFindComponentHook();
  TKvComponent *found = find != nullptr ? find(InheritClass) : nullptr;
  if (found == nullptr) return nullptr;
  // A match of the wrong class raises before anything is stored, so every later call looks it up
  // and raises again.
  if (!found->InheritsFrom(TKvGrob::StaticClass()))
    throw EKvError("InheritClass " + InheritClass + " is not a TKvGrob");
  InheritGrob = static_cast<TKvGrob *>(found);
  // An object that names itself is stored but not listened to, so it never receives its own change
  // or free notices through this link.
  if (InheritGrob != this) {
    Listen(InheritGrob);
    InheritGrob->FreeNotification(this);
  }
  return InheritGrob;
}

void TKvGrob::SetInheritClass(const std::string &path) {
  // The swap sits in one change bracket, so listeners and the device see the old and the new
  // inherit object as a single change.
  Changing(true);
  DropInheritGrob();
  InheritClass = path;
  Changing(false);
}

void TKvGrob::SetPopup(TPopupMenu *popup) {
  // The free notification moves with the popup, so Notification can clear Popup when the menu is
  // freed.
  if (Popup != nullptr) Popup->RemoveFreeNotification(this);
  Popup = popup;
  if (Popup != nullptr) Popup->FreeNotification(this);
}

// --- painting

bool TKvGrob::GetHit(const TXYi &, std::vector<int32_t> &) {
  return false;
}

void TKvGrob::PaintContent() {
  // With an inherit object, only its OnDraw runs, even when it has none and this object has one.
  // It gets this object as sender, so it draws this object's state.
  if (TKvGrob *inherit = GetInheritGrob()) {
    if (inherit->OnDraw) inherit->OnDraw(this);
    return;
  }
  if (OnDraw) OnDraw(this);
}

void TKvGrob::DrawContent(TKVDevice *) {
  PaintContent();
}

void TKvGrob::MarkPainting() {
  // Painting is only touched while a device is reachable, so an object cut off from its ground
  // keeps its current flag.
  if (GetDevice() != nullptr) Painting = true;
}

void TKvGrob::UnmarkPainting() {
  if (GetDevice() != nullptr) Painting = false;
}

void TKvGrob::PaintTree(TKVDevice *) {
  PaintByMode();
}

void TKvGrob::Repaint() {
  // The entity's PaintWith is named explicitly: TKvGrob::PaintWith calls Repaint, so a virtual
  // call here would recurse without end.
  TKvEntity::PaintWith(GetDevice());
}

void TKvGrob::PaintWith(TKVDevice *) {
  Repaint();
}

void TKvGrob::PaintOwnContent(TKVDevice *device) {
  TDisplayList *list = device->GetDisplayList();
  const int32_t mode = device->GetRenderMode();
  // Without a display list, or when it is not auto-compiling, the entity draws the content as
  // usual.
  if (list == nullptr || !list->GetAutoCompile()) {
    TKvEntity::PaintOwnContent(device);
    return;
  }
  // A finished recording is replayed under its own ListId. The list's current id is put back
  // afterwards, so the caller's list state is unchanged.
  if (Compiled) {
    const int32_t keep = list->GetListId();
    list->SetListId(ListId);
    list->Call();
    list->SetListId(keep);
    return;
  }
  // Only render and select passes are recorded. Screen-rect and extent passes draw directly and
  // leave the recording alone.
  if (mode != kRenderModeRender && mode != kRenderModeSelect) {
    DrawContent(device);
    return;
  }
  const int32_t keep = list->GetListId();
  list->SetListId(ListId);
  list->BeginCompile(kCompileAndExecute);
  // The id the list holds after BeginCompile is kept, so later replays and re-recordings reuse it.
  ListId = list->GetListId();
  bool drawn = true;
  try {
    DrawContent(device);
  } catch (const std::exception &e) {
    // A recording cut short is not kept: the next paint records again.
    drawn = false;
    ShowMessage(e.what());
  }
  list->EndCompile();
  // EndCompile and the error check run even after a failed draw, so the list is never left
  // compiling.
  device->CheckErrors();
  Compiled = drawn;
  list->SetListId(keep);
}

void TKvGrob::PaintByMode() {
  TKVDevice *device = GetDevice();
  if (device == nullptr) return;
  try {
    const int32_t mode = device->GetRenderMode();
    // In select mode an object is skipped with its whole subtree when CatchEnabled is off, NoHit
    // is set, or it is listed in PickExclusions.
    if (mode == kRenderModeSelect && !CatchEnabled) return;
    if (mode == kRenderModeRender || mode == kRenderModeScreenRect || mode == kRenderModeExtent) {
      TKvEntity::PaintTree(device);
      return;
    }
    if (NoHit) return;
    const auto &excluded = device->PickExclusions;
    if (std::find(excluded.begin(), excluded.end(), this) != excluded.end()) return;
    // A fixed tag with its mark, then a tag with Identity, wrap the select pass, so a hit can be
    // traced back to this object.
    device->PushNamePair(kGrobNameTag, kGrobNameMark);
    device->PushNamePair(kGrobIdentityTag, Identity);
    try {
      if (mode == kRenderModeSelect) {
        std::vector<int32_t> hit;
        // GetHit answering true replaces drawing, and a non-empty record goes straight into the
        // hit list. The base answers false, so the subtree is drawn and DrawPolygons tests it.
        if (GetHit(device->PickPoint, hit)) {
          if (!hit.empty()) device->InsertHit(hit);
        } else {
          TKvEntity::PaintTree(device);
        }
      }
    } catch (...) {
      // Both pairs are popped before rethrowing so the name stack stays balanced. A std::exception
      // is then swallowed by the outer catch; any other exception leaves the method.
      device->PopNamePair();
      device->PopNamePair();
      throw;
    }
    device->PopNamePair();
    device->PopNamePair();
  } catch (const std::exception &) {
  }
}

void TKvGrob::Transform(const TXyzMatrix &matrix) {
  Changing(true);
  // The frame is turned into a matrix, multiplied by matrix and turned back into a base; the
  // bracket also drops the recording and re-measures.
  Base = MatrixToBase(MatrixMultiply(BaseToMatrix(Base), matrix));
  Changing(false);
}

// --- mouse, hover and selection

void TKvGrob::MouseDown(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (OnMOusedown) {
    OnMOusedown(sender, button, shift, x, y);
    return;
  }
  TKvGrob *inherit = GetInheritGrob();
  // The inherit object gets this object as sender. If it has no handler, it forwards to its own
  // inherit object in turn.
  if (inherit != nullptr && inherit != this) inherit->MouseDown(this, button, shift, x, y);
}

void TKvGrob::MouseMove(TComponent *sender, TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseMove) {
    OnMouseMove(sender, shift, x, y);
    return;
  }
  TKvGrob *inherit = GetInheritGrob();
  if (inherit != nullptr && inherit != this) inherit->MouseMove(this, shift, x, y);
}

void TKvGrob::MouseUp(TComponent *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseUp) {
    OnMouseUp(sender, button, shift, x, y);
    return;
  }
  TKvGrob *inherit = GetInheritGrob();
  if (inherit != nullptr && inherit != this) inherit->MouseUp(this, button, shift, x, y);
}

void TKvGrob::Enter() {
  // Hoveredenabled gates only the Hovered flag; OnEnter, own or inherited, fires either way.
  if (Hoveredenabled) StoreInBracket(Hovered, true);
  FireOwnOrInherited(&TKvGrob::OnEnter);
}

void TKvGrob::Leave() {
  if (Hoveredenabled) StoreInBracket(Hovered, false);
  FireOwnOrInherited(&TKvGrob::OnExit);
}

void TKvGrob::Select() {
  // Selection has no enable flag, so Selected is always stored.
  StoreInBracket(Selected, true);
  FireOwnOrInherited(&TKvGrob::OnSelect);
}

void TKvGrob::Unselect() {
  StoreInBracket(Selected, false);
  FireOwnOrInherited(&TKvGrob::OnUnSelect);
}

}  // namespace kv
