/*
 * Holds the framework's process-wide state as file-level pointers: the registry, the message
 * server created on first use and the name-resolving hook. InitializeKVPlatform sets the hook and
 * publishes the registry before creating the system containers; FinalizeKVPlatform unpublishes the
 * registry, frees it and then frees the message server. The registry follows its Current container
 * through a free notification, and FindComponentByPath searches from Current or from Root.
 */
#include "framework/_KVPlatformApplication.h"

namespace kv {

KV_DEFINE_CLASS(TStdApplication, TComponent)

namespace {
TStdApplication *gApplication = nullptr;
TKVmessageserver *gMessageServer = nullptr;
TFindComponentHook gFindComponentHook = nullptr;
}  // namespace

TStdApplication::TStdApplication(TComponent *owner) : TComponent(owner) {
  // Root is created while no registry is published, so it is in no list.
  Root = new TKvComponent(nullptr);
  Root->SetPathName("KvComponents");
  EventServer = new TEventserver(nullptr);
  EventServer->SetName("Eventserver");
}

void TStdApplication::CreateSystemFolders() {
  SystemFolder = new TKvComponent(nullptr);
  SystemFolder->SetName("KVSystem");
  SystemFolder->SetComponentFlags(kSystemComponentFlag);
  ExternalsFolder = new TKvComponent(nullptr);
  ExternalsFolder->SetName("KVExternas");
  ExternalsFolder->SetComponentFlags(kSystemComponentFlag);
}

TStdApplication::~TStdApplication() {
  // From here on StdApplication() returns nullptr, so components freed during the teardown below
  // see no registry.
  if (gApplication == this) gApplication = nullptr;
  ClearApplication();
  if (Root != nullptr) {
    while (Root->ChildCount() > 0) Root->RemoveChild(Root->Child(Root->ChildCount() - 1));
  }
  FreeAndNil(Root);
  FreeAndNil(EventServer);
  // The containers free what is still below them; they are no longer listed anywhere.
  if (ExternalsFolder != nullptr) {
    TKvComponent *folder = ExternalsFolder;
    // The field is cleared before the container is freed, so nothing reached during the free finds
    // a container that is being destroyed.
    ExternalsFolder = nullptr;
    folder->FreeSystemComponent();
  }
  if (SystemFolder != nullptr) {
    TKvComponent *folder = SystemFolder;
    SystemFolder = nullptr;
    folder->FreeSystemComponent();
  }
}

void TStdApplication::SetCurrent(TKvComponent *current) {
  // Setting the same container returns early, so it keeps exactly one free notification.
  if (current == current_) return;
  if (current_ != nullptr) current_->RemoveFreeNotification(this);
  current_ = current;
  if (current_ != nullptr) current_->FreeNotification(this);
}

void TStdApplication::Notification(TComponent *component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Current is cleared, so FindComponentByPath never starts from a freed container.
  if (operation == kOpRemove && component == current_) current_ = nullptr;
}

void TStdApplication::ClearApplication() {
  SetCurrent(nullptr);
  try {
    // Errors from receivers are swallowed, so clearing, and the destructor that calls it, always
    // continues.
    BroadcastMessage(kMsgApplicationCleared, this);
  } catch (...) {
  }
}

void InitializeKVPlatform() {
  if (gApplication != nullptr) return;
  SetFindComponentHook(&FindComponentByPath);
  auto *app = new TStdApplication(nullptr);
  // The registry is published before the system containers are created, so they are listed in
  // Root; if creating them fails, the registry is unpublished and freed again.
  gApplication = app;
  try {
    app->CreateSystemFolders();
  } catch (...) {
    gApplication = nullptr;
    app->Free();
    throw;
  }
}

void FinalizeKVPlatform() {
  // The registry is unpublished first, so that the components freed with it see none.
  TStdApplication *app = gApplication;
  gApplication = nullptr;
  if (app != nullptr) app->Free();
  FreeAndNil(gMessageServer);
}

TStdApplication *StdApplication() {
  return gApplication;
}

TKVmessageserver *MessageServer() {
  // The server is created again on the first call after FinalizeKVPlatform has freed it.
  if (gMessageServer == nullptr) gMessageServer = new TKVmessageserver(nullptr);
  return gMessageServer;
}

void BroadcastMessage(int32_t code, TComponent *component) {
  MessageServer()->Broadcast(code, TKvMessageValue(component));
}

TKvComponent *FindComponentByPath(const std::string &path) {
  TStdApplication *app = gApplication;
  if (app == nullptr) return nullptr;
  // When Current is set, a path is resolved below Current rather than below Root.
  TKvComponent *start = app->GetCurrent() != nullptr ? app->GetCurrent() : app->Root;
  return start != nullptr ? start->FindByPath(path) : nullptr;
}

TFindComponentHook GetFindComponentHook() {
  return gFindComponentHook;
}

void SetFindComponentHook(TFindComponentHook hook) {
  gFindComponentHook = hook;
}

}  // namespace kv
