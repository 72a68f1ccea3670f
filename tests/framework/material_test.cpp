// Materials and the graphic object's change hooks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/_KVComTypesMaterial.h"
#include "framework_fixture.h"

namespace {

using kvtest::FrameworkTest;
using kvtest::MakeOwned;

// Counts the outermost brackets of a graphic object through its hooks and its change server.
struct TChangeCounter {
  // begins and ends count the hook calls. heardBegins counts the begin notifications that reached
  // the listener.
  int begins = 0, ends = 0, heardBegins = 0;
  // order records whether the listener or the begin hook fired first.
  std::vector<std::string> order;
  // The listener is an owned component that subscribes to the watched object through Listen.
  kvtest::TOwned<kv::TKvComponent> listener{new kv::TKvComponent(nullptr)};
  explicit TChangeCounter(kv::TKVGraphicObject &g) {
    g.BeginChangeHook = [this](kv::TKVGraphicObject *) {
      ++begins;
      order.push_back("hook");
    };
    g.EndChangeHook = [this](kv::TKVGraphicObject *) { ++ends; };
    listener->GetChangeReceiver()->OnBeginChange = [this](kv::TkvChangeReceiver *, kv::TKvComponent *) {
      ++heardBegins;
      order.push_back("listener");
    };
    listener->Listen(&g);
  }
};

using KvMaterial = FrameworkTest;

TEST_F(KvMaterial, Defaults) {
  auto m = MakeOwned<kv::TKVmaterial>();
  kv::TKvMaterialRecord r = m->GetRecord();
  EXPECT_EQ(r.Ambient, 0xFFFFFF);
  EXPECT_EQ(r.Diffuse, 0x808080);
  EXPECT_EQ(r.Specular, 0x808080);
  EXPECT_EQ(r.Emission, 0x808080);
  EXPECT_EQ(r.Shininess, 0.2);
  EXPECT_EQ(r.Translucent, 1.0);
}

// Each setter is one change: one begin and one end, listeners told before the hook.
TEST_F(KvMaterial, EverySetterIsOneChange) {
  // Each row pairs one setter call with a check that the value was stored.
  struct Row {
    const char *name;
    std::function<void(kv::TKVmaterial &)> set;
    std::function<bool(const kv::TKVmaterial &)> stored;
  } rows[] = {
      {"Ambient", [](kv::TKVmaterial &m) { m.SetAmbient(1); },
       [](const kv::TKVmaterial &m) { return m.GetAmbient() == 1; }},
      {"Diffuse", [](kv::TKVmaterial &m) { m.SetDiffuse(2); },
       [](const kv::TKVmaterial &m) { return m.GetDiffuse() == 2; }},
      {"Specular", [](kv::TKVmaterial &m) { m.SetSpecular(3); },
       [](const kv::TKVmaterial &m) { return m.GetSpecular() == 3; }},
      {"Emission", [](kv::TKVmaterial &m) { m.SetEmission(4); },
       [](const kv::TKVmaterial &m) { return m.GetEmission() == 4; }},
      {"Shininess", [](kv::TKVmaterial &m) { m.SetShininess(5); },
       [](const kv::TKVmaterial &m) { return m.GetShininess() == 5; }},
      {"Translucent", [](kv::TKVmaterial &m) { m.SetTranslucent(0.5); },
       [](const kv::TKVmaterial &m) { return m.GetTranslucent() == 0.5; }},
      {"unchanged value", [](kv::TKVmaterial &m) { m.SetDiffuse(0x808080); },
       [](const kv::TKVmaterial &m) { return m.GetDiffuse() == 0x808080; }},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // A fresh material and a fresh counter for each row keep one row's counts out of the next.
    auto m = MakeOwned<kv::TKVmaterial>();
    TChangeCounter counter(*m);
    r.set(*m);
    EXPECT_TRUE(r.stored(*m));
    // The "unchanged value" row sets Diffuse to its default 0x808080 and still counts one begin
    // and one end, so setters do not skip writing an equal value.
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 1);
    EXPECT_EQ(counter.order, (std::vector<std::string>{"listener", "hook"}));
  }
}

TEST_F(KvMaterial, SetRecordIsOneChange) {
  auto m = MakeOwned<kv::TKVmaterial>();
  // The fields are in the order Ambient, Diffuse, Specular, Emission, Shininess, Translucent,
  // matching the checks below.
  const kv::TKvMaterialRecord values{0x010203, 0x040506, 0x070809, 0x0A0B0C, 12.5, 0.25};
  TChangeCounter counter(*m);
  // All six fields are written inside a single begin/end pair rather than one pair per field.
  m->SetRecord(values);
  EXPECT_EQ(counter.begins, 1);
  EXPECT_EQ(counter.ends, 1);
  EXPECT_EQ(counter.heardBegins, 1);
  kv::TKvMaterialRecord back = m->GetRecord();
  EXPECT_EQ(back.Ambient, 0x010203);
  EXPECT_EQ(back.Diffuse, 0x040506);
  EXPECT_EQ(back.Specular, 0x070809);
  EXPECT_EQ(back.Emission, 0x0A0B0C);
  EXPECT_EQ(back.Shininess, 12.5);
  EXPECT_EQ(back.Translucent, 0.25);
}

}  // namespace
