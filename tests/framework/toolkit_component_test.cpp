// The component base the framework stands on: owners, names, free notifications, class
// references, the pointer list and the memory stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/_KVPlatformList.h"
#include "framework/_KVPlatformMenu.h"
#include "framework/_KVPlatformStream.h"
#include "framework/_KVPlatformToolkitComponent.h"
#include "framework_fixture.h"
#include "support/KvError.h"

namespace {

using kv::TComponent;
using kvtest::TFreeWatcher;

// A component whose Notification log shows what its owner hears.
class TLoggingOwner : public TComponent {
 public:
  // It has no owner, so the test can keep it on the stack.
  TLoggingOwner() : TComponent(nullptr) {}
  std::vector<std::pair<TComponent *, kv::TOperation>> Heard;

 protected:
  void Notification(TComponent *component, kv::TOperation operation) override {
    // The base handler runs first, so Heard logs only what the base class has already processed.
    TComponent::Notification(component, operation);
    Heard.emplace_back(component, operation);
  }
};

TEST(ToolkitComponent, OwnerFreesWhatItOwnsLastFirst) {
  TFreeWatcher watcher;
  auto *owner = new TComponent(nullptr);
  auto *a = new TComponent(owner);
  auto *b = new TComponent(owner);
  auto *c = new TComponent(b);  // owned by an owned component
  for (TComponent *x : {a, b, c}) watcher.Watch(x);
  // c belongs to b, so owner lists only a and b.
  ASSERT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Component(0), a);
  EXPECT_EQ(b->GetOwner(), owner);
  owner->Free();
  // b goes before a; b announces its end before it frees c.
  ASSERT_EQ(watcher.Gone.size(), 3u);
  EXPECT_EQ(watcher.Gone[0], b);
  EXPECT_EQ(watcher.Gone[1], c);
  EXPECT_EQ(watcher.Gone[2], a);
}

TEST(ToolkitComponent, FreeingAnOwnedComponentLeavesItsOwner) {
  TLoggingOwner owner;
  auto *a = new TComponent(&owner);
  auto *b = new TComponent(&owner);
  a->Free();
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Component(0), b);
  // The third notification is a's removal, after which only b remains, at index 0.
  ASSERT_EQ(owner.Heard.size(), 3u);
  EXPECT_EQ(owner.Heard[2], std::make_pair(a, kv::kOpRemove));
  // Index 1 is now out of range.
  EXPECT_THROW(owner.Component(1), kv::EKvError);
}

TEST(ToolkitComponent, NamesAreUniqueAmongOneOwnersComponents) {
  kvtest::TStackComponent owner;
  auto *a = new TComponent(&owner);
  auto *b = new TComponent(&owner);
  a->SetName("Pen");
  try {
    // Names compare without regard to case, so "pen" clashes with "Pen". The refused call leaves
    // b's name empty.
    b->SetName("pen");
    FAIL() << "a duplicate name was accepted";
  } catch (const kv::EKvError &e) {
    EXPECT_STREQ(e.what(), "A component named pen already exists");
  }
  EXPECT_EQ(b->GetName(), "");
  b->SetName("Brush");
  // The uniqueness check skips the component being renamed, so a may change the case of its own
  // name.
  a->SetName("PEN");  // its own name in another case
  // FindComponent also ignores case, and returns nullptr when no name matches.
  EXPECT_EQ(owner.FindComponent("brush"), b);
  EXPECT_EQ(owner.FindComponent("Pen"), a);
  EXPECT_EQ(owner.FindComponent("Missing"), nullptr);
  // Components without owner may share names; empty names never clash.
  kvtest::TStackComponent loose;
  loose.SetName("Pen");
  a->SetName("");
  b->SetName("");
  EXPECT_EQ(b->GetName(), "");
}

TEST(ToolkitComponent, InsertingANameTakenInTheNewOwnerFails) {
  kvtest::TStackComponent first, second;
  auto *a = new TComponent(&first);
  auto *b = new TComponent(&second);
  a->SetName("Same");
  b->SetName("Same");
  // The name is checked against the new owner's components. A failed insert keeps a with its old
  // owner.
  EXPECT_THROW(second.InsertComponent(a), kv::EKvError);
  EXPECT_EQ(a->GetOwner(), &first);
  b->SetName("Other");
  // Once the name is free, InsertComponent moves a: first loses it, and second then holds both a
  // and b.
  second.InsertComponent(a);
  EXPECT_EQ(a->GetOwner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.ComponentCount(), 2);
}

TEST(ToolkitComponent, FreeNotificationWorksWhicheverGoesFirst) {
  TFreeWatcher watcher;
  auto *observed = new TComponent(nullptr);
  watcher.Watch(observed);
  observed->Free();
  ASSERT_EQ(watcher.Gone.size(), 1u);
  EXPECT_EQ(watcher.Gone[0], observed);

  // The watcher goes first: the observed component must not call into it later.
  auto *early = new TFreeWatcher();
  auto *late = new TComponent(nullptr);
  early->Watch(late);
  early->Free();
  // This call passes only if the watcher's own destruction removed its link from late.
  late->Free();

  // A dropped link is not used.
  auto *dropped = new TComponent(nullptr);
  watcher.Watch(dropped);
  dropped->RemoveFreeNotification(&watcher);
  dropped->Free();
  // Gone still holds only the first component.
  EXPECT_EQ(watcher.Gone.size(), 1u);
}

TEST(ToolkitComponent, StateFlags) {
  struct TLoadCounter : TComponent {
    TLoadCounter() : TComponent(nullptr) {}
    int Loads = 0;
    // Loaded is virtual, so counting its calls shows that EndLoading runs it exactly once.
    void Loaded() override {
      TComponent::Loaded();
      ++Loads;
    }
  } c;
  EXPECT_EQ(c.GetComponentState(), 0);
  c.BeginLoading();
  EXPECT_TRUE(c.InState(kv::kStateLoading));
  c.EndLoading();
  EXPECT_FALSE(c.InState(kv::kStateLoading));
  EXPECT_EQ(c.Loads, 1);
  c.Updating();
  c.SetStateFlag(kv::kStateDesigning, true);
  // State flags are bits: updating and designing combine by OR and are cleared one at a time.
  EXPECT_EQ(c.GetComponentState(), kv::kStateUpdating | kv::kStateDesigning);
  c.Updated();
  c.SetStateFlag(kv::kStateDesigning, false);
  EXPECT_EQ(c.GetComponentState(), 0);
  EXPECT_FALSE(c.IsDestroying());
}

TEST(PopupMenu, AsksTheHostToShowItAndClicksEnabledItems) {
  auto menu = kvtest::MakeOwned<kv::TPopupMenu>(nullptr);
  std::vector<std::string> journal;
  menu->OnPopup = [&](TComponent *sender) {
    EXPECT_EQ(sender, menu.get());
    journal.push_back("popup");
  };
  // The third field decides whether an item can be clicked: it is true for Open and false for
  // Close.
  menu->Items.push_back({"Open", false, true, [&](TComponent *) { journal.push_back("open"); }});
  menu->Items.push_back({"Close", false, false, [&](TComponent *) { journal.push_back("close"); }});
  // Popup stores the coordinates in PopupX and PopupY and raises OnPopup with the menu as sender.
  menu->Popup(30, 40);
  EXPECT_EQ(menu->PopupX, 30);
  EXPECT_EQ(menu->PopupY, 40);
  EXPECT_TRUE(menu->Click(0));
  EXPECT_FALSE(menu->Click(1));  // disabled
  EXPECT_FALSE(menu->Click(2));  // no such item
  // Only the popup handler and the enabled item ran; the refused clicks left no trace.
  EXPECT_EQ(journal, (std::vector<std::string>{"popup", "open"}));
}

TEST(ClassReference, InheritsAlongTheChain) {
  // The chain runs from change server to server to component.
  kv::TComponentClass component = TComponent::StaticClass();
  kv::TComponentClass server = kv::TkvServer::StaticClass();
  kv::TComponentClass changeServer = kv::TKvChangeServer::StaticClass();
  EXPECT_TRUE(changeServer->InheritsFrom(server));
  EXPECT_TRUE(changeServer->InheritsFrom(component));
  // InheritsFrom counts a class as inheriting from itself, but never from a descendant or from
  // nullptr.
  EXPECT_TRUE(server->InheritsFrom(server));
  EXPECT_FALSE(server->InheritsFrom(changeServer));
  EXPECT_FALSE(server->InheritsFrom(nullptr));
  auto s = kvtest::MakeOwned<kv::TKvChangeServer>(nullptr);
  // ClassName gives the bare class name, without the namespace.
  EXPECT_STREQ(s->ClassName(), "TKvChangeServer");
  EXPECT_TRUE(s->InheritsFrom(server));
}

TEST(PointerList, OperationsAndIndexErrors) {
  int a = 1, b = 2, c = 3;
  kv::TList<int> list;
  // Add returns the new item's index, and nullptr is accepted as an item.
  EXPECT_EQ(list.Add(&a), 0);
  list.Add(nullptr);
  list.Add(&b);
  list.Insert(0, &c);  // c, a, null, b
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.IndexOf(&a), 1);
  // Pack drops the null entries and closes the gaps.
  list.Pack();  // c, a, b
  EXPECT_EQ(list.Count(), 3);
  // Move takes the item at index 0 out and reinserts it at index 2.
  list.Move(0, 2);  // a, b, c
  EXPECT_EQ(list.First(), &a);
  EXPECT_EQ(list.Last(), &c);
  // Remove returns the index the item had, or -1 when the item is absent.
  EXPECT_EQ(list.Remove(&b), 1);
  EXPECT_EQ(list.Remove(&b), -1);
  // Put replaces the item in place without changing Count.
  list.Put(0, &b);  // b, c
  EXPECT_EQ(list.Get(0), &b);

  struct Row {
    const char *name;
    int32_t index;
  } rows[] = {{"negative", -1}, {"one past the end", 2}, {"far out", 7}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    try {
      list.Get(r.index);
      FAIL() << "no error";
    } catch (const kv::EKvError &e) {
      // The message carries the offending index, for example "List index out of bounds (7)".
      EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(r.index) + ")");
    }
    EXPECT_THROW(list.Delete(r.index), kv::EKvError);
  }
  list.Clear();
  // First on an empty list raises the same kind of error.
  EXPECT_THROW(list.First(), kv::EKvError);
}

TEST(MemoryStream, ReadsBackWhatWasWrittenAndRefusesShortReads) {
  kv::TMemoryStream s;
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  s.WriteBuffer(data, 5);
  EXPECT_EQ(s.GetSize(), 5);
  s.SetPosition(1);
  uint8_t back[4] = {};
  // Reading three bytes from position 1 copies the values 2, 3 and 4 and advances the position to
  // 4.
  s.ReadBuffer(back, 3);
  EXPECT_EQ(back[0], 2);
  EXPECT_EQ(back[2], 4);
  EXPECT_EQ(s.GetPosition(), 4);
  try {
    // Only one byte remains after position 4, so asking for two fails.
    s.ReadBuffer(back, 2);
    FAIL() << "short read accepted";
  } catch (const kv::EKvError &e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  // A failed read does not move the position.
  EXPECT_EQ(s.GetPosition(), 4);
  s.SetPosition(99);
  // A position beyond the end is clamped to the size.
  EXPECT_EQ(s.GetPosition(), 5);
}

}  // namespace
