// TKvComponent: change brackets, the framework tree, path names, class requirements and
// destruction.
#include <gtest/gtest.h>

#include <string>

#include "framework/_KVPlatformApplication.h"
#include "framework/_KVPlatformComponent.h"
#include "framework_fixture.h"
#include "support/CaseName.h"
#include "support/KvError.h"

namespace {

using kv::TKvComponent;
using kvtest::FrameworkTest;
using kvtest::MakeOwned;
using kvtest::TMessageListener;
using kvtest::TOwned;

// Counts its outermost brackets; can be told to fail in them.
class TCounting : public TKvComponent {
 public:
  explicit TCounting(kv::TComponent *owner = nullptr) : TKvComponent(owner) {}
  int Begins = 0;
  int Ends = 0;
  // When set, both hooks throw EKvError with this text after counting, to test how Changing
  // handles a failing hook.
  const char *FailWith = nullptr;
  // The base hook runs and Begins rises before any throw, so a failing hook is still counted as
  // called.
  void BeginChange() override {
    TKvComponent::BeginChange();
    ++Begins;
    if (FailWith != nullptr) throw kv::EKvError(FailWith);
  }
  void EndChange() override {
    TKvComponent::EndChange();
    ++Ends;
    if (FailWith != nullptr) throw kv::EKvError(FailWith);
  }
};

// Two classes to require of children.
class TShape : public TKvComponent {
  KV_DECLARE_CLASS(TShape)
 public:
  TShape() : TKvComponent(nullptr) {}
};
class TCircle : public TShape {
  KV_DECLARE_CLASS(TCircle)
};
KV_DEFINE_CLASS(TShape, TKvComponent)
KV_DEFINE_CLASS(TCircle, TShape)

// A named component without owner below parent (nullptr: root-level).
TKvComponent *NewNamed(const std::string &pathName, TKvComponent *parent = nullptr) {
  // No owner, so a parent's Free or ClearChildren frees it. The path name is set at root level,
  // where any name is taken as it is, and is made unique when SetParent attaches it below parent.
  auto *c = new TKvComponent(nullptr);
  c->SetPathName(pathName);
  c->SetParent(parent);
  return c;
}

// calls is a sequence of Changing calls. begins and ends are the expected hook counts, and depth
// is the expected GetUpdateCount afterwards.
struct BracketRow {
  const char *name;
  const char *calls;  // '+' opens, '-' closes
  int begins, ends, depth;
};

class KvChangeBrackets : public FrameworkTest, public ::testing::WithParamInterface<BracketRow> {};

// Only the outermost pair notifies. A close without an open leaves the depth negative and fires
// nothing; the opens that climb back to zero fire no BeginChange either.
TEST_P(KvChangeBrackets, OnlyTheOutermostPairNotifies) {
  const BracketRow &r = GetParam();
  auto c = MakeOwned<TCounting>();
  // Each character is one Changing call: '+' opens, anything else closes.
  for (const char *p = r.calls; *p; ++p) c->Changing(*p == '+');
  EXPECT_EQ(c->Begins, r.begins);
  EXPECT_EQ(c->Ends, r.ends);
  EXPECT_EQ(c->GetUpdateCount(), r.depth);
  // LastChanging follows the direction of the latest call, even one that fired no hook. calls must
  // not be empty, because its last character is read.
  EXPECT_EQ(c->GetLastChanging(), r.calls[std::char_traits<char>::length(r.calls) - 1] == '+');
}

// Tracing "+--+-": the depth goes 1 (BeginChange), 0 (EndChange), then -1, 0, -1 with no further
// hooks, giving 1, 1, -1. Tracing "-++-": -1, 0, then 1 fires BeginChange and 0 fires EndChange,
// giving 1, 1, 0.
INSTANTIATE_TEST_SUITE_P(Cases, KvChangeBrackets,
                         ::testing::Values(BracketRow{"one pair", "+-", 1, 1, 0},
                                           BracketRow{"nested pair", "++--", 1, 1, 0},
                                           BracketRow{"still open", "+++--", 1, 0, 1},
                                           BracketRow{"two pairs", "+-+-", 2, 2, 0},
                                           BracketRow{"stray close", "-", 0, 0, -1},
                                           BracketRow{"open after stray close", "-+", 0, 0, 0},
                                           BracketRow{"pair after stray close", "-+-", 0, 0, -1},
                                           BracketRow{"stray close between pairs", "+--+-", 1, 1, -1},
                                           BracketRow{"nested pair after stray close", "-++-", 1, 1, 0},
                                           BracketRow{"two stray closes", "--+", 0, 0, -1}),
                         kvtest::CaseName<BracketRow>);

using KvComponent = FrameworkTest;

// Listen subscribes the listener's change receiver to watched. The nested brackets reach it once
// as begin and once as end, with the receiver as sender and watched as object. After
// StopListening, a further pair is not heard.
TEST_F(KvComponent, ListenersHearTheOutermostBracket) {
  auto watched = MakeOwned<TKvComponent>();
  auto listener = MakeOwned<TKvComponent>();
  std::vector<std::string> heard;
  kv::TkvChangeReceiver *receiver = listener->GetChangeReceiver();
  receiver->OnBeginChange = [&](kv::TkvChangeReceiver *sender, TKvComponent *obj) {
    EXPECT_EQ(sender, receiver);
    EXPECT_EQ(obj, watched.get());
    heard.push_back("begin");
  };
  receiver->OnEndChange = [&](kv::TkvChangeReceiver *, TKvComponent *) { heard.push_back("end"); };
  listener->Listen(watched.get());
  watched->Changing(true);
  watched->Changing(true);
  watched->Changing(false);
  watched->Changing(false);
  EXPECT_EQ(heard, (std::vector<std::string>{"begin", "end"}));
  listener->StopListening(watched.get());
  watched->Changing(true);
  watched->Changing(false);
  EXPECT_EQ(heard.size(), 2u);
}

// Both hooks throw, yet Changing catches the error and shows its text as a message box. The depth
// still moves to 1 and back to 0, so the bracket stays balanced.
TEST_F(KvComponent, ErrorsOfTheBracketHooksAreShownNotPassedOn) {
  auto c = MakeOwned<TCounting>();
  c->FailWith = "hook failed";
  EXPECT_NO_THROW(c->Changing(true));
  EXPECT_EQ(c->GetUpdateCount(), 1);
  EXPECT_NO_THROW(c->Changing(false));
  EXPECT_EQ(c->GetUpdateCount(), 0);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"hook failed", "hook failed"}));
}

// The log is cleared after the creation notices, so only the three moves are logged. The two moves
// under a parent give kMsgParentSet and the move to nullptr gives kMsgRootLevel. Each move takes c
// out of its previous list, Root's included.
TEST_F(KvComponent, SetParentMovesThroughTheTree) {
  TMessageListener messages;
  TOwned<TKvComponent> a(NewNamed("A")), b(NewNamed("B")), c(NewNamed("C"));
  EXPECT_GE(Root()->IndexOfChild(c.get()), 0);
  messages.Clear();
  c->SetParent(a.get());
  EXPECT_EQ(c->GetParent(), a.get());
  EXPECT_EQ(a->IndexOfChild(c.get()), 0);
  EXPECT_LT(Root()->IndexOfChild(c.get()), 0);
  c->SetParent(b.get());
  EXPECT_EQ(a->ChildCount(), 0);
  EXPECT_EQ(b->Child(0), c.get());
  // IsDescendantOf is strict: a component is not its own descendant.
  EXPECT_TRUE(c->IsDescendantOf(b.get()));
  EXPECT_FALSE(c->IsDescendantOf(c.get()));
  c->SetParent(nullptr);
  EXPECT_EQ(c->GetParent(), nullptr);
  EXPECT_EQ(b->ChildCount(), 0);
  EXPECT_GE(Root()->IndexOfChild(c.get()), 0);
  EXPECT_EQ(messages->Codes(),
            (std::vector<int32_t>{kv::kMsgParentSet, kv::kMsgParentSet, kv::kMsgRootLevel}));
  EXPECT_EQ(messages->Count(kv::kMsgParentSet, c.get()), 2);
}

// Each refused move keeps the old parent and logs no message. Moving to the current parent changes
// nothing, and moving under itself or a descendant would make a cycle. GetPath still joins Top,
// Mid and Leaf from the root.
TEST_F(KvComponent, SetParentIgnoresMovesThatWouldBreakTheTree) {
  TOwned<TKvComponent> top(NewNamed("Top"));
  TKvComponent *mid = NewNamed("Mid", top.get());
  TKvComponent *leaf = NewNamed("Leaf", mid);
  struct Row {
    const char *name;
    TKvComponent *moved;
    TKvComponent *target;
  } rows[] = {{"current parent", mid, top.get()},
              {"itself", mid, mid},
              {"own child", mid, leaf},
              {"own grandchild", top.get(), leaf}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    TMessageListener messages;
    TKvComponent *before = r.moved->GetParent();
    r.moved->SetParent(r.target);
    EXPECT_EQ(r.moved->GetParent(), before);
    EXPECT_TRUE(messages->Entries.empty());
  }
  EXPECT_EQ(leaf->GetPath(), "\\Top\\Mid\\Leaf");
}

// The required child class is the stricter of the parent's requirement and the component's own.
// circles has no class of its own set yet, so it inherits TShape from shapes; setting TCircle on
// circles raises it to TCircle.
TEST_F(KvComponent, ParentsRequireTheMostSpecificChildClass) {
  TOwned<TKvComponent> shapes(NewNamed("Shapes"));
  shapes->SetChildClass(TShape::StaticClass());
  auto *circles = new TShape();
  circles->SetPathName("Circles");
  circles->SetParent(shapes.get());
  // A looser requirement below does not weaken the one above.
  EXPECT_EQ(circles->RequiredChildClass(), TShape::StaticClass());
  circles->SetChildClass(TCircle::StaticClass());
  EXPECT_EQ(circles->RequiredChildClass(), TCircle::StaticClass());

  auto shape = MakeOwned<TShape>();
  shape->SetPathName("Square");
  shape->SetParent(shapes.get());
  EXPECT_EQ(shape->GetParent(), shapes.get());
  // A refused parent raises EKvError naming the required class and the component's path, and shape
  // stays under shapes.
  try {
    shape->SetParent(circles);
    FAIL() << "a TShape was accepted where TCircle is required";
  } catch (const kv::EKvError &e) {
    EXPECT_STREQ(
        e.what(),
        "Parent expect the Class TCircle\r\n, but the Component \\Shapes\\Square is Of Class TShape");
  }
  EXPECT_EQ(shape->GetParent(), shapes.get());
  auto circle = MakeOwned<TCircle>();
  circle->SetParent(circles);
  // circle has no path name set, so attaching it gives it one, which GetPath joins after the path
  // of circles.
  EXPECT_EQ(circle->GetPath(), "\\Shapes\\Circles\\" + circle->GetPathName());

  // SetChildClass accepts only classes derived from TKvComponent. TkvServer and nullptr are
  // refused with EKvError, and TShape stays in place.
  struct Row {
    const char *name;
    kv::TComponentClass cls;
    const char *text;
  } rows[] = {{"not a framework class", kv::TkvServer::StaticClass(),
               "Class TkvServer does not inherit from TkvComponent "},
              {"no class", nullptr, "Class nil does not inherit from TkvComponent "}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    try {
      shapes->SetChildClass(r.cls);
      FAIL() << "accepted";
    } catch (const kv::EKvError &e) {
      EXPECT_STREQ(e.what(), r.text);
    }
    EXPECT_EQ(shapes->GetChildClass(), TShape::StaticClass());
  }
}

// Clashes are found ignoring case and resolved with a counter suffix tried from 0. "item" meets
// "Item" and becomes item0. The third "Item" finds Item and item0 taken and becomes Item1, so
// UniqueName next offers Item2. A name not taken, or one with no parent, is returned as is.
TEST_F(KvComponent, ChildrenKeepDistinctPathNames) {
  TMessageListener messages;
  TOwned<TKvComponent> box(NewNamed("Box"));
  TKvComponent *first = NewNamed("Item", box.get());
  TKvComponent *second = NewNamed("item", box.get());
  TKvComponent *third = NewNamed("Item", box.get());
  EXPECT_EQ(first->GetPathName(), "Item");
  EXPECT_EQ(second->GetPathName(), "item0");
  EXPECT_EQ(third->GetPathName(), "Item1");
  EXPECT_EQ(TKvComponent::UniqueName("Item", box.get()), "Item2");
  EXPECT_EQ(TKvComponent::UniqueName("Other", box.get()), "Other");
  EXPECT_EQ(TKvComponent::UniqueName("Item", nullptr), "Item");

  // A component attached without path name is named after its address.
  auto *anonymous = new TKvComponent(nullptr);
  messages.Clear();
  anonymous->SetParent(box.get());
  const std::string name = anonymous->GetPathName();
  ASSERT_GT(name.size(), 1u);
  EXPECT_EQ(name[0], 'c');
  // The generated name is 'c' followed only by digits. kMsgPathNameSet is announced right after
  // kMsgParentSet.
  EXPECT_EQ(name.find_first_not_of("0123456789", 1), std::string::npos) << name;
  EXPECT_EQ(messages->Codes(), (std::vector<int32_t>{kv::kMsgParentSet, kv::kMsgPathNameSet}));
}

// Below a parent a name is refused only when the parent answers both to it and to it followed by
// "1"; a backslash is refused there too. A refusal stores nothing and announces nothing.
TEST_F(KvComponent, SetPathNameRefusesNamesTakenTwiceAndBackslashesBelowAParent) {
  TOwned<TKvComponent> box(NewNamed("Box"));
  TKvComponent *a = NewNamed("A", box.get());
  NewNamed("Pair", box.get());
  TKvComponent *pair1 = NewNamed("Pair1", box.get());
  TKvComponent *b = NewNamed("B", box.get());
  // Box holds A, Pair, Pair1 and B. Renaming b to Pair or pAIR meets both Pair and Pair1 and is
  // refused. pair1 is refused too, because its own name still counts as the follower. A backslash
  // is refused with a message of its own.
  struct Row {
    const char *name;
    TKvComponent *renamed;
    const char *newName;
    const char *error;
  } rows[] = {{"name and name followed by 1 taken", b, "Pair", "Non unique Name"},
              {"the same in other case", b, "pAIR", "Non unique Name"},
              {"the holder of name followed by 1 itself", pair1, "Pair", "Non unique Name"},
              {"backslash below a parent", a, "x\\y", "Componentname contains \"\\\""}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    TMessageListener messages;
    std::string before = r.renamed->GetPathName();
    try {
      r.renamed->SetPathName(r.newName);
      FAIL() << "accepted";
    } catch (const kv::EKvError &e) {
      EXPECT_STREQ(e.what(), r.error);
    }
    EXPECT_EQ(r.renamed->GetPathName(), before);
    EXPECT_TRUE(messages->Entries.empty());
  }
}

// Names the checks let through: a name taken once below the parent, a name whose follower with
// "1" is the only one taken, and at root level anything, clashes and backslashes included.
TEST_F(KvComponent, SetPathNameAcceptsNamesTakenOnceAndAnyNameAtRootLevel) {
  TOwned<TKvComponent> box(NewNamed("Box"));
  TKvComponent *a = NewNamed("A", box.get());
  NewNamed("Single", box.get());
  NewNamed("Extra1", box.get());
  TOwned<TKvComponent> twin(NewNamed("Twin")), twin1(NewNamed("Twin1"));
  TOwned<TKvComponent> loose(NewNamed("Loose"));
  // Box ends with A, Single, Extra1 and the renamed B and C, so after the first row two children
  // answer to Single. For the second row only Extra1, not Extra, exists. At root level Twin and
  // Twin1 both exist, yet loose takes Twin and then "x\\y".
  struct Row {
    const char *name;
    TKvComponent *renamed;
    const char *newName;
  } rows[] = {{"name taken once", NewNamed("B", box.get()), "Single"},
              {"only name followed by 1 taken", NewNamed("C", box.get()), "Extra"},
              {"own name in other case", a, "a"},
              {"root level, name and name followed by 1 taken", loose.get(), "Twin"},
              {"root level, backslash", loose.get(), "x\\y"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    TMessageListener messages;
    r.renamed->SetPathName(r.newName);
    EXPECT_EQ(r.renamed->GetPathName(), r.newName);
    EXPECT_EQ(messages->Codes(), (std::vector<int32_t>{kv::kMsgPathNameSet}));
    EXPECT_EQ(messages->Count(kv::kMsgPathNameSet, r.renamed), 1);
  }
  // FindByPath ignores case and returns the first match in child order. Index 1 holds the original
  // Single, not b renamed after it.
  EXPECT_EQ(box->FindByPath("single"), box->Child(1));
  // The stored backslash is not escaped, so the path of loose reads as if it had two levels.
  EXPECT_EQ(loose->GetPath(), "\\x\\y");
}

// A name equal to the toolkit Name, ignoring case, changes nothing and announces nothing, whatever
// the current path name is; not even a name the parent would refuse raises.
TEST_F(KvComponent, SetPathNameIgnoresTheToolkitName) {
  TOwned<TKvComponent> box(NewNamed("Box"));
  NewNamed("Lamp", box.get());
  NewNamed("Lamp1", box.get());
  TKvComponent *child = NewNamed("Child", box.get());
  child->SetName("Lamp");  // path name "Lamp0", toolkit name "Lamp"
  ASSERT_EQ(child->GetPathName(), "Lamp0");
  TOwned<TKvComponent> top(NewNamed("Top"));
  top->SetName("Widget");
  top->SetPathName("Other");
  struct Row {
    const char *name;
    TKvComponent *renamed;
    const char *newName;
    const char *pathName;  // before and after
  } rows[] = {{"path name differs", top.get(), "Widget", "Other"},
              {"path name differs, other case", top.get(), "wIDGET", "Other"},
              {"below a parent that would refuse the name", child, "lamp", "Lamp0"}};
  // In each row the new name equals the toolkit name ignoring case, so the row ends with the path
  // name unchanged, no throw and an empty log. This holds even for "lamp" under box, which the
  // rule tested above would refuse because both Lamp and Lamp1 are taken there.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    TMessageListener messages;
    EXPECT_NO_THROW(r.renamed->SetPathName(r.newName));
    EXPECT_EQ(r.renamed->GetPathName(), r.pathName);
    EXPECT_TRUE(messages->Entries.empty());
  }
  // The path name equal to the toolkit name: still nothing.
  top->SetPathName("Widget2");
  top->SetName("Widget2");
  TMessageListener messages;
  // widget2 matches the toolkit name ignoring case, so the stored case stays Widget2.
  top->SetPathName("widget2");
  EXPECT_EQ(top->GetPathName(), "Widget2");
  EXPECT_TRUE(messages->Entries.empty());
}

// Lookup ignores case, leading blanks and a leading backslash. A trailing backslash stops at the
// last named level. An empty path, a bare backslash or any unknown segment gives nullptr.
TEST_F(KvComponent, FindByPathFromRoot) {
  kv::TKvComponent *system = kv::StdApplication()->SystemFolder;
  TKvComponent *devices = NewNamed("Devices", system);
  TKvComponent *device = NewNamed("StdDevice", devices);
  struct Row {
    const char *name;
    const char *path;
    TKvComponent *found;
  } rows[] = {
      {"system folder", "KVSystem", system},
      {"lower case", "kvsystem", system},
      {"blanks and backslash", "   \\KVSystem\\Devices", devices},
      {"three levels", "KVSystem\\Devices\\StdDevice", device},
      {"trailing backslash", "KVSystem\\Devices\\", devices},
      {"empty", "", nullptr},
      {"only a backslash", "\\", nullptr},
      {"unknown head", "Nowhere\\Devices", nullptr},
      {"unknown tail", "KVSystem\\Nowhere", nullptr},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Root()->FindByPath(r.path), r.found);
  }
  EXPECT_EQ(system->FindByPath("Devices"), devices);
  EXPECT_EQ(device->GetPath(), "\\KVSystem\\Devices\\StdDevice");
  // GetPathFrom leaves out the given ancestor and the levels above it, keeping a leading
  // backslash.
  EXPECT_EQ(device->GetPathFrom(system), "\\Devices\\StdDevice");
  EXPECT_EQ(device->GetPathFrom(devices), "\\StdDevice");
  devices->Free();  // frees the device with it
}

// SetName stores the toolkit name and gives the path name a unique form of it. b finds Lamp taken
// and gets Lamp0, while a keeps Lamp because the only clash is with its own path name.
TEST_F(KvComponent, SetNameSetsAUniquePathName) {
  TOwned<TKvComponent> box(NewNamed("Box"));
  TKvComponent *a = NewNamed("Lamp", box.get());
  TKvComponent *b = NewNamed("B", box.get());
  b->SetName("Lamp");
  EXPECT_EQ(b->GetName(), "Lamp");
  EXPECT_EQ(b->GetPathName(), "Lamp0");
  a->SetName("Lamp");  // its own path name: kept
  EXPECT_EQ(a->GetPathName(), "Lamp");
  a->SetName("Lamp");
  EXPECT_EQ(a->GetPathName(), "Lamp");
  // A refused path name leaves the toolkit name alone too.
  EXPECT_THROW(a->SetName("Bad\\Name"), kv::EKvError);
  EXPECT_EQ(a->GetName(), "Lamp");
  EXPECT_EQ(a->GetPathName(), "Lamp");
  // Root-level components take the name as it is.
  box->SetName("Container");
  EXPECT_EQ(box->GetPathName(), "Container");
}

// Free of a component with kSystemComponentFlag raises EKvError naming its path name. The
// component stays in the tree and is not marked as destroying. FreeSystemComponent is what frees
// it and takes it out of KVSystem.
TEST_F(KvComponent, SystemComponentsRefuseDestruction) {
  auto *keeper = NewNamed("Keeper", kv::StdApplication()->SystemFolder);
  keeper->SetComponentFlags(kv::kSystemComponentFlag);
  try {
    keeper->Free();
    FAIL() << "a system component was destroyed";
  } catch (const kv::EKvError &e) {
    EXPECT_STREQ(e.what(), " Cannot destroy a Systemcomponent Keeper");
  }
  EXPECT_EQ(kv::FindComponentByPath("KVSystem\\Keeper"), keeper);
  EXPECT_FALSE(keeper->IsDestroying());
  kvtest::TFreeWatcher watcher;
  watcher.Watch(keeper);
  keeper->FreeSystemComponent();
  EXPECT_TRUE(watcher.IsGone(keeper));
  EXPECT_EQ(kv::FindComponentByPath("KVSystem\\Keeper"), nullptr);
}

// Each listener's OnDestroyObject runs while doomed still has its path name, in reverse order of
// Listen. The message server counts one kMsgDestroying, and doomed leaves Root's list.
TEST_F(KvComponent, DestructionTellsListenersAndTheMessageServer) {
  auto *doomed = NewNamed("Doomed");
  auto first = MakeOwned<TKvComponent>();
  auto second = MakeOwned<TKvComponent>();
  std::vector<TKvComponent *> order;
  for (TKvComponent *l : {first.get(), second.get()}) {
    l->GetChangeReceiver()->OnDestroyObject = [&order, l](kv::TkvChangeReceiver *, TKvComponent *obj) {
      EXPECT_EQ(obj->GetPathName(), "Doomed");
      order.push_back(l);
    };
    l->Listen(doomed);
  }
  TMessageListener messages;
  doomed->Free();
  // Last listener first.
  EXPECT_EQ(order, (std::vector<TKvComponent *>{second.get(), first.get()}));
  EXPECT_EQ(messages->Count(kv::kMsgDestroying, doomed), 1);
  EXPECT_LT(Root()->IndexOfChild(doomed), 0);
}

// The receiver of a freed listener leaves the servers it listened to, so later changes of the
// watched component do not reach freed memory.
TEST_F(KvComponent, AFreedListenerLeavesTheServersItListenedTo) {
  auto watched = MakeOwned<TKvComponent>();
  auto *listener = new TKvComponent(nullptr);
  listener->Listen(watched.get());
  ASSERT_EQ(watched->GetChangeServer()->ReceiverCount(), 1);
  listener->Free();
  EXPECT_EQ(watched->GetChangeServer()->ReceiverCount(), 0);
  // With no receiver left, this bracket notifies nobody.
  watched->Changing(true);
  watched->Changing(false);
}

// loose has no owner and is freed. owned has an owner, so it is only detached and put back at root
// level, still alive.
TEST_F(KvComponent, ClearChildrenFreesOnlyChildrenWithoutOwner) {
  kvtest::TStackComponent owner;
  TOwned<TKvComponent> box(NewNamed("Box"));
  TKvComponent *loose = NewNamed("Loose", box.get());
  auto *owned = new TKvComponent(&owner);
  owned->SetPathName("Owned");
  owned->SetParent(box.get());
  kvtest::TFreeWatcher watcher;
  watcher.Watch(loose);
  watcher.Watch(owned);
  box->ClearChildren();
  EXPECT_EQ(box->ChildCount(), 0);
  EXPECT_TRUE(watcher.IsGone(loose));
  EXPECT_FALSE(watcher.IsGone(owned));
  EXPECT_EQ(owned->GetParent(), nullptr);
  EXPECT_GE(Root()->IndexOfChild(owned), 0);
}

// A child whose Free throws does not stop the clear. Its error is shown as one message prefixed
// with the parent's path, the other children are still freed, and the stubborn child is left at
// root level.
TEST_F(KvComponent, ClearChildrenShowsAChildsErrorAndGoesOn) {
  TOwned<TKvComponent> box(NewNamed("Box"));
  TKvComponent *first = NewNamed("First", box.get());
  TKvComponent *stubborn = NewNamed("Stubborn", box.get());
  stubborn->SetComponentFlags(kv::kSystemComponentFlag);
  kvtest::TFreeWatcher watcher;
  watcher.Watch(first);
  box->ClearChildren();
  EXPECT_EQ(
      MessageTexts(),
      (std::vector<std::string>{" clear error bei : mes: \\Box Cannot destroy a Systemcomponent Stubborn"}));
  EXPECT_TRUE(watcher.IsGone(first));
  // The stubborn child stays alive at root level.
  EXPECT_EQ(stubborn->GetParent(), nullptr);
  EXPECT_GE(Root()->IndexOfChild(stubborn), 0);
  // Free would raise again, so the system component is released with FreeSystemComponent.
  stubborn->FreeSystemComponent();
}

// Freeing box frees loose and, through loose, grandchild. owned is detached to root level, and box
// leaves Root's list.
TEST_F(KvComponent, FreeingAComponentFreesItsChildrenWithoutOwner) {
  kvtest::TStackComponent owner;
  auto *box = NewNamed("Box");
  TKvComponent *loose = NewNamed("Loose", box);
  TKvComponent *grandchild = NewNamed("Grandchild", loose);
  auto *owned = new TKvComponent(&owner);
  owned->SetParent(box);
  kvtest::TFreeWatcher watcher;
  watcher.Watch(loose);
  watcher.Watch(grandchild);
  TMessageListener messages;
  box->Free();
  EXPECT_TRUE(watcher.IsGone(loose));
  EXPECT_TRUE(watcher.IsGone(grandchild));
  EXPECT_EQ(owned->GetParent(), nullptr);
  EXPECT_GE(Root()->IndexOfChild(owned), 0);
  EXPECT_LT(Root()->IndexOfChild(box), 0);
}

// An owner does not take a system component down with it: the component leaves the owner and
// stays alive until FreeSystemComponent.
TEST_F(KvComponent, AnOwnedSystemComponentOutlivesItsOwner) {
  // owner is a plain TComponent outside the framework tree. keeper, placed at root level on
  // creation, stays in Root's list after owner goes.
  auto *owner = new kv::TComponent(nullptr);
  auto *keeper = new TKvComponent(owner);
  keeper->SetComponentFlags(kv::kSystemComponentFlag);
  owner->Free();
  EXPECT_EQ(keeper->GetOwner(), nullptr);
  EXPECT_GE(Root()->IndexOfChild(keeper), 0);
  keeper->FreeSystemComponent();
}

}  // namespace
