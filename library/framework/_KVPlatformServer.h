// Notification between components: a server keeps an ordered list of receivers and passes news
// to them. The message server broadcasts codes with a value; every component's change server tells
// the components listening to it when it begins a change, ends one or is destroyed.
//
// A receiver may sit in several servers. Each side remembers the other, so that whichever is
// freed first leaves no dangling reference behind: a freed receiver leaves all its servers, and a
// freed server forgets all its receivers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "framework/_KVPlatformToolkitComponent.h"

namespace kv {

class TKvComponent;
class TkvServer;

// The value of a broadcast. Life-cycle messages carry the component they are about.
using TKvMessageValue = std::variant<std::monostate, bool, int64_t, double, std::string, TComponent *>;

// Receives what a server passes on. The base operations do nothing.
class Tkvreceiver : public TComponent {
  KV_DECLARE_CLASS(Tkvreceiver)
 public:
  explicit Tkvreceiver(TComponent *owner) : TComponent(owner) {}

  // A broadcast of code with value from server.
  virtual void Receive(TkvServer *server, int32_t code, const TKvMessageValue &value);
  // The receiver was added to server.
  virtual void Attached(TkvServer *server);
  // The receiver was removed from server.
  virtual void Detached(TkvServer *server);

  // The servers the receiver is listed in.
  const std::vector<TkvServer *> &Servers() const { return servers_; }

 protected:
  // Leaves every server it is listed in.
  ~Tkvreceiver() override;

 private:
  friend class TkvServer;
  std::vector<TkvServer *> servers_;
};

// An ordered list of receivers.
class TkvServer : public TComponent {
  KV_DECLARE_CLASS(TkvServer)
 public:
  explicit TkvServer(TComponent *owner) : TComponent(owner) {}

  // Appends receiver and calls its Attached, unless it is already listed (or nullptr).
  virtual void AddReceiver(Tkvreceiver *receiver);
  // Deletes a listed receiver and, unless the receiver is being destroyed, calls its Detached.
  virtual void RemoveReceiver(Tkvreceiver *receiver);
  // Calls Receive(this, code, value) on every receiver, first to last. Errors pass on.
  virtual void Broadcast(int32_t code, const TKvMessageValue &value);
  // Moves a listed receiver to newIndex (clamped to the list).
  void MoveReceiver(Tkvreceiver *receiver, int32_t newIndex);

  int32_t ReceiverCount() const { return static_cast<int32_t>(receivers_.size()); }
  // Receiver i; nullptr outside the list.
  Tkvreceiver *Receiver(int32_t i) const;
  int32_t IndexOfReceiver(const Tkvreceiver *receiver) const;

 protected:
  // Forgets every receiver; Detached is not called.
  ~TkvServer() override;
  // Shared flag that turns false when the server is destroyed: a loop over the receivers holds a
  // copy and stops once a receiver's handler has freed the server.
  std::shared_ptr<bool> AliveFlag() const { return alive_; }

 private:
  friend class Tkvreceiver;
  std::vector<Tkvreceiver *> receivers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The process-wide server of life-cycle messages.
class TKVmessageserver : public TkvServer {
  KV_DECLARE_CLASS(TKVmessageserver)
 public:
  explicit TKVmessageserver(TComponent *owner) : TkvServer(owner) {}

 protected:
  ~TKVmessageserver() override = default;
};

class TkvChangeReceiver;

// A procedure bound to an object that hears of a change: sender is the receiver, changeObject
// the component that changes.
using TChangeEvent = std::function<void(TkvChangeReceiver *sender, TKvComponent *changeObject)>;

// A component's server of change news. Each call of a receiver's handler is guarded: an error it
// raises is swallowed and the next receiver follows. Receivers that are not change receivers are
// passed over.
class TKvChangeServer : public TkvServer {
  KV_DECLARE_CLASS(TKvChangeServer)
 public:
  explicit TKvChangeServer(TComponent *owner) : TkvServer(owner) {}

  // changeObject begins a change: receivers first to last.
  virtual void BeginChange(TKvComponent *changeObject);
  // changeObject ends a change: receivers first to last.
  virtual void EndChange(TKvComponent *changeObject);
  // changeObject is being destroyed: receivers last to first.
  virtual void DestroyObject(TKvComponent *changeObject);

 protected:
  ~TKvChangeServer() override = default;

 private:
  enum TChangeKind { kBegin, kEnd, kDestroy };
  // Calls the handler of kind on the receivers counted at the start, in the given direction.
  void Notify(TChangeKind kind, TKvComponent *changeObject);
};

// A component's receiver of other components' change news; its handlers fire the events when
// assigned.
class TkvChangeReceiver : public Tkvreceiver {
  KV_DECLARE_CLASS(TkvChangeReceiver)
 public:
  explicit TkvChangeReceiver(TComponent *owner) : Tkvreceiver(owner) {}

  TChangeEvent OnBeginChange;
  TChangeEvent OnEndChange;
  TChangeEvent OnDestroyObject;

  // Handlers called by a change server; each fires the matching event when assigned.
  virtual void BeginChange(TKvComponent *changeObject);
  virtual void EndChange(TKvComponent *changeObject);
  virtual void DestroyObject(TKvComponent *changeObject);

 protected:
  ~TkvChangeReceiver() override = default;
};

}  // namespace kv
