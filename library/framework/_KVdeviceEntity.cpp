/*
 * Implements the entity. The constructor creates its own attribute set and wires its hooks, so
 * edits of the set, its material or its texture open and close the entity's change bracket.
 * PaintWith wraps PaintTree with the device's painting flag and the entity's mark. PaintTree
 * pushes the model matrix, applies frame, scale and attributes, draws the content and then the
 * child entities, and restores the device.
 */
#include "framework/_KVdeviceEntity.h"

#include <cmath>
#include <exception>

#include "framework/_KVdevice.h"
#include "support/Notice.h"

namespace kv {

KV_DEFINE_CLASS(TKvEntity, TKvComponent)

namespace {
// Below this the x component of Scale counts as "no scale".
constexpr double kScaleTolerance = 1e-5;
}  // namespace

TKvEntity::TKvEntity(TComponent *owner) : TKvComponent(owner) {
  Attributes = new TKVattributes(nullptr);
  WireAttributes(Attributes, true);
  // The change receiver's callbacks go to the virtual Watched methods, which do nothing here, so a
  // derived entity reacts by overriding them.
  ChangeReceiver->OnBeginChange = [this](TkvChangeReceiver *r, TKvComponent *o) { WatchedBeginChange(r, o); };
  ChangeReceiver->OnEndChange = [this](TkvChangeReceiver *r, TKvComponent *o) { WatchedEndChange(r, o); };
  ChangeReceiver->OnDestroyObject = [this](TkvChangeReceiver *r, TKvComponent *o) { WatchedDestroyed(r, o); };
}

TKvEntity::~TKvEntity() {
  // Each cleanup step has its own catch-all, so a failure while clearing the children still lets
  // the attribute set be freed, and no exception leaves the destructor.
  try {
    ClearChildren();
  } catch (...) {
  }
  try {
    TKVattributes *attributes = Attributes;
    Attributes = nullptr;
    WireAttributes(attributes, false);
    if (attributes != nullptr) attributes->Free();
  } catch (...) {
  }
}

void TKvEntity::WireAttributes(TKVattributes *attributes, bool wire) {
  if (attributes == nullptr) return;
  TKVGraphicObject *parts[] = {attributes, attributes->GetMaterial(), attributes->GetTexture()};
  for (TKVGraphicObject *part : parts) {
    if (part == nullptr) continue;
    if (wire) {
      part->BeginChangeHook = [this](TKVGraphicObject *) { PartBeginChange(); };
      part->EndChangeHook = [this](TKVGraphicObject *) { PartEndChange(); };
    } else {
      part->BeginChangeHook = nullptr;
      part->EndChangeHook = nullptr;
    }
  }
  // Registering for free notification lets Notification forget a set that is freed elsewhere.
  if (wire)
    attributes->FreeNotification(this);
  else
    attributes->RemoveFreeNotification(this);
}

void TKvEntity::Notification(TComponent *component, TOperation operation) {
  TKvComponent::Notification(component, operation);
  if (operation == kOpRemove && component != nullptr && component == Attributes) Attributes = nullptr;
}

void TKvEntity::WatchedBeginChange(TkvChangeReceiver *, TKvComponent *) {}

void TKvEntity::WatchedEndChange(TkvChangeReceiver *, TKvComponent *) {}

void TKvEntity::WatchedDestroyed(TkvChangeReceiver *, TKvComponent *) {}

void TKvEntity::PartBeginChange() {
  Changing(true);
}

void TKvEntity::PartEndChange() {
  Changing(false);
}

void TKvEntity::SetAttributes(TKVattributes *attributes) {
  if (attributes == Attributes) return;
  Changing(true);
  TKVattributes *old = Attributes;
  WireAttributes(old, false);
  Attributes = attributes;
  WireAttributes(attributes, true);
  Changing(false);
  // The old set is freed only after it was unwired and the bracket closed, so its freeing reaches
  // no hook of this entity.
  if (old != nullptr) old->Free();
}

void TKvEntity::SetVisible(bool visible) {
  if (visible == Visible) return;
  StoreInBracket(Visible, visible);
}

void TKvEntity::SetBase(const TXyzBase &base) {
  StoreInBracket(Base, base);
}

void TKvEntity::SetParentEntity(TKvEntity *parent) {
  if (parent == GetParentEntity()) return;
  Changing(true);
  try {
    SetParent(parent);
    if (TKvEntity *now = GetParentEntity()) SetVisible(now->GetVisible());
  } catch (...) {
    // Closing the bracket before rethrowing keeps the change depth balanced when SetParent fails.
    Changing(false);
    throw;
  }
  Changing(false);
}

TKvEntity *TKvEntity::GetParentEntity() const {
  return Parent != nullptr && Parent->InheritsFrom(TKvEntity::StaticClass())
             ? static_cast<TKvEntity *>(Parent)
             : nullptr;
}

void TKvEntity::DrawContent(TKVDevice *) {}

void TKvEntity::Transform(const TXyzMatrix &) {}

void TKvEntity::PaintOwnContent(TKVDevice *device) {
  try {
    DrawContent(device);
  } catch (const std::exception &e) {
    ShowMessage(e.what());
  }
}

void TKvEntity::PaintTree(TKVDevice *device) {
  if (device == nullptr || !device->Activate() || !Visible) return;
  device->PushModelMatrix();
  device->MultModelMatrix(GetMatrix());
  device->CheckErrors();
  // Only the x component is tested: the default Scale (0, 0, 0) means no scaling, and (0, 2, 2) is
  // skipped as well.
  if (std::fabs(Scale.x) > kScaleTolerance) device->MultModelMatrix(ScaleMatrix(Scale));
  TKvAttributeRecord saved{};
  // Without ParentAttributes the device's attributes are saved, the own set is resolved on top,
  // and the saved ones come back after the children; with it the entity draws with what its parent
  // left.
  if (!ParentAttributes) {
    device->SaveAttributes(saved);
    if (Attributes != nullptr) {
      TKvAttributeRecord own{};
      Attributes->Resolve(own);
      device->RestoreAttributes(own);
    }
    device->CheckErrors();
  }
  PaintOwnContent(device);
  for (int32_t i = 0; i < ChildCount(); ++i) {
    TKvComponent *child = Child(i);
    if (!child->InheritsFrom(TKvEntity::StaticClass())) continue;
    // A failing child is reported and its siblings still paint.
    try {
      static_cast<TKvEntity *>(child)->PaintWith(device);
    } catch (const std::exception &e) {
      ShowMessage(e.what());
    }
  }
  device->CheckErrors();
  device->PopModelMatrix();
  if (!ParentAttributes) device->RestoreAttributes(saved);
  device->CheckErrors();
}

void TKvEntity::PaintWith(TKVDevice *device) {
  if (device == nullptr) return;
  // Only the outermost PaintWith sets and clears the device flag; nested calls from PaintTree find
  // it set and leave it.
  const bool ownsFlag = !device->GetPainting();
  if (ownsFlag) device->SetPainting(true);
  MarkPainting();
  try {
    PaintTree(device);
  } catch (...) {
    UnmarkPainting();
    if (ownsFlag) device->SetPainting(false);
    throw;
  }
  UnmarkPainting();
  if (ownsFlag) device->SetPainting(false);
}

TXyzMatrix TKvEntity::GetMatrix() const {
  return BaseToMatrix(Base);
}

TXyzMatrix TKvEntity::GetWorldMatrix() const {
  TXyzMatrix product = GetMatrix();
  for (TKvEntity *p = GetParentEntity(); p != nullptr; p = p->GetParentEntity())
    product = MatrixMultiply(product, p->GetMatrix());
  return product;
}

TKvEntity *TKvEntity::ChildEntity(int32_t index) const {
  int32_t n = 0;
  for (TKvComponent *child : Children) {
    if (!child->InheritsFrom(TKvEntity::StaticClass())) continue;
    // E.g. children (entity, other, entity): index 1 returns the third child.
    if (n++ == index) return static_cast<TKvEntity *>(child);
  }
  throw EKvError("List index out of bounds (" + std::to_string(index) + ")");
}

int32_t TKvEntity::ChildEntityCount() const {
  int32_t n = 0;
  for (TKvComponent *child : Children)
    if (child->InheritsFrom(TKvEntity::StaticClass())) ++n;
  return n;
}

}  // namespace kv
