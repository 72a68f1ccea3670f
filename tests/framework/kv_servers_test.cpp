// Servers and receivers: the message server, change servers and the event server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/_KVPlatformApplication.h"
#include "framework/_KVPlatformEvents.h"
#include "framework/_KVPlatformServer.h"
#include "framework_fixture.h"
#include "support/KvError.h"

namespace {

using kv::TKvComponent;
using kvtest::FrameworkTest;
using kvtest::MakeOwned;
using kvtest::TOwned;

using TJournal = std::vector<std::string>;

// Writes what happens to it into a journal, under its tag.
class TJournalReceiver : public kv::Tkvreceiver {
 public:
  // The base receiver is created without an owner; the journal is held by reference, so it must
  // outlive the receiver.
  TJournalReceiver(TJournal &journal, std::string tag)
      : kv::Tkvreceiver(nullptr), journal_(journal), tag_(tag) {}
  // Only the code is logged; the value is ignored.
  void Receive(kv::TkvServer *, int32_t code, const kv::TKvMessageValue &) override {
    journal_.push_back(tag_ + " receives " + std::to_string(code));
  }
  void Attached(kv::TkvServer *) override { journal_.push_back(tag_ + " attached"); }
  void Detached(kv::TkvServer *) override { journal_.push_back(tag_ + " detached"); }

 private:
  TJournal &journal_;
  std::string tag_;
};

using KvServers = FrameworkTest;

// Adding an already-listed receiver or null is ignored, and a receiver hears "attached" once.
// MoveReceiver puts b first, so message 8 reaches b before a. Removing a sends "detached", and
// removing it a second time does nothing.
TEST_F(KvServers, ReceiversAreListedOnceAndHearBroadcastsInOrder) {
  TJournal journal;
  auto server = MakeOwned<kv::TkvServer>(nullptr);
  auto a = MakeOwned<TJournalReceiver>(journal, "a");
  auto b = MakeOwned<TJournalReceiver>(journal, "b");
  server->AddReceiver(a.get());
  server->AddReceiver(b.get());
  server->AddReceiver(a.get());  // already listed
  server->AddReceiver(nullptr);
  EXPECT_EQ(server->ReceiverCount(), 2);
  server->Broadcast(7, int64_t{1});
  server->MoveReceiver(b.get(), 0);
  server->Broadcast(8, std::string("text"));
  server->RemoveReceiver(a.get());
  server->RemoveReceiver(a.get());  // not listed
  server->Broadcast(9, {});
  EXPECT_EQ(journal, (TJournal{"a attached", "b attached", "a receives 7", "b receives 7", "b receives 8",
                               "a receives 8", "a detached", "b receives 9"}));
}

// Whichever of server and receiver is freed first, the other forgets it; a receiver that leaves
// because it is being destroyed is not told.
TEST_F(KvServers, FreeingEitherSideUnlinksTheOther) {
  TJournal journal;
  auto server = MakeOwned<kv::TkvServer>(nullptr);
  auto other = MakeOwned<kv::TkvServer>(nullptr);
  auto *leaving = new TJournalReceiver(journal, "leaving");
  auto staying = MakeOwned<TJournalReceiver>(journal, "staying");
  for (kv::Tkvreceiver *r :
       {static_cast<kv::Tkvreceiver *>(leaving), static_cast<kv::Tkvreceiver *>(staying.get())}) {
    server->AddReceiver(r);
    other->AddReceiver(r);
  }
  journal.clear();
  // The freed receiver drops out of both servers, and nothing is journalled for its leaving.
  leaving->Free();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(server->ReceiverCount(), 1);
  EXPECT_EQ(other->ReceiverCount(), 1);
  // Freeing a server removes it from the server list of each receiver that stays.
  other.reset();
  ASSERT_EQ(staying->Servers().size(), 1u);
  EXPECT_EQ(staying->Servers()[0], server.get());
  server->Broadcast(1, {});
  EXPECT_EQ(journal, (TJournal{"staying receives 1"}));
}

// Change receivers and their journal.
struct TChangeListeners {
  TJournal journal;
  std::vector<TOwned<kv::TkvChangeReceiver>> receivers;
  // Adds n receivers to server, tagged r0, r1, ...
  void Attach(kv::TKvChangeServer &server, int n) {
    for (int i = 0; i < n; ++i) {
      receivers.emplace_back(new kv::TkvChangeReceiver(nullptr));
      std::string tag = "r" + std::to_string(i);
      kv::TkvChangeReceiver *r = receivers.back().get();
      // The handlers capture this listener object, so it must stay at one address while its
      // receivers can be notified.
      r->OnBeginChange = [this, tag](kv::TkvChangeReceiver *, TKvComponent *) {
        journal.push_back(tag + " begin");
      };
      r->OnEndChange = [this, tag](kv::TkvChangeReceiver *, TKvComponent *) {
        journal.push_back(tag + " end");
      };
      r->OnDestroyObject = [this, tag](kv::TkvChangeReceiver *, TKvComponent *) {
        journal.push_back(tag + " destroy");
      };
      server.AddReceiver(r);
    }
  }
};

// A change server passes over a receiver that is not a change receiver, and catches a handler's
// exception so the rest still hear. Begin and end go in list order; destroy goes in reverse.
TEST_F(KvServers, ChangeServerOrderAndGuardedHandlers) {
  auto server = MakeOwned<kv::TKvChangeServer>(nullptr);
  auto changing = MakeOwned<TKvComponent>();
  TChangeListeners listeners;
  listeners.Attach(*server, 3);
  // A plain receiver in a change server is passed over.
  TJournal plain;
  auto other = MakeOwned<TJournalReceiver>(plain, "plain");
  server->AddReceiver(other.get());
  // The middle receiver fails in every handler; the others still hear.
  for (auto *e : {&listeners.receivers[1]->OnBeginChange, &listeners.receivers[1]->OnEndChange,
                  &listeners.receivers[1]->OnDestroyObject})
    *e = [](kv::TkvChangeReceiver *, TKvComponent *) { throw kv::EKvError("handler failed"); };
  // r1 throws from every handler, so it leaves no journal entries, yet no exception reaches the
  // caller.
  EXPECT_NO_THROW(server->BeginChange(changing.get()));
  EXPECT_NO_THROW(server->EndChange(changing.get()));
  EXPECT_NO_THROW(server->DestroyObject(changing.get()));
  EXPECT_EQ(listeners.journal,
            (TJournal{"r0 begin", "r2 begin", "r0 end", "r2 end", "r2 destroy", "r0 destroy"}));
  EXPECT_EQ(plain.size(), 1u);  // only its "attached"
}

TEST_F(KvServers, ReceiversLeavingDuringANotificationAreSkipped) {
  auto server = MakeOwned<kv::TKvChangeServer>(nullptr);
  auto changing = MakeOwned<TKvComponent>();
  TChangeListeners listeners;
  listeners.Attach(*server, 3);
  // r0 removes r1 while the begin notification runs.
  listeners.receivers[0]->OnBeginChange = [&](kv::TkvChangeReceiver *, TKvComponent *) {
    listeners.journal.push_back("r0 begin");
    server->RemoveReceiver(listeners.receivers[1].get());
  };
  server->BeginChange(changing.get());
  EXPECT_EQ(listeners.journal, (TJournal{"r0 begin", "r2 begin"}));
}

// A listener may free the very component whose change it hears about.
TEST_F(KvServers, AListenerMayFreeTheChangingComponent) {
  // Created without an owner and freed from inside a handler, so the test never frees it itself.
  auto *watched = new TKvComponent(nullptr);
  TChangeListeners listeners;
  listeners.Attach(*watched->GetChangeServer(), 2);
  // r0 frees the component during the end notification. r1 then receives no end, and destroy is
  // sent instead, r1 first and then r0.
  listeners.receivers[0]->OnEndChange = [&](kv::TkvChangeReceiver *, TKvComponent *obj) {
    listeners.journal.push_back("r0 frees");
    obj->Free();
  };
  watched->Changing(true);
  watched->Changing(false);
  EXPECT_EQ(listeners.journal, (TJournal{"r0 begin", "r1 begin", "r0 frees", "r1 destroy", "r0 destroy"}));
}

// Event receivers with a journal of what reaches them.
class TEventJournal {
 public:
  TJournal journal;
  // Each receiver logs its events under its tag; buttons and shift states appear as their integer
  // values.
  TOwned<kv::TEventReceiver> Make(const std::string &tag) {
    TOwned<kv::TEventReceiver> r(new kv::TEventReceiver(nullptr));
    r->OnMouseDown = [this, tag](kv::TComponent *, kv::TMouseButton b, kv::TShiftState s, int32_t x,
                                 int32_t y) {
      journal.push_back(tag + " down " + std::to_string(b) + "/" + std::to_string(s) + " " + Xy(x, y));
    };
    r->OnMouseMove = [this, tag](kv::TComponent *, kv::TShiftState, int32_t x, int32_t y) {
      journal.push_back(tag + " move " + Xy(x, y));
    };
    r->OnMouseup = [this, tag](kv::TComponent *, kv::TMouseButton, kv::TShiftState, int32_t x, int32_t y) {
      journal.push_back(tag + " up " + Xy(x, y));
    };
    r->OnKeyDown = [this, tag](kv::TComponent *, uint16_t &key, kv::TShiftState) {
      journal.push_back(tag + " key " + std::to_string(key));
      key = 0;  // swallows the key for the receivers after this one
    };
    r->OnKeyPress = [this, tag](kv::TComponent *, char &key) { journal.push_back(tag + " press " + key); };
    return r;
  }

 private:
  static std::string Xy(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
};

TEST_F(KvServers, EventServerPassesEventsToEventReceiversOnly) {
  // The application's shared event server is used; the next test uses it too.
  kv::TEventserver *server = kv::StdApplication()->EventServer;
  EXPECT_EQ(server->GetName(), "Eventserver");
  TEventJournal events;
  auto first = events.Make("first");
  auto second = events.Make("second");
  TJournal plainJournal;
  auto plain = MakeOwned<TJournalReceiver>(plainJournal, "plain");
  // Only event receivers are listed, so the plain receiver is not added and hears no "attached";
  // the count is 2.
  server->AddReceiver(first.get());
  server->AddReceiver(plain.get());
  server->AddReceiver(second.get());
  EXPECT_EQ(server->ReceiverCount(), 2);
  EXPECT_TRUE(plainJournal.empty());

  server->MouseDown(nullptr, kv::kMouseRight, kv::kShiftCtrl, 3, 4);
  server->MouseUp(nullptr, kv::kMouseRight, 0, 5, 6);
  uint16_t key = 65;
  // The first receiver zeroes the key, so the second sees 0 and the caller's variable is 0
  // afterwards.
  server->KeyDown(nullptr, key, 0);
  char ch = 'x';
  server->KeyPress(nullptr, ch);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(events.journal,
            (TJournal{"first down 1/4 3,4", "second down 1/4 3,4", "first up 5,6", "second up 5,6",
                      "first key 65", "second key 0", "first press x", "second press x"}));
}

// A move to the position last reported is dropped, while the very first move is always delivered,
// even to (0, 0). LastMouseX and LastMouseY hold the position last passed on.
TEST_F(KvServers, MouseMovesToTheSamePlaceReachReceiversOnce) {
  kv::TEventserver *server = kv::StdApplication()->EventServer;
  TEventJournal events;
  auto r = events.Make("r");
  server->AddReceiver(r.get());
  // The first move reaches the receivers wherever it goes, (0, 0) included.
  for (auto xy : {std::pair<int, int>{0, 0}, {0, 0}, {10, 20}, {10, 20}, {10, 21}, {10, 20}})
    server->MouseMove(nullptr, 0, xy.first, xy.second);
  EXPECT_EQ(events.journal, (TJournal{"r move 0,0", "r move 10,20", "r move 10,21", "r move 10,20"}));
  EXPECT_EQ(server->LastMouseX, 10);
  EXPECT_EQ(server->LastMouseY, 20);
}

}  // namespace
