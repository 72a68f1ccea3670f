// Test support for the framework: a fixture that starts and stops the framework around each test
// and records the user notices, a receiver that logs life-cycle messages, a watcher that sees
// components go away, and a holder that frees a component at the end of a scope.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "framework/_KVComTypesBitmap.h"
#include "framework/_KVPlatformApplication.h"
#include "support/notice_recorder.h"

namespace kvtest {

// Frees a component when the holder goes (not for system components, which refuse).
struct TFreeComponent {
  void operator()(kv::TComponent *c) const {
    if (c != nullptr) c->Free();
  }
};
template <class T>
using TOwned = std::unique_ptr<T, TFreeComponent>;

template <class T, class... TArgs>
TOwned<T> MakeOwned(TArgs &&...args) {
  return TOwned<T>(new T(std::forward<TArgs>(args)...));
}

// The framework started (registry and "Bitmaps" container) with notices recorded.
class FrameworkTest : public NoticeRecorder {
 protected:
  void SetUp() override {
    NoticeRecorder::SetUp();
    kv::InitializeKVPlatform();
    kv::InitializeKVComTypes();
  }
  void TearDown() override {
    kv::FinalizeKVComTypes();
    kv::FinalizeKVPlatform();
    NoticeRecorder::TearDown();
  }
  static kv::TKvComponent *Root() { return kv::StdApplication()->Root; }
  // Texts of the message boxes shown so far.
  static std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const Entry &e : Log())
      if (e.first == kv::kNoticeMessage) texts.push_back(e.second);
    return texts;
  }
};

// Logs the broadcasts of a server as (code, component carried as value).
class TMessageLog : public kv::Tkvreceiver {
 public:
  using Entry = std::pair<int32_t, kv::TComponent *>;
  TMessageLog() : kv::Tkvreceiver(nullptr) {}
  std::vector<Entry> Entries;
  void Receive(kv::TkvServer *, int32_t code, const kv::TKvMessageValue &value) override {
    const auto *c = std::get_if<kv::TComponent *>(&value);
    Entries.emplace_back(code, c != nullptr ? *c : nullptr);
  }
  // How often code was broadcast with component.
  int Count(int32_t code, const kv::TComponent *component) const {
    return static_cast<int>(
        std::count(Entries.begin(), Entries.end(), Entry(code, const_cast<kv::TComponent *>(component))));
  }
  // The codes logged, in order.
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> codes;
    for (const Entry &e : Entries) codes.push_back(e.first);
    return codes;
  }
};

// Listens to the message server for the lifetime of the holder.
struct TMessageListener {
  TOwned<TMessageLog> Log{new TMessageLog()};
  TMessageListener() { kv::MessageServer()->AddReceiver(Log.get()); }
  const TMessageLog &operator*() const { return *Log; }
  const TMessageLog *operator->() const { return Log.get(); }
  void Clear() { Log->Entries.clear(); }
};

// A plain component that may live on the stack (to own others for a test's duration).
class TStackComponent : public kv::TComponent {
 public:
  TStackComponent() : kv::TComponent(nullptr) {}
};

// Sees the components it watches go away.
class TFreeWatcher : public kv::TComponent {
 public:
  TFreeWatcher() : kv::TComponent(nullptr) {}
  std::vector<kv::TComponent *> Gone;
  void Watch(kv::TComponent *c) { c->FreeNotification(this); }
  bool IsGone(const kv::TComponent *c) const { return std::find(Gone.begin(), Gone.end(), c) != Gone.end(); }

 protected:
  void Notification(kv::TComponent *component, kv::TOperation operation) override {
    kv::TComponent::Notification(component, operation);
    if (operation == kv::kOpRemove) Gone.push_back(component);
  }
};

}  // namespace kvtest
