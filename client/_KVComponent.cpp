// The component base: ownership, names, state flags, free notification and the loaded hook.
#include "_KVComponent.h"

#include <algorithm>

#include "ImportVislin.h"

namespace vislin::client {

namespace {

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}

bool IsIdentifier(const std::string &text) {
  if (text.empty() || !IsIdentStart(text.front())) return false;
  return std::all_of(text.begin(), text.end(), IsIdentChar);
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Component names compare without case, as identifiers of the toolkit do.
bool SameName(const std::string &a, const std::string &b) {
  // The sizes are compared first because the three-iterator std::equal assumes b is at least as
  // long as a; "Form1" and "FORM1" match.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

void Erase(std::vector<TComponent *> &list, TComponent *component) {
  // Erase-remove drops every occurrence of component, not only the first.
  list.erase(std::remove(list.begin(), list.end(), component), list.end());
}

}  // namespace

TComponent::TComponent(TComponent *owner, TCreateMode mode) : owner_(owner) {
  // csDesigning is copied from the owner once, at construction; a later change of the owner's
  // state does not reach this component.
  if (mode == TCreateMode::Designing || (owner_ && owner_->InState(csDesigning))) state_ |= csDesigning;
  // Inserted last, so the owner's Notification sees this component with its state already set.
  if (owner_) owner_->InsertComponent(this);
}

TComponent::~TComponent() {
  state_ |= csDestroying;
  // Tell everyone registered; each forgets this component in turn.
  while (!freeNotifies_.empty()) {
    // Popped before the calls, and the other side drops this component from its own list, so the
    // other's later destructor cannot notify a component already gone.
    TComponent *other = freeNotifies_.back();
    freeNotifies_.pop_back();
    other->RemoveFreeNotify(this);
    other->Notification(this, opRemove);
  }
  // Owned components go last-created first; they must not report back to this dying owner.
  while (!components_.empty()) {
    TComponent *owned = components_.back();
    components_.pop_back();
    // With owner_ cleared, the owned component's destructor skips RemoveComponent, which would
    // otherwise edit the list this loop is emptying.
    owned->owner_ = nullptr;
    delete owned;
  }
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const std::string &name) {
  // An unchanged name returns early; a change of case alone goes on to the duplicate check, where
  // finding this component itself is allowed.
  if (name == name_) return;
  if (!name.empty() && !IsIdentifier(name))
    throw EVislinError("\"" + name + "\" is not a valid component name");
  if (!name.empty() && owner_) {
    TComponent *other = owner_->FindComponent(name);
    if (other && other != this) throw EVislinError("A component named " + name + " already exists");
  }
  name_ = name;
}

TComponent *TComponent::FindComponent(const std::string &name) const {
  // An empty name matches nothing, so any number of unnamed components may share an owner.
  if (name.empty()) return nullptr;
  for (TComponent *c : components_)
    if (SameName(c->name_, name)) return c;
  return nullptr;
}

void TComponent::FreeNotification(TComponent *component) {
  if (!component || component == this) return;
  AddFreeNotify(component);
  component->AddFreeNotify(this);
}

void TComponent::RemoveFreeNotification(TComponent *component) {
  if (!component) return;
  RemoveFreeNotify(component);
  component->RemoveFreeNotify(this);
}

void TComponent::BeginLoading() {
  state_ |= csLoading;
}

void TComponent::EndLoading() {
  try {
    Loaded();
  } catch (...) {
    // Cleared before rethrowing, since a throwing override may never have reached the base
    // Loaded().
    state_ &= ~TComponentState{csLoading};
    throw;
  }
  state_ &= ~TComponentState{csLoading};
}

void TComponent::CancelLoading() {
  state_ &= ~TComponentState{csLoading};
}

void TComponent::SetDesignPosition(int32_t left, int32_t top) {
  designLeft_ = left;
  designTop_ = top;
}

void TComponent::Loaded() {
  state_ &= ~TComponentState{csLoading};
}

void TComponent::Notification(TComponent *, TOperation) {}

void TComponent::InsertComponent(TComponent *component) {
  components_.push_back(component);
  // Pushed before notifying, so an override already finds component in Components().
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent *component) {
  // Removed before notifying, so the owner's Notification no longer finds the component among its
  // owned ones.
  Erase(components_, component);
  Notification(component, opRemove);
}

void TComponent::AddFreeNotify(TComponent *component) {
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
    freeNotifies_.push_back(component);
}

void TComponent::RemoveFreeNotify(TComponent *component) {
  Erase(freeNotifies_, component);
}

}  // namespace vislin::client
