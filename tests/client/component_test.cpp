// The component base: ownership, free notification, names, designer state and the loaded hook.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ImportVislin.h"
#include "_KVComponent.h"
#include "support/CaseName.h"

namespace vislin::client {

namespace {

// Records one Notification call. stateThen is read inside the callback because an opRemove notice
// is about a component that is deleted afterwards. From then on the tests only compare the stored
// pointer and never dereference it.
struct TNotice {
  TComponent *component;
  TOperation operation;
  TComponentState stateThen;  // the other component's state when the notice came
};

// Logs its destruction, the notices it receives and its loaded hook.
class TProbe : public TComponent {
 public:
  // SetName runs after the base constructor has taken owner and mode, so the name is applied with
  // the owner already set.
  TProbe(std::vector<std::string> &log, const std::string &name, TComponent *owner = nullptr,
         TCreateMode mode = TCreateMode::Running)
      : TComponent(owner, mode), log_(log) {
    SetName(name);
  }
  // The log entry is written in the derived destructor body, before the base destructor runs. That
  // is why "destroy Form" precedes the entries of the components Form owns.
  ~TProbe() override { log_.push_back("destroy " + Name()); }

  std::vector<TNotice> notices;
  int loadedCalls = 0;
  bool loadingDuringHook = false;
  bool throwInLoaded = false;

 protected:
  // The flag is sampled before the base hook, and the optional throw comes after it. The
  // failing-hook test then checks that EndLoading clears csLoading even when Loaded throws.
  void Loaded() override {
    ++loadedCalls;
    loadingDuringHook = InState(csLoading);
    TComponent::Loaded();
    if (throwInLoaded) throw EVislinError("hook failed");
  }
  // The state is copied at notice time. For a removal the notifying component may be destroyed
  // right after this returns.
  void Notification(TComponent *component, TOperation operation) override {
    notices.push_back({component, operation, component->ComponentState()});
  }

 private:
  // Held by reference, so the vector must outlive every probe. Each test declares its log before
  // any probe, so local probes are destroyed first.
  std::vector<std::string> &log_;
};

// Components() holds only direct children, in creation order, so index 0 is a and C is not listed.
// Deleting form logs Form first, then B and A (last created first). C comes last because it is
// destroyed by A, its owner.
TEST(Component, OwnerDestroysWhatItOwnsLastCreatedFirst) {
  std::vector<std::string> log;
  auto *form = new TProbe(log, "Form");
  auto *a = new TProbe(log, "A", form);
  new TProbe(log, "B", form);
  new TProbe(log, "C", a);
  ASSERT_EQ(form->Components().size(), 2u);
  EXPECT_EQ(form->Components()[0], a);
  delete form;
  EXPECT_EQ(log, (std::vector<std::string>{"destroy Form", "destroy B", "destroy A", "destroy C"}));
}

// The owner is notified with opInsert as each owned component is created and with opRemove when
// one is deleted on its own. After that the component is gone from Components() and from
// FindComponent.
TEST(Component, OwnedComponentDestroyedEarlyLeavesItsOwner) {
  std::vector<std::string> log;
  TProbe form(log, "Form");
  auto *a = new TProbe(log, "A", &form);
  auto *b = new TProbe(log, "B", &form);
  ASSERT_EQ(form.notices.size(), 2u);
  EXPECT_EQ(form.notices[0].operation, opInsert);
  EXPECT_EQ(form.notices[1].component, b);

  delete a;
  EXPECT_EQ(form.Components(), std::vector<TComponent *>{b});
  ASSERT_EQ(form.notices.size(), 3u);
  EXPECT_EQ(form.notices[2].component, a);
  EXPECT_EQ(form.notices[2].operation, opRemove);
  EXPECT_EQ(form.FindComponent("A"), nullptr);
  // form's destruction deletes only b (the sanitizer build catches a second delete of a).
}

// Registering the same watcher twice yields one notice. The csDestroying bit in stateThen shows
// the notice is sent while the watched component is being destroyed.
TEST(Component, FreeNotificationTellsTheOtherWhicheverGoesFirst) {
  std::vector<std::string> log;
  TProbe watcher(log, "Watcher");
  auto *watched = new TProbe(log, "Watched");
  watched->FreeNotification(&watcher);
  watched->FreeNotification(&watcher);  // twice is once
  delete watched;
  ASSERT_EQ(watcher.notices.size(), 1u);
  EXPECT_EQ(watcher.notices[0].component, watched);
  EXPECT_EQ(watcher.notices[0].operation, opRemove);
  EXPECT_TRUE(watcher.notices[0].stateThen & csDestroying);

  // The registration is mutual: the watcher going first is told to the watched one, and the
  // watched one later tells nobody (no call into freed memory).
  auto *second = new TProbe(log, "Second");
  // The unique_ptr makes the watcher's destruction explicit through reset. earlyRaw keeps the
  // address only so it can be compared with the notice.
  auto early = std::make_unique<TProbe>(log, "Early");
  second->FreeNotification(early.get());
  TProbe *earlyRaw = early.get();
  early.reset();
  ASSERT_EQ(second->notices.size(), 1u);
  EXPECT_EQ(second->notices[0].component, earlyRaw);
  // Deleting second must not notify early, which is already gone. The test passes only if this
  // delete completes.
  delete second;
  EXPECT_EQ(watcher.notices.size(), 1u);
}

// RemoveFreeNotification undoes the registration, so deleting the watched component sends no
// notice.
TEST(Component, RemovedFreeNotificationIsNotSent) {
  std::vector<std::string> log;
  TProbe watcher(log, "Watcher");
  auto *watched = new TProbe(log, "Watched");
  watched->FreeNotification(&watcher);
  watched->RemoveFreeNotification(&watcher);
  delete watched;
  EXPECT_TRUE(watcher.notices.empty());
}

// csDesigning comes from the Designing create mode or is inherited from a designing owner. A child
// of a running owner stays running.
TEST(Component, DesignerStateComesFromTheFlagOrTheOwner) {
  std::vector<std::string> log;
  TProbe running(log, "Running");
  TProbe designed(log, "Designed", nullptr, TCreateMode::Designing);
  auto *child = new TProbe(log, "Child", &designed);
  auto *runningChild = new TProbe(log, "RunningChild", &running);
  EXPECT_FALSE(running.InState(csDesigning));
  EXPECT_TRUE(designed.InState(csDesigning));
  EXPECT_TRUE(child->InState(csDesigning));
  EXPECT_FALSE(runningChild->InState(csDesigning));
}

// name is only the case label, printed by PrintTo and used for the test name. newName is what
// SetName receives, and accepted says whether SetName should succeed.
struct TNameCase {
  std::string name;
  std::string newName;
  bool accepted;
};

void PrintTo(const TNameCase &c, std::ostream *os) {
  *os << c.name;
}

class ComponentName : public ::testing::TestWithParam<TNameCase> {};

// The form already owns "Button1", and the probe starts as "Old". The FindComponent lookup is
// skipped for the empty name.
TEST_P(ComponentName, IsCheckedAgainstSyntaxAndSiblings) {
  const TNameCase &c = GetParam();
  std::vector<std::string> log;
  TProbe form(log, "Form");
  new TProbe(log, "Button1", &form);
  auto *probe = new TProbe(log, "Old", &form);
  if (c.accepted) {
    probe->SetName(c.newName);
    EXPECT_EQ(probe->Name(), c.newName);
    if (!c.newName.empty()) {
      EXPECT_EQ(form.FindComponent(c.newName), probe);
    }
  } else {
    EXPECT_THROW(probe->SetName(c.newName), EVislinError);
    EXPECT_EQ(probe->Name(), "Old");
  }
}

// Accepted: names starting with a letter or underscore and holding digits, the empty name, and the
// probe's own current name. Rejected: a leading digit, a blank, a dot, and a sibling's name. The
// last two cases show the sibling check ignores case, since "BUTTON1" clashes with "Button1".
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentName,
    ::testing::Values(TNameCase{"identifier", "cbX", true}, TNameCase{"underscore_and_digits", "_x1", true},
                      TNameCase{"empty", "", true}, TNameCase{"same_name_again", "Old", true},
                      TNameCase{"leading_digit", "1abc", false}, TNameCase{"blank_inside", "a b", false},
                      TNameCase{"dot_inside", "a.b", false}, TNameCase{"sibling_name", "Button1", false},
                      TNameCase{"sibling_name_other_case", "BUTTON1", false}),
    kvtest::CaseName<TNameCase>);

// Uniqueness is checked only among components of the same owner. FindComponent ignores case, so
// "button1" finds the component named "Button1".
TEST(Component, SameNameUnderDifferentOwnersIsAllowed) {
  std::vector<std::string> log;
  TProbe a(log, "A");
  TProbe b(log, "B");
  new TProbe(log, "Button1", &a);
  EXPECT_NO_THROW(new TProbe(log, "Button1", &b));
  EXPECT_EQ(b.FindComponent("button1")->Name(), "Button1");
}

// EndLoading calls Loaded exactly once while csLoading is still set, and clears the flag only
// afterwards.
TEST(Component, EndLoadingRunsTheHookOnceWhileLoading) {
  std::vector<std::string> log;
  TProbe probe(log, "Probe");
  probe.BeginLoading();
  EXPECT_TRUE(probe.InState(csLoading));
  probe.EndLoading();
  EXPECT_EQ(probe.loadedCalls, 1);
  EXPECT_TRUE(probe.loadingDuringHook);
  EXPECT_FALSE(probe.InState(csLoading));
}

// A throwing hook still leaves csLoading cleared. CancelLoading clears the flag without calling
// Loaded at all.
TEST(Component, FailingHookOrCancelLeavesLoadingCleared) {
  std::vector<std::string> log;
  TProbe failing(log, "Failing");
  failing.throwInLoaded = true;
  failing.BeginLoading();
  EXPECT_THROW(failing.EndLoading(), EVislinError);
  EXPECT_FALSE(failing.InState(csLoading));

  TProbe cancelled(log, "Cancelled");
  cancelled.BeginLoading();
  cancelled.CancelLoading();
  EXPECT_FALSE(cancelled.InState(csLoading));
  EXPECT_EQ(cancelled.loadedCalls, 0);
}

}  // namespace

}  // namespace vislin::client
