// The component base of the client side: what a form and the non-visual components on it rely on.
// A component has an owner (or none) that destroys it, a name unique among its owner's components,
// a state telling whether it lives in the form designer, is being loaded from a stored form or is
// being destroyed, a hook run once its stored properties have been read, and free notifications
// that tell interested components when it goes away.
//
// Ownership: a component created with an owner must be allocated with new; the owner deletes it
// when the owner itself is destroyed. Deleting an owned component earlier is allowed: it leaves its
// owner's list. A component without owner belongs to whoever created it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vislin::client {

// One flag of a component's state; a TComponentState holds any combination of them.
enum TComponentStateFlag : uint32_t {
  csLoading = 1u << 0,     // stored properties are being read; Loaded() has not run yet
  csDestroying = 1u << 1,  // the destructor has started
  csDesigning = 1u << 2,   // the component lives in the form designer, not in a running program
};
using TComponentState = uint32_t;

// What happened to the component named in a Notification.
enum TOperation { opInsert, opRemove };

// Whether a new component lives in the form designer. A component also lives there when its owner
// does.
enum class TCreateMode { Running, Designing };

class TComponent {
 public:
  // Creates a component owned by owner (nullptr: none); owner takes it into its list and receives
  // Notification(this, opInsert). With mode Designing, or an owner in the designer, the component
  // starts with csDesigning.
  explicit TComponent(TComponent *owner = nullptr, TCreateMode mode = TCreateMode::Running);
  // Sets csDestroying, sends Notification(this, opRemove) to every component registered through
  // FreeNotification, deletes the owned components (the last created first), and leaves the owner's
  // list, which tells the owner the same way.
  virtual ~TComponent();
  TComponent(const TComponent &) = delete;
  TComponent &operator=(const TComponent &) = delete;

  TComponent *Owner() const { return owner_; }
  const std::string &Name() const { return name_; }
  // Renames the component. name must be empty or an identifier (a letter or "_", then letters,
  // digits and "_") that no other component of the same owner carries (compared without case).
  // Throws EVislinError otherwise and keeps the old name.
  void SetName(const std::string &name);

  TComponentState ComponentState() const { return state_; }
  // True when flag is set in ComponentState().
  bool InState(TComponentStateFlag flag) const { return (state_ & flag) != 0; }

  // The owned components in the order they were created.
  const std::vector<TComponent *> &Components() const { return components_; }
  // The owned component called name (compared without case); nullptr when there is none.
  TComponent *FindComponent(const std::string &name) const;

  // Registers component to receive Notification(this, opRemove) when this component is destroyed.
  // The registration is mutual, so whichever of the two goes first tells the other. nullptr and
  // this component itself are ignored; registering twice is the same as once.
  void FreeNotification(TComponent *component);
  // Undoes FreeNotification in both directions.
  void RemoveFreeNotification(TComponent *component);

  // Stored properties are about to be read: sets csLoading.
  void BeginLoading();
  // Every stored property of the form has been set: runs Loaded() and makes sure csLoading is
  // cleared afterwards, also when Loaded() throws (the error is passed on).
  void EndLoading();
  // Reading failed: clears csLoading without running Loaded().
  void CancelLoading();

  // Designer position of a non-visual component, as stored with its form (Left, Top in pixels).
  int32_t DesignLeft() const { return designLeft_; }
  int32_t DesignTop() const { return designTop_; }
  void SetDesignPosition(int32_t left, int32_t top);

 protected:
  // The hook run once after the component's stored properties have been read. The base clears
  // csLoading; an override calls it first, then does its own work.
  virtual void Loaded();
  // Tells this component that component was inserted into or is being removed from its list of
  // owned components, or (opRemove) that a component it registered with is being destroyed. The
  // base does nothing. During opRemove the other component is in its destructor: compare its
  // address, do not call it.
  virtual void Notification(TComponent *component, TOperation operation);

 private:
  void InsertComponent(TComponent *component);
  void RemoveComponent(TComponent *component);
  void AddFreeNotify(TComponent *component);
  void RemoveFreeNotify(TComponent *component);

  TComponent *owner_;
  std::string name_;
  TComponentState state_ = 0;
  std::vector<TComponent *> components_;    // owned, in creation order
  std::vector<TComponent *> freeNotifies_;  // to be told when this one goes, and vice versa
  int32_t designLeft_ = 0;
  int32_t designTop_ = 0;
};

}  // namespace vislin::client
