/*
 * Implements the framework component: construction registers it with the registry's Root and
 * possibly moves it below the registry's Current, SetParent keeps Parent and the parent's Children
 * list in step, and the path functions name and look up components along that tree. Change
 * brackets are counted here and only the outermost one reaches the change server. The registry
 * Root, fetched anew by RegistryRoot each time, is shared state: every component without a parent
 * is meant to be listed there, so joining a parent and leaving one both edit the Root list.
 */
#include "framework/_KVPlatformComponent.h"

#include <exception>

#include "framework/_KVPlatformApplication.h"
#include "support/KvError.h"
#include "support/Notice.h"

namespace kv {

KV_DEFINE_CLASS(TKvComponent, TComponent)

namespace {
// The registry's Root, when the registry exists.
TKvComponent *RegistryRoot() {
  // Gives nullptr both when no application exists and when its Root is unset, so callers then skip
  // every Root step.
  TStdApplication *app = StdApplication();
  return app != nullptr ? app->Root : nullptr;
}
}  // namespace

// ChildClass starts as TKvComponent itself, so by default any framework component is accepted as a
// child.
TKvComponent::TKvComponent(TComponent *owner) : TComponent(owner), ChildClass(TKvComponent::StaticClass()) {
  try {
    ChangeReceiver = new TkvChangeReceiver(nullptr);
    ChangeServer = new TKvChangeServer(nullptr);
    if (TKvComponent *root = RegistryRoot()) {
      // The Root list is joined first. When GetCurrent() is nullptr, SetParent(nullptr) returns at
      // once because Parent is already nullptr, and the component stays at root level; otherwise
      // SetParent takes it off the Root list again.
      root->AddChild(this);
      SetParent(StdApplication()->GetCurrent());
    }
    BroadcastMessage(kMsgCreated, this);
  } catch (...) {
    // Reached, for example, when SetParent refuses the class. By then the component may already be
    // listed in the Root or in a parent.
    AbandonConstruction();
    throw;
  }
}

void TKvComponent::AbandonConstruction() noexcept {
  try {
    // Parent is set when SetParent succeeded and only the broadcast after it threw.
    if (Parent != nullptr) Parent->RemoveChild(this);
    Parent = nullptr;
    if (TKvComponent *root = RegistryRoot()) root->RemoveChild(this);
  } catch (...) {
  }
  FreeAndNil(ChangeReceiver);
  FreeAndNil(ChangeServer);
}

void TKvComponent::BeforeDestruction() {
  if (IsSystemComponent()) throw EKvError(" Cannot destroy a Systemcomponent " + GetPathName());
  TComponent::BeforeDestruction();
}

TKvComponent::~TKvComponent() {
  try {
    SetParent(nullptr);
  } catch (...) {
  }
  try {
    ChangeServer->DestroyObject(this);
  } catch (...) {
  }
  try {
    BroadcastMessage(kMsgDestroying, this);
  } catch (...) {
  }
  try {
    FreeAndNil(ChangeReceiver);
  } catch (...) {
  }
  try {
    FreeAndNil(ChangeServer);
  } catch (...) {
  }
  try {
    ClearChildren();
    if (TKvComponent *root = RegistryRoot()) root->RemoveChild(this);
  } catch (...) {
  }
}

// Nested example: open, open, close, close gives depths 1, 2, 1, 0, so BeginChange fires on the
// first call and EndChange on the last. Only std::exception is caught; any other exception passes
// on with the depth already changed.
void TKvComponent::Changing(bool changing) {
  // Closes outnumbering opens drive the depth below zero; the opens that bring it back to zero
  // fire no BeginChange, and the closes below zero fire no EndChange.
  UpdateCount += changing ? 1 : -1;
  LastChanging = changing;
  const bool outermost = changing ? UpdateCount == 1 : UpdateCount == 0;
  if (!outermost) return;
  try {
    if (changing)
      BeginChange();
    else
      EndChange();
  } catch (const std::exception &e) {
    ShowMessage(e.what());
  }
}

void TKvComponent::BeginChange() {
  if (ChangeServer != nullptr) ChangeServer->BeginChange(this);
}

void TKvComponent::EndChange() {
  if (ChangeServer != nullptr) ChangeServer->EndChange(this);
}

void TKvComponent::AddChild(TKvComponent *child) {
  if (child == nullptr || Children.IndexOf(child) >= 0) return;
  std::string name = child->GetPathName();
  // Example: a child whose path name "Dev" is already listed here is renamed "Dev0" by UniqueName
  // before it is added.
  if (FindByPath(name) != nullptr) child->SetPathName(UniqueName(name, this));
  Children.Add(child);
}

void TKvComponent::RemoveChild(TKvComponent *child) {
  Children.Remove(child);
}

void TKvComponent::SetParent(TKvComponent *newParent) {
  if (newParent == Parent) return;
  // Refusing itself and its descendants keeps the tree free of cycles.
  if (newParent == this || (newParent != nullptr && newParent->IsDescendantOf(this))) return;
  if (newParent != nullptr) {
    TComponentClass required = newParent->RequiredChildClass();
    if (!InheritsFrom(required))
      throw EKvError("Parent expect the Class " + std::string(required != nullptr ? required->Name : "nil") +
                     "\r\n, but the Component " + GetPath() + " is Of Class " + ClassName());
  }
  // Taken off the old list before Parent changes, so it is never listed under two parents.
  if (Parent != nullptr) Parent->RemoveChild(this);
  Parent = newParent;
  TKvComponent *root = RegistryRoot();
  if (newParent == nullptr) {
    // root != this keeps the Root from listing itself.
    if (root != nullptr && root != this && root->IndexOfChild(this) < 0 && !IsDestroying())
      root->AddChild(this);
    BroadcastMessage(kMsgRootLevel, this);
    return;
  }
  // The Root list is meant to hold only parentless components.
  if (root != nullptr) root->RemoveChild(this);
  newParent->AddChild(this);
  BroadcastMessage(kMsgParentSet, this);
  // Naming comes after AddChild. An empty name finds nothing in FindByPath, so AddChild does not
  // rename the child.
  if (GetPathName().empty()) SetPathName("c" + std::to_string(reinterpret_cast<uintptr_t>(this)));
}

void TKvComponent::ClearChildren() {
  // Walks downward so that removals do not shift the entries still to visit.
  for (int32_t i = Children.Count() - 1; i >= 0; --i) {
    // A child's departure may take others with it: continue from the last one still listed.
    if (i >= Children.Count()) i = Children.Count() - 1;
    if (i < 0) break;
    TKvComponent *child = Children.Get(i);
    try {
      child->SetParent(nullptr);
      // Owned children stay at root level for their owner to free.
      if (child->GetOwner() == nullptr) child->Free();
    } catch (const std::exception &e) {
      ShowMessage((" clear error bei : mes: " + GetPath() + e.what()).c_str());
    }
  }
}

bool TKvComponent::IsDescendantOf(const TKvComponent *ancestor) const {
  if (ancestor == nullptr) return false;
  for (const TKvComponent *p = Parent; p != nullptr; p = p->Parent)
    if (p == ancestor) return true;
  return false;
}

void TKvComponent::SetPathName(const std::string &name) {
  // A path name equal to the toolkit name (ignoring case) is left alone, whatever the current
  // path name is: nothing is stored and nothing is announced.
  if (SameText(name, GetName())) return;
  // Only children are checked: a name is refused when the parent answers both to it and to it
  // followed by "1". Root-level components take any name, backslashes included.
  if (Parent != nullptr) {
    if (Parent->FindByPath(name) != nullptr && Parent->FindByPath(name + "1") != nullptr)
      throw EKvError("Non unique Name");
    if (name.find('\\') != std::string::npos) throw EKvError("Componentname contains \"\\\"");
  }
  PathName = name;
  BroadcastMessage(kMsgPathNameSet, this);
}

std::string TKvComponent::GetPathFrom(const TKvComponent *stop) const {
  // Example: StdDevice below Devices below KVSystem, with stop nullptr, gives
  // "\KVSystem\Devices\StdDevice". When stop is not an ancestor, the path runs to the top.
  std::string path = "\\" + GetPathName();
  for (const TKvComponent *p = Parent; p != nullptr && p != stop; p = p->Parent)
    path = "\\" + p->GetPathName() + path;
  return path;
}

TKvComponent *TKvComponent::FindByPath(const std::string &path) const {
  size_t start = 0;
  while (start < path.size() && static_cast<unsigned char>(path[start]) <= ' ') ++start;
  if (start < path.size() && path[start] == '\\') ++start;
  size_t sep = path.find('\\', start);
  // Example: "\A\B" gives head "A" and rest "B". For "A\" the rest is empty, so A itself is
  // returned.
  std::string head = path.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
  std::string rest = sep == std::string::npos ? std::string() : path.substr(sep + 1);
  // An empty path or a lone backslash finds nothing.
  if (head.empty()) return nullptr;
  for (TKvComponent *child : Children)
    if (SameText(child->GetPathName(), head)) return rest.empty() ? child : child->FindByPath(rest);
  return nullptr;
}

std::string TKvComponent::UniqueName(const std::string &base, const TKvComponent *container) {
  if (container == nullptr || container->FindByPath(base) == nullptr) return base;
  // Example: with "Dev" and "Dev0" taken, the result is "Dev1". The search has no upper bound.
  for (int64_t n = 0;; ++n) {
    std::string candidate = base + std::to_string(n);
    if (container->FindByPath(candidate) == nullptr) return candidate;
  }
}

void TKvComponent::SetChildClass(TComponentClass cls) {
  if (cls == nullptr || !cls->InheritsFrom(TKvComponent::StaticClass()))
    throw EKvError("Class " + std::string(cls != nullptr ? cls->Name : "nil") +
                   " does not inherit from TkvComponent ");
  ChildClass = cls;
}

TComponentClass TKvComponent::RequiredChildClass() const {
  TComponentClass required = ChildClass;
  // Example: with its own ChildClass TKvComponent and a parent whose ChildClass derives from it,
  // the parent's class is required. An ancestor whose class is not derived from the current
  // requirement is ignored.
  for (const TKvComponent *p = Parent; p != nullptr; p = p->Parent)
    if (p->ChildClass != nullptr && p->ChildClass->InheritsFrom(required)) required = p->ChildClass;
  return required;
}

void TKvComponent::SetComponentFlags(uint8_t flags) {
  ComponentFlags = flags;
}

void TKvComponent::FreeSystemComponent() {
  // Clearing the flags first lets BeforeDestruction pass the system-component check.
  SetComponentFlags(0);
  Free();
}

void TKvComponent::Listen(TKvComponent *other) {
  if (other != nullptr && other != this && other->ChangeServer != nullptr)
    other->ChangeServer->AddReceiver(ChangeReceiver);
}

void TKvComponent::StopListening(TKvComponent *other) {
  if (other != nullptr && other->ChangeServer != nullptr) other->ChangeServer->RemoveReceiver(ChangeReceiver);
}

void TKvComponent::SetName(const std::string &newName) {
  if (newName == GetName()) return;
  ValidateRename(newName);
  std::string path = newName;
  // A child that already answers to newName keeps it; otherwise UniqueName returns newName when it
  // is free, or numbers it.
  if (Parent != nullptr && Parent->FindByPath(newName) != this) path = UniqueName(newName, Parent);
  // The path name is stored before the toolkit name, so a refusal from SetPathName leaves both
  // names unchanged.
  SetPathName(path);
  TComponent::SetName(newName);
}

}  // namespace kv
