// TKvComponent: the base of every framework object (devices, grounds, scene objects, attribute
// sets, materials, lights, containers). On top of the toolkit component it keeps
//  - a framework tree, independent of ownership: at most one Parent and an ordered list of
//    children, addressed by backslash paths of path names ("\KVSystem\Devices\StdDevice");
//  - nested change brackets: Changing(true) and Changing(false) come in pairs that may nest, and
//    only the outermost pair fires BeginChange and EndChange;
//  - a change server that tells every listening component when this one begins a change, ends a
//    change or is destroyed, and a change receiver to listen to other components with;
//  - life-cycle messages on the process-wide message server (codes in _KVPlatformApplication.h).
//
// A component without parent is listed among the children of the registry's Root. The tree does
// not own its members, but ClearChildren (run when a component is destroyed) frees the children
// that have no owner and moves the owned ones to root level.
#pragma once

#include <cstdint>
#include <string>

#include "framework/_KVPlatformList.h"
#include "framework/_KVPlatformServer.h"
#include "framework/_KVPlatformToolkitComponent.h"

namespace kv {

// Bit of ComponentFlags that marks a system component, which refuses destruction.
constexpr uint8_t kSystemComponentFlag = 4;

class TKvComponent : public TComponent {
  KV_DECLARE_CLASS(TKvComponent)
 public:
  // Constructs the component, lists it in the registry's Root (when the registry exists), moves
  // it below the registry's Current (when set) and broadcasts message 12. Subclasses initialise
  // their own fields after this, so message 12 goes out before they have.
  explicit TKvComponent(TComponent *owner = nullptr);

  // Opens (true) or closes (false) one level of change: the depth goes up or down by one. An
  // open that brings the depth to 1 fires BeginChange; a close that brings it to 0 fires
  // EndChange. A close at depth 0 makes the depth -1 and fires nothing, and the next open only
  // returns to 0 (no BeginChange). An error of BeginChange or EndChange is shown in a message box
  // and not passed on; the depth keeps its new value.
  virtual void Changing(bool changing);
  // Hooks of the outermost bracket; the base versions tell the change server's receivers.
  virtual void BeginChange();
  virtual void EndChange();
  int32_t GetUpdateCount() const { return UpdateCount; }
  bool GetLastChanging() const { return LastChanging; }

  // Lists child (renaming it to UniqueName when its path name is taken here); does not touch the
  // child's Parent. Nothing when it is already listed.
  virtual void AddChild(TKvComponent *child);
  // Drops child from the list; nothing when it is not listed.
  virtual void RemoveChild(TKvComponent *child);
  // Moves the component below newParent, or to root level for nullptr. Ignored without error when
  // newParent is the current parent, the component itself or one of its descendants. Raises
  // "Parent expect the Class ..." when the component's class does not inherit from
  // newParent->RequiredChildClass(). A component that gets a parent while its path name is empty
  // is named "c" followed by its address in decimal. Broadcasts message 9 or 10.
  virtual void SetParent(TKvComponent *newParent);
  TKvComponent *GetParent() const { return Parent; }
  int32_t ChildCount() const { return Children.Count(); }
  // Child index; raises the list index error outside 0..ChildCount-1.
  TKvComponent *Child(int32_t index) const { return Children.Get(index); }
  // Index of child among the children, -1 when absent.
  int32_t IndexOfChild(const TKvComponent *child) const { return Children.IndexOf(child); }
  // Moves every child to root level, last first, and frees those without owner. An error for one
  // child is shown in a message box (" clear error bei : mes: " + path + message); the next
  // child follows.
  virtual void ClearChildren();
  // Whether ancestor is met walking up from Parent; the component itself does not count.
  bool IsDescendantOf(const TKvComponent *ancestor) const;

  // Stores the path name and broadcasts message 15. Nothing at all happens when name equals the
  // toolkit Name, ignoring case. Below a parent, raises "Non unique Name" when the parent finds a
  // component both for name and for name followed by "1", and `Componentname contains "\"` for a
  // name with a backslash; root-level components skip both checks.
  virtual void SetPathName(const std::string &name);
  // The name used in paths; derived classes may compute it.
  virtual std::string GetPathName() const { return PathName; }
  // Backslash path from the top of the tree ("\KVSystem\Devices\StdDevice").
  std::string GetPath() const { return GetPathFrom(nullptr); }
  // Backslash path from below stop (an ancestor, not included) down to this component.
  std::string GetPathFrom(const TKvComponent *stop) const;
  // The descendant named by a backslash path relative to this component (ignoring case; leading
  // blanks and one leading backslash are dropped); nullptr when none.
  TKvComponent *FindByPath(const std::string &path) const;
  // base when container has nothing of that name, else base followed by the smallest number
  // 0, 1, 2, ... that is free. A nullptr container gives base.
  static std::string UniqueName(const std::string &base, const TKvComponent *container);

  // Sets the class every child must inherit from; raises "Class <name> does not inherit from
  // TkvComponent " for any other class (nullptr included).
  void SetChildClass(TComponentClass cls);
  TComponentClass GetChildClass() const { return ChildClass; }
  // The most specific ChildClass required on the way from this component to the top.
  TComponentClass RequiredChildClass() const;

  virtual void SetComponentFlags(uint8_t flags);
  uint8_t GetComponentFlags() const { return ComponentFlags; }
  bool IsSystemComponent() const { return (ComponentFlags & kSystemComponentFlag) != 0; }
  // Clears ComponentFlags and frees the component.
  void FreeSystemComponent();

  TKvChangeServer *GetChangeServer() const { return ChangeServer; }
  TkvChangeReceiver *GetChangeReceiver() const { return ChangeReceiver; }
  // Adds this component's receiver to other's change server; StopListening removes it.
  void Listen(TKvComponent *other);
  void StopListening(TKvComponent *other);

  // Renames: the path name becomes newName (made unique among the parent's children when another
  // child has it), then the toolkit name. Nothing changes when either step refuses.
  void SetName(const std::string &newName) override;

 protected:
  // Leaves the tree, tells the listeners (DestroyObject) and the message server (11), frees the
  // change receiver and server, clears the children and leaves the Root list. Every step is
  // guarded: an error is swallowed and the next step follows.
  ~TKvComponent() override;
  // Raises " Cannot destroy a Systemcomponent <path name>" for a system component.
  void BeforeDestruction() override;
  // Stores value into field inside one change bracket (the way property setters change state).
  template <class T>
  void StoreInBracket(T &field, const T &value) {
    Changing(true);
    field = value;
    Changing(false);
  }

  int32_t UpdateCount = 0;                      // depth of Changing; negative after stray closes
  TkvChangeReceiver *ChangeReceiver = nullptr;  // own receiver, to listen to others
  TKvComponent *Parent = nullptr;               // parent in the framework tree
  bool LastChanging = false;                    // the last argument of Changing
  TList<TKvComponent> Children;                 // in insertion order; not owned
  uint8_t ComponentFlags = 0;                   // kSystemComponentFlag
  TComponentClass ChildClass;                   // class every child must inherit from
  std::string PathName;                         // name in paths; separate from the toolkit Name
  TKvChangeServer *ChangeServer = nullptr;      // own server, tells the listeners

 private:
  // Undoes the registration of a constructor that failed half-way.
  void AbandonConstruction() noexcept;
};

}  // namespace kv
