// The registry: Root, the system containers, the current container, clearing, start and stop.
#include <gtest/gtest.h>

#include <string>

#include "framework/_KVPlatformApplication.h"
#include "framework_fixture.h"
#include "support/KvError.h"

namespace {

using kv::TKvComponent;
using kvtest::FrameworkTest;
using kvtest::MakeOwned;
using kvtest::TMessageListener;
using kvtest::TOwned;

using KvRegistry = FrameworkTest;

// Root is named KvComponents, has no parent and does not list itself among its children. Each row
// checks one system container: it is found by its bare path name and refuses Free with EKvError.
TEST_F(KvRegistry, StartsWithRootAndTwoSystemContainers) {
  kv::TStdApplication *app = kv::StdApplication();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->Root->GetPathName(), "KvComponents");
  EXPECT_EQ(app->Root->GetParent(), nullptr);
  EXPECT_LT(app->Root->IndexOfChild(app->Root), 0);
  struct Row {
    const char *name;
    TKvComponent *folder;
  } rows[] = {{"KVSystem", app->SystemFolder}, {"KVExternas", app->ExternalsFolder}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NE(r.folder, nullptr);
    EXPECT_EQ(r.folder->GetPathName(), r.name);
    EXPECT_EQ(r.folder->GetName(), r.name);
    EXPECT_EQ(r.folder->GetComponentFlags(), kv::kSystemComponentFlag);
    EXPECT_EQ(kv::FindComponentByPath(r.name), r.folder);
    EXPECT_THROW(r.folder->Free(), kv::EKvError);
  }
  EXPECT_EQ(app->EventServer->GetName(), "Eventserver");
  EXPECT_EQ(app->GetCurrent(), nullptr);
  // Once the platform is started, the find hook points at FindComponentByPath.
  EXPECT_EQ(kv::GetFindComponentHook(), &kv::FindComponentByPath);
  // Starting again changes nothing.
  kv::InitializeKVPlatform();
  EXPECT_EQ(kv::StdApplication(), app);
}

// With no current container, a component built without owner goes to the end of Root's child list
// and is announced once with kMsgCreated.
TEST_F(KvRegistry, NewComponentsAreRootLevelAndAnnounced) {
  TMessageListener messages;
  auto c = MakeOwned<TKvComponent>();
  EXPECT_EQ(c->GetParent(), nullptr);
  EXPECT_EQ(Root()->Child(Root()->ChildCount() - 1), c.get());
  EXPECT_EQ(messages->Count(kv::kMsgCreated, c.get()), 1);
}

// While Current is set, new components are placed under it and FindComponentByPath searches from
// it. So the system folder under Root is not found until scene is freed and Current falls back to
// nullptr.
TEST_F(KvRegistry, CurrentContainerTakesNewComponentsAndSearches) {
  kv::TStdApplication *app = kv::StdApplication();
  auto *scene = new TKvComponent(nullptr);
  scene->SetPathName("Scene");
  app->SetCurrent(scene);
  auto *part = new TKvComponent(nullptr);
  EXPECT_EQ(part->GetParent(), scene);
  EXPECT_LT(Root()->IndexOfChild(part), 0);
  part->SetPathName("Part");
  EXPECT_EQ(kv::FindComponentByPath("Part"), part);
  EXPECT_EQ(kv::FindComponentByPath("KVSystem"), nullptr);
  // Freeing the current container clears Current.
  scene->Free();
  EXPECT_EQ(app->GetCurrent(), nullptr);
  EXPECT_NE(kv::FindComponentByPath("KVSystem"), nullptr);
}

// The listener starts after SetCurrent, so only the clear is counted. kMsgApplicationCleared
// carries the application itself as its component.
TEST_F(KvRegistry, ClearingForgetsCurrentAndAnnouncesIt) {
  kv::TStdApplication *app = kv::StdApplication();
  TOwned<TKvComponent> scene(new TKvComponent(nullptr));
  app->SetCurrent(scene.get());
  TMessageListener messages;
  app->ClearApplication();
  EXPECT_EQ(app->GetCurrent(), nullptr);
  EXPECT_EQ(messages->Count(kv::kMsgApplicationCleared, app), 1);
}

// Stopping frees the system containers with what is below them; components elsewhere stay alive,
// and live on without a registry until they are freed.
TEST_F(KvRegistry, StoppingFreesTheContainersAndLeavesOtherComponents) {
  auto *devices = new TKvComponent(nullptr);
  devices->SetPathName("Devices");
  devices->SetParent(kv::StdApplication()->SystemFolder);
  auto *survivor = new TKvComponent(nullptr);
  auto *child = new TKvComponent(nullptr);
  child->SetParent(survivor);
  kvtest::TFreeWatcher watcher;
  for (kv::TComponent *c : {static_cast<kv::TComponent *>(devices), static_cast<kv::TComponent *>(survivor)})
    watcher.Watch(c);
  // Finalizes in the reverse order of the fixture's SetUp: component types first, then the
  // platform.
  kv::FinalizeKVComTypes();
  kv::FinalizeKVPlatform();
  EXPECT_EQ(kv::StdApplication(), nullptr);
  EXPECT_TRUE(watcher.IsGone(devices));
  EXPECT_FALSE(watcher.IsGone(survivor));
  EXPECT_EQ(kv::FindComponentByPath("KVSystem"), nullptr);
  // Without a registry the tree still keeps parent and child lists in step.
  auto *late = new TKvComponent(nullptr);
  late->SetParent(survivor);
  EXPECT_EQ(survivor->ChildCount(), 2);
  late->SetParent(nullptr);
  EXPECT_EQ(survivor->ChildCount(), 1);
  late->Free();
  // survivor goes last, and child, built without owner, is freed with it.
  survivor->Free();  // frees child
  EXPECT_TRUE(watcher.IsGone(survivor));
}

}  // namespace
