// Lights: defaults, the 89-byte stored record, the point text properties, and the owning list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/_KVComTypesLight.h"
#include "framework_fixture.h"
#include "support/KvError.h"

namespace {

using kv::Tlight;
using kvtest::FrameworkTest;
using kvtest::MakeOwned;

using KvLight = FrameworkTest;

// A default-constructed light is disabled, sits at (0,0,2) facing (0,0,-1) and is white (0xFFFFFF)
// in all three colours. Its LightNumber is -1. The attenuation kind 0x1208 is the same value the
// short-record test compares with kv::kLinearAttenuation.
TEST_F(KvLight, ANewLightIsOffAboveTheOriginPointingDown) {
  auto l = MakeOwned<Tlight>();
  EXPECT_FALSE(l->GetEnabled());
  EXPECT_TRUE(kv::XyzEqual(l->GetPosition(), {0, 0, 2}));
  EXPECT_TRUE(kv::XyzEqual(l->GetDirection(), {0, 0, -1}));
  EXPECT_EQ(l->GetAmbient(), 0xFFFFFF);
  EXPECT_EQ(l->GetDiffuse(), 0xFFFFFF);
  EXPECT_EQ(l->GetSpecular(), 0xFFFFFF);
  EXPECT_EQ(l->GetSpotExponent(), 1.0);
  EXPECT_EQ(l->GetSpotCutOff(), 180.0);
  EXPECT_EQ(l->GetAttenuation(), 1.0);
  EXPECT_EQ(l->GetAttenuationKind(), 0x1208);
  EXPECT_EQ(l->LightNumber, -1);
}

// Sets every stored value of a light to something other than its default.
void SetAllValues(Tlight &l) {
  // Every value here differs from the defaults, so a field that the record drops or misplaces
  // shows up in the byte checks and the round-trip checks.
  l.SetPosition({1.5, -2.25, 3});
  l.SetDirection({0.5, 0.25, -0.125});
  l.SetEnabled(true);
  l.SetSpotExponent(8);
  l.SetSpotCutOff(45);
  l.SetAmbient(0x010203);
  l.SetDiffuse(0x040506);
  l.SetSpecular(static_cast<kv::TColor>(0xFF00000F));
  l.SetAttenuation(0.5);
  l.SetAttenuationKind(kv::kQuadraticAttenuation);
  // LightNumber is set as well, so the round trip can show that it is not part of the record.
  l.LightNumber = 3;
}

TEST_F(KvLight, TheStoredRecordIs89LittleEndianBytes) {
  auto l = MakeOwned<Tlight>();
  SetAllValues(*l);
  kv::TMemoryStream s;
  l->SaveValues(s);
  // 89 bytes are laid out as follows: position and direction as six 8-byte doubles (0..47), the
  // enabled byte (48), SpotExponent and SpotCutOff as doubles (49..64), three 4-byte colours
  // (65..76), Attenuation as a double (77..84) and the 4-byte attenuation kind (85..88).
  ASSERT_EQ(s.GetSize(), 89);
  const std::vector<uint8_t> &b = s.Bytes();
  // Position.x 1.5 = 0x3FF8000000000000, lowest byte first.
  EXPECT_EQ(b[6], 0xF8);
  EXPECT_EQ(b[7], 0x3F);
  EXPECT_EQ(b[48], 1);  // Enabled
  // SpotCutOff 45 = 0x4046800000000000 at 57.
  EXPECT_EQ(b[57 + 5], 0x80);
  EXPECT_EQ(b[57 + 6], 0x46);
  EXPECT_EQ(b[57 + 7], 0x40);
  // Ambient 0x010203 at 65, Specular's top byte at 76.
  EXPECT_EQ(b[65], 0x03);
  EXPECT_EQ(b[66], 0x02);
  EXPECT_EQ(b[67], 0x01);
  EXPECT_EQ(b[68], 0x00);
  // Specular 0xFF00000F fills bytes 73..76, so its 0xFF byte comes last.
  EXPECT_EQ(b[76], 0xFF);
  // AttenuationKind 0x1209 at 85.
  EXPECT_EQ(b[85], 0x09);
  EXPECT_EQ(b[86], 0x12);
}

TEST_F(KvLight, ReadingBackRestoresAllButTheLightNumber) {
  auto written = MakeOwned<Tlight>();
  SetAllValues(*written);
  kv::TMemoryStream s;
  written->SaveValues(s);
  written->SaveValues(s);  // two records in a row
  auto read = MakeOwned<Tlight>();
  // Reading starts at the second record. The position then reaching 178 = 2 × 89 shows that
  // LoadValues consumes exactly one record.
  s.SetPosition(89);
  read->LoadValues(s);
  EXPECT_EQ(s.GetPosition(), 178);
  kv::TMemoryStream again;
  read->SaveValues(again);
  // Both saved records are identical, so saving the loaded light again must reproduce the first 89
  // bytes.
  EXPECT_EQ(std::memcmp(again.Bytes().data(), s.Bytes().data(), 89), 0);
  EXPECT_TRUE(read->GetEnabled());
  EXPECT_EQ(read->GetSpecular(), static_cast<kv::TColor>(0xFF00000F));
  // LightNumber is not stored in the record, so the loaded light keeps its default -1.
  EXPECT_EQ(read->LightNumber, -1);
}

TEST_F(KvLight, AShortRecordChangesNothing) {
  auto l = MakeOwned<Tlight>();
  kv::TMemoryStream s;
  // 88 bytes is one short of a full record.
  const std::vector<uint8_t> part(88, 0xAB);
  s.WriteBuffer(part.data(), 88);
  s.SetPosition(0);
  try {
    l->LoadValues(s);
    FAIL() << "88 bytes were read as a light";
  } catch (const kv::EKvError &e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  // The defaults survive, so a failed load leaves the light untouched rather than half-filled.
  EXPECT_TRUE(kv::XyzEqual(l->GetPosition(), {0, 0, 2}));
  EXPECT_EQ(l->GetAttenuationKind(), kv::kLinearAttenuation);
}

// A back-end light sees the attenuation kind before the attenuation, so the value goes to the
// right parameter.
TEST_F(KvLight, LoadingSetsTheAttenuationKindBeforeTheAttenuation) {
  // The overrides log each virtual setter call, which reveals the order in which LoadValues
  // applies the stored values.
  struct TBackEndLight : Tlight {
    std::vector<std::string> calls;
    void SetAttenuation(double v) override {
      Tlight::SetAttenuation(v);
      calls.push_back("attenuation");
    }
    void SetAttenuationKind(int32_t v) override {
      Tlight::SetAttenuationKind(v);
      calls.push_back("kind");
    }
  };
  auto source = MakeOwned<Tlight>();
  kv::TMemoryStream s;
  source->SaveValues(s);
  s.SetPosition(0);
  auto l = MakeOwned<TBackEndLight>();
  l->LoadValues(s);
  EXPECT_EQ(l->calls, (std::vector<std::string>{"kind", "attenuation"}));
}

TEST_F(KvLight, PositionAndDirectionAsText) {
  auto l = MakeOwned<Tlight>();
  // Coordinates print with two decimals, joined by '/'.
  EXPECT_EQ(l->GetLightPosition(), "0.00/0.00/2.00");
  EXPECT_EQ(l->GetLightDirection(), "0.00/0.00/-1.00");
  // "3e1" is read as 30, so a coordinate may use exponent notation.
  l->SetLightPosition("1.5/-2/3e1");
  EXPECT_TRUE(kv::XyzEqual(l->GetPosition(), {1.5, -2, 30}));
  // A malformed text changes no coordinate, not even those before the fault.
  EXPECT_THROW(l->SetLightDirection("7/x/1"), kv::EConvertError);
  EXPECT_TRUE(kv::XyzEqual(l->GetDirection(), {0, 0, -1}));
}

TEST_F(KvLight, TheListFreesTheLightsItHolds) {
  kvtest::TFreeWatcher watcher;
  // This light is created outside the list's scope so it can be checked, and then freed by hand,
  // after the list is gone.
  auto *removed = new Tlight(nullptr);
  {
    kv::TLights lights;
    for (int i = 0; i < 3; ++i) {
      auto *l = new Tlight(nullptr);
      watcher.Watch(l);
      lights.Add(l);
    }
    lights.Add(removed);
    watcher.Watch(removed);
    EXPECT_EQ(lights.Light(3), removed);
    // Remove takes the light out of the list without freeing it. Afterwards only indices 0..2 are
    // valid.
    lights.Remove(removed);
    EXPECT_THROW(lights.Light(3), kv::EKvError);
  }
  // Leaving the scope destroys the list, which frees the three lights it still holds but not the
  // removed one.
  EXPECT_EQ(watcher.Gone.size(), 3u);
  EXPECT_FALSE(watcher.IsGone(removed));
  removed->Free();
}

}  // namespace
