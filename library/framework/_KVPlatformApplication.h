// The process-wide registry of the framework (TStdApplication) with its Root container, which
// lists every component without a parent, the system containers "KVSystem" and "KVExternas" and
// the event server; the process-wide message server; and the start and stop of both.
//
// InitializeKVPlatform creates the registry; FinalizeKVPlatform frees it. Whoever loads the
// framework calls them once each, the start before any framework object is created.
#pragma once

#include <cstdint>
#include <string>

#include "framework/_KVPlatformComponent.h"
#include "framework/_KVPlatformEvents.h"
#include "framework/_KVPlatformServer.h"

namespace kv {

// Codes of the life-cycle messages; the value is the component (the registry for code 16).
constexpr int32_t kMsgParentSet = 9;            // SetParent gave the component a parent
constexpr int32_t kMsgRootLevel = 10;           // SetParent made the component root-level
constexpr int32_t kMsgDestroying = 11;          // the component is being destroyed
constexpr int32_t kMsgCreated = 12;             // construction of the component has finished
constexpr int32_t kMsgPathNameSet = 15;         // SetPathName stored a new path name
constexpr int32_t kMsgApplicationCleared = 16;  // the registry was cleared

class TStdApplication : public TComponent {
  KV_DECLARE_CLASS(TStdApplication)
 public:
  // Creates Root ("KvComponents") and the event server ("Eventserver"). The system containers
  // follow once the registry is published (InitializeKVPlatform).
  explicit TStdApplication(TComponent *owner);

  TKvComponent *Root = nullptr;             // lists every component that has no parent
  TEventserver *EventServer = nullptr;      // forwarded keyboard and mouse events
  TKvComponent *SystemFolder = nullptr;     // system container "KVSystem"
  TKvComponent *ExternalsFolder = nullptr;  // system container "KVExternas"

  // The optional current container: new components are placed below it and FindComponentByPath
  // searches from it. Cleared when that container is freed.
  TKvComponent *GetCurrent() const { return current_; }
  void SetCurrent(TKvComponent *current);

  // Clears Current and broadcasts message 16 with the registry (errors swallowed).
  void ClearApplication();

 protected:
  // Clears the registry, empties the Root list without freeing what it lists, frees Root and the
  // event server, and frees both system containers (with what is still below them).
  ~TStdApplication() override;
  // Clears Current when it goes away.
  void Notification(TComponent *component, TOperation operation) override;

 private:
  friend void InitializeKVPlatform();
  // Creates the two system containers, listed in Root.
  void CreateSystemFolders();

  TKvComponent *current_ = nullptr;
};

// Signature of the name-resolving hook: the component at a path, or nullptr.
using TFindComponentHook = TKvComponent *(*)(const std::string &path);

// Creates the registry (nothing when it exists) and sets the name-resolving hook to
// FindComponentByPath.
void InitializeKVPlatform();
// Frees the registry (nothing when there is none) and the message server. Components still alive
// stay alive, without a registry.
void FinalizeKVPlatform();

// The registry; nullptr before InitializeKVPlatform and after FinalizeKVPlatform.
TStdApplication *StdApplication();
// The process-wide message server, created on first use.
TKVmessageserver *MessageServer();
// Broadcasts code with component as value on the message server.
void BroadcastMessage(int32_t code, TComponent *component);
// Finds a component by backslash path from the registry's Current when set, from Root otherwise;
// nullptr without a registry.
TKvComponent *FindComponentByPath(const std::string &path);

// The global name-resolving hook scene objects look up other objects with; nullptr until the
// framework starts.
TFindComponentHook GetFindComponentHook();
void SetFindComponentHook(TFindComponentHook hook);

}  // namespace kv
