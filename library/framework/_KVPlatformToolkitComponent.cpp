/*
 * Components form an ownership tree: InsertComponent and RemoveComponent keep a component's owner_
 * and its owner's list in step, and report each change to the owner's Notification, which passes
 * it to the owner's other components. Free-notification links are stored on both sides, and the
 * destructor tells each partner before the link goes away. Destruction runs Free, then
 * BeforeDestruction, then delete. The destructor then notifies the partners, frees the owned
 * components last to first and leaves its owner.
 */
#include "framework/_KVPlatformToolkitComponent.h"

#include <algorithm>
#include <cctype>

#include "support/KvError.h"

namespace kv {

bool SameText(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

TComponent::TComponent(TComponent *owner) {
  // A new component has an empty name and FindComponent never matches an empty name, so this
  // insertion cannot raise the duplicate-name error.
  if (owner != nullptr) owner->InsertComponent(this);
}

// Root of the class chain.
TComponentClass TComponent::StaticClass() {
  static const TClassInfo info{"TComponent", nullptr};
  return &info;
}

TComponentClass TComponent::ClassType() const {
  return StaticClass();
}

void TComponent::Free() {
  // When BeforeDestruction raises, delete is never reached and the component stays intact.
  BeforeDestruction();
  delete this;
}

void TComponent::BeforeDestruction() {
  state_ |= kStateDestroying;
}

TComponent::~TComponent() {
  // The flag is set here too, for a destructor reached without Free.
  state_ |= kStateDestroying;
  // Tell everyone linked by FreeNotification; a faulty listener must not stop the destruction.
  while (!freeNotifies_.empty()) {
    TComponent *other = freeNotifies_.back();
    freeNotifies_.pop_back();
    // The partner's side of the link is dropped before it is notified, so its
    // RemoveFreeNotification finds nothing pointing back and each pass shrinks this list.
    other->UnlinkFreeNotification(this);
    try {
      other->Notification(this, kOpRemove);
    } catch (...) {
    }
  }
  // The owned components go before this one leaves its owner.
  DestroyComponents();
  if (owner_ != nullptr) {
    try {
      owner_->RemoveComponent(this);
    } catch (...) {
    }
  }
}

// Frees the owned components from the last to the first. A component that refuses to go (a system
// component) has already left this owner and stays alive without one.
void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent *c = components_.back();
    try {
      // RemoveComponent can raise through a Notification override. The catch then drops the entry
      // by hand so the loop still advances.
      RemoveComponent(c);
    } catch (...) {
      components_.pop_back();
      c->owner_ = nullptr;
    }
    try {
      // Free may refuse by raising. The component is already unowned and stays alive on its own.
      c->Free();
    } catch (...) {
    }
  }
}

TComponent *TComponent::Component(int32_t i) const {
  if (i < 0 || i >= ComponentCount()) throw EKvError("List index out of bounds (" + std::to_string(i) + ")");
  return components_[static_cast<size_t>(i)];
}

TComponent *TComponent::FindComponent(const std::string &name) const {
  // An empty name matches nothing, so any number of unnamed components can share an owner.
  if (name.empty()) return nullptr;
  for (TComponent *c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent *component) {
  // Inserting a component into its own owner again does nothing.
  if (component == nullptr || component->owner_ == this) return;
  TComponent *found = FindComponent(component->name_);
  // The clash is checked before the component leaves its old owner, so a duplicate name leaves it
  // where it was.
  if (found != nullptr) throw EKvError("A component named " + component->name_ + " already exists");
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  Notification(component, kOpInsert);
}

void TComponent::RemoveComponent(TComponent *component) {
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it == components_.end()) return;
  components_.erase(it);
  component->owner_ = nullptr;
  Notification(component, kOpRemove);
}

void TComponent::ValidateRename(const std::string &newName) const {
  // A component may match itself, so a rename that only changes case, such as "Box" to "box",
  // passes.
  if (owner_ == nullptr || newName.empty()) return;
  TComponent *found = owner_->FindComponent(newName);
  if (found != nullptr && found != this) throw EKvError("A component named " + newName + " already exists");
}

void TComponent::SetName(const std::string &newName) {
  // Validation runs before the assignment, so a clash keeps the old name.
  if (newName == name_) return;
  ValidateRename(newName);
  name_ = newName;
}

void TComponent::SetStateFlag(TComponentStateFlag flag, bool on) {
  // The complement is cast back because ~ promotes the flag to int.
  if (on)
    state_ |= flag;
  else
    state_ &= static_cast<uint16_t>(~flag);
}

void TComponent::Loaded() {
  // Only the loading bit is cleared; the other state bits stay.
  state_ &= static_cast<uint16_t>(~kStateLoading);
}

void TComponent::FreeNotification(TComponent *component) {
  // Both lists are checked before each push, so repeated calls add no duplicates.
  if (component == nullptr || component == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
    freeNotifies_.push_back(component);
  if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
      component->freeNotifies_.end())
    component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent *component) {
  if (component == nullptr) return;
  UnlinkFreeNotification(component);
  component->UnlinkFreeNotification(this);
}

// Drops component from this side of a free-notification link.
void TComponent::UnlinkFreeNotification(TComponent *component) {
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component),
                      freeNotifies_.end());
}

void TComponent::Notification(TComponent *component, TOperation operation) {
  if (operation == kOpRemove) RemoveFreeNotification(component);
  // The walk goes from last to first and checks each index against the current size, in case a
  // nested Notification shrinks the list.
  for (size_t i = components_.size(); i-- > 0;) {
    if (i >= components_.size()) continue;
    // The component the news is about is not told of its own insertion or removal.
    if (components_[i] != component) components_[i]->Notification(component, operation);
  }
}

}  // namespace kv
