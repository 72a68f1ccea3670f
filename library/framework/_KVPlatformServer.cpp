/*
 * Servers and receivers keep mirrored pointer lists. AddReceiver and RemoveReceiver update both
 * lists, and each destructor clears the other side, so neither keeps a pointer to a freed object.
 * Broadcast and the change server walk the receivers by index while holding a copy of the server's
 * alive flag, so a handler that frees the server ends the walk. The change server sends begin and
 * end news first to last and destroy news last to first, passes over receivers that are not change
 * receivers, and swallows handler errors.
 */
#include "framework/_KVPlatformServer.h"

#include <algorithm>

namespace kv {

KV_DEFINE_CLASS(Tkvreceiver, TComponent)
KV_DEFINE_CLASS(TkvServer, TComponent)
KV_DEFINE_CLASS(TKVmessageserver, TkvServer)
KV_DEFINE_CLASS(TKvChangeServer, TkvServer)
KV_DEFINE_CLASS(TkvChangeReceiver, Tkvreceiver)

void Tkvreceiver::Receive(TkvServer *, int32_t, const TKvMessageValue &) {}

void Tkvreceiver::Attached(TkvServer *) {}

void Tkvreceiver::Detached(TkvServer *) {}

// When the receiver is freed through Free, the base BeforeDestruction has already set the
// destroying flag, so the base RemoveReceiver does not call Detached on this half-destroyed
// receiver.
Tkvreceiver::~Tkvreceiver() {
  while (!servers_.empty()) {
    TkvServer *server = servers_.back();
    try {
      server->RemoveReceiver(this);
    } catch (...) {
    }
    // A server whose RemoveReceiver is overridden may not have unlinked us.
    if (!servers_.empty() && servers_.back() == server) {
      // Both sides are unlinked here by hand, so the list always shrinks and the loop cannot keep
      // meeting the same server.
      servers_.pop_back();
      auto &list = server->receivers_;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
  }
}

// The flag turns false first, so a Broadcast or Notify loop further up the stack sees it through
// its own shared_ptr copy and stops before it touches this freed server's list.
TkvServer::~TkvServer() {
  *alive_ = false;
  for (Tkvreceiver *r : receivers_) {
    auto &list = r->servers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  receivers_.clear();
}

void TkvServer::AddReceiver(Tkvreceiver *receiver) {
  // A null or already listed receiver is ignored, so Attached fires once per link.
  if (receiver == nullptr || IndexOfReceiver(receiver) >= 0) return;
  receivers_.push_back(receiver);
  receiver->servers_.push_back(this);
  receiver->Attached(this);
}

void TkvServer::RemoveReceiver(Tkvreceiver *receiver) {
  int32_t i = IndexOfReceiver(receiver);
  if (i < 0) return;
  receivers_.erase(receivers_.begin() + i);
  auto &list = receiver->servers_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (!receiver->IsDestroying()) receiver->Detached(this);
}

void TkvServer::MoveReceiver(Tkvreceiver *receiver, int32_t newIndex) {
  int32_t i = IndexOfReceiver(receiver);
  if (i < 0) return;
  receivers_.erase(receivers_.begin() + i);
  // The clamp runs after the erase, so the range is 0 to the shortened count. With 3 receivers and
  // newIndex 10, the receiver goes to index 2, the end. A negative index moves it to the front.
  newIndex = std::clamp<int32_t>(newIndex, 0, ReceiverCount());
  receivers_.insert(receivers_.begin() + newIndex, receiver);
}

Tkvreceiver *TkvServer::Receiver(int32_t i) const {
  if (i < 0 || i >= ReceiverCount()) return nullptr;
  return receivers_[static_cast<size_t>(i)];
}

int32_t TkvServer::IndexOfReceiver(const Tkvreceiver *receiver) const {
  auto it = std::find(receivers_.begin(), receivers_.end(), receiver);
  // Gives -1 when the receiver is not listed, which includes nullptr because AddReceiver never
  // lists it.
  return it == receivers_.end() ? -1 : static_cast<int32_t>(it - receivers_.begin());
}

void TkvServer::Broadcast(int32_t code, const TKvMessageValue &value) {
  // The count is read again on each pass, so receivers added during the broadcast are reached, and
  // a receiver removed before the current index shifts the rest down by one.
  std::shared_ptr<bool> alive = alive_;
  for (int32_t i = 0; *alive && i < ReceiverCount(); ++i)
    receivers_[static_cast<size_t>(i)]->Receive(this, code, value);
}

void TKvChangeServer::BeginChange(TKvComponent *changeObject) {
  Notify(kBegin, changeObject);
}

void TKvChangeServer::EndChange(TKvComponent *changeObject) {
  Notify(kEnd, changeObject);
}

void TKvChangeServer::DestroyObject(TKvComponent *changeObject) {
  Notify(kDestroy, changeObject);
}

void TKvChangeServer::Notify(TChangeKind kind, TKvComponent *changeObject) {
  std::shared_ptr<bool> alive = AliveFlag();
  // The count is fixed at the start, so receivers added during the notification are not reached.
  // Receiver(i) returns nullptr past the end, so a list that shrinks meanwhile is tolerated.
  const int32_t count = ReceiverCount();
  for (int32_t k = 0; k < count && *alive; ++k) {
    // Receivers that left meanwhile are skipped: the position is looked up afresh each time.
    int32_t i = kind == kDestroy ? count - 1 - k : k;
    // The dynamic_cast yields nullptr both for a plain receiver and for an index past the end.
    auto *receiver = dynamic_cast<TkvChangeReceiver *>(Receiver(i));
    if (receiver == nullptr) continue;
    // Every error is caught, so a failing handler does not keep the later receivers from their
    // news.
    try {
      if (kind == kBegin)
        receiver->BeginChange(changeObject);
      else if (kind == kEnd)
        receiver->EndChange(changeObject);
      else
        receiver->DestroyObject(changeObject);
    } catch (...) {
    }
  }
}

// Each handler fires its event with the receiver itself as sender.
void TkvChangeReceiver::BeginChange(TKvComponent *changeObject) {
  if (OnBeginChange) OnBeginChange(this, changeObject);
}

void TkvChangeReceiver::EndChange(TKvComponent *changeObject) {
  if (OnEndChange) OnEndChange(this, changeObject);
}

void TkvChangeReceiver::DestroyObject(TKvComponent *changeObject) {
  if (OnDestroyObject) OnDestroyObject(this, changeObject);
}

}  // namespace kv
