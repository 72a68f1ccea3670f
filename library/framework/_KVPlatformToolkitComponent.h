// TComponent: the small component base the framework stands on. A component may have an owner
// that frees it, a Name unique among the components of one owner, a state word (being loaded,
// read, written, destroyed, designed or updated), and free notifications: components that asked
// are told when it goes away, so they can drop their references to it.
//
// Components live on the heap and are freed with Free(), never with delete: Free first asks the
// class whether it may go (BeforeDestruction may refuse by raising), and only then destroys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/_KVPlatformClass.h"

namespace kv {

// Bits of the component state.
enum TComponentStateFlag : uint16_t {
  kStateLoading = 1,     // being loaded from a stored description
  kStateReading = 2,     // its values are being read
  kStateWriting = 4,     // its values are being written
  kStateDestroying = 8,  // Free has begun to destroy it
  kStateDesigning = 16,  // lives in a designer, not in a running program
  kStateUpdating = 32,   // being updated as a whole
};

// What happened to the component a Notification is about.
enum TOperation { kOpInsert = 0, kOpRemove = 1 };

class TComponent {
 public:
  // Constructs a component owned by owner (nullptr: no owner).
  explicit TComponent(TComponent *owner);
  TComponent(const TComponent &) = delete;
  TComponent &operator=(const TComponent &) = delete;

  // The class reference of TComponent and of this object's own class.
  static TComponentClass StaticClass();
  virtual TComponentClass ClassType() const;
  // Name of this object's class.
  const char *ClassName() const { return ClassType()->Name; }
  // Whether this object's class is cls or derives from it.
  bool InheritsFrom(TComponentClass cls) const { return ClassType()->InheritsFrom(cls); }

  // Destroys the component after BeforeDestruction agreed; an error raised there leaves the
  // component untouched. Owned components are freed with it.
  void Free();

  TComponent *GetOwner() const { return owner_; }
  // Owned components, in the order they were inserted.
  int32_t ComponentCount() const { return static_cast<int32_t>(components_.size()); }
  TComponent *Component(int32_t i) const;
  // The owned component named name (ignoring case), nullptr when there is none.
  TComponent *FindComponent(const std::string &name) const;
  // Takes component over as owned (from its former owner, if any).
  void InsertComponent(TComponent *component);
  // Gives up ownership of component; it is not freed.
  void RemoveComponent(TComponent *component);

  const std::string &GetName() const { return name_; }
  // Renames the component; raises "A component named <name> already exists" when another
  // component of the same owner has that name (ignoring case). An empty name is always allowed.
  virtual void SetName(const std::string &newName);

  uint16_t GetComponentState() const { return state_; }
  bool InState(TComponentStateFlag flag) const { return (state_ & flag) != 0; }
  bool IsDestroying() const { return InState(kStateDestroying); }
  // Loading: BeginLoading sets the state, EndLoading runs the Loaded hook, which clears it.
  void BeginLoading() { state_ |= kStateLoading; }
  void EndLoading() { Loaded(); }
  // Updating as a whole.
  void Updating() { state_ |= kStateUpdating; }
  void Updated() { state_ &= static_cast<uint16_t>(~kStateUpdating); }
  // Sets or clears kStateReading, kStateWriting or kStateDesigning.
  void SetStateFlag(TComponentStateFlag flag, bool on);

  // Asks for a Notification(this, kOpRemove) on component when this is destroyed. The link goes
  // both ways: whichever of the two goes first tells the other.
  void FreeNotification(TComponent *component);
  // Drops the link made by FreeNotification.
  void RemoveFreeNotification(TComponent *component);

 protected:
  // Frees the owned components; tells those who asked that this goes away; leaves the owner.
  virtual ~TComponent();
  // Runs before anything is destroyed; may raise to refuse. The base marks kStateDestroying.
  virtual void BeforeDestruction();
  // Told that component was inserted into or removed from this owner, or is going away after a
  // FreeNotification. The base drops the free-notification link of a removed component and
  // passes the news to the owned components.
  virtual void Notification(TComponent *component, TOperation operation);
  // Runs when loading has finished; the base clears kStateLoading.
  virtual void Loaded();
  // Raises the duplicate-name error when newName would clash among the owner's components.
  void ValidateRename(const std::string &newName) const;

 private:
  void DestroyComponents();
  void UnlinkFreeNotification(TComponent *component);

  TComponent *owner_ = nullptr;
  std::vector<TComponent *> components_;
  std::string name_;
  uint16_t state_ = 0;
  std::vector<TComponent *> freeNotifies_;
};

// Frees component (nothing for nullptr) and clears the reference, also when Free refuses.
template <class T>
void FreeAndNil(T *&component) {
  T *c = component;
  component = nullptr;
  if (c != nullptr) c->Free();
}

// Whether a equals b ignoring ASCII case.
bool SameText(const std::string &a, const std::string &b);

}  // namespace kv
