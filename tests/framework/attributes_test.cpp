// Attribute sets, their groups and switches, and how a device state applies them under the lock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/_KVComTypesAttributeState.h"
#include "framework/_KVComTypesAttributes.h"
#include "framework_fixture.h"
#include "support/CaseName.h"

namespace {

using kv::TKVattributes;
using kvtest::FrameworkTest;
using kvtest::MakeOwned;
using kvtest::TOwned;

using KvAttributes = FrameworkTest;

// A fresh attribute set resolves to a record with all five Parent switches true, so the enclosing
// object supplies every group. The record still carries the set's own defaults (ambient and brush
// colour 0xFFFFFF, pen width 1, pen colour 0, solid pen, polygon mode 0x1B02) and the set's own
// texture object, which already exists.
TEST_F(KvAttributes, DefaultsTakeEveryGroupFromTheEnclosingObject) {
  auto a = MakeOwned<TKVattributes>();
  kv::TKvAttributeRecord r;
  a->Resolve(r);
  EXPECT_EQ(r.Texture, a->GetTexture());
  EXPECT_NE(r.Texture, nullptr);
  EXPECT_EQ(r.Material.Ambient, 0xFFFFFF);
  EXPECT_FALSE(r.BrushFill);
  EXPECT_TRUE(r.ParentMaterial);
  EXPECT_TRUE(r.ParentTexture);
  EXPECT_TRUE(r.ParentBrush);
  EXPECT_TRUE(r.ParentPolygonmode);
  EXPECT_TRUE(r.ParentPen);
  EXPECT_EQ(r.PolygonMode, 0x1B02);
  EXPECT_EQ(r.Penwidth, 1);
  EXPECT_EQ(r.Brushcolor, 0xFFFFFF);
  EXPECT_EQ(r.PenColor, 0);
  EXPECT_EQ(r.PenStyle, kv::kPenSolid);
}

// One table row: a case name for kvtest::CaseName, a setter applied to a fresh attribute set, and
// the switches expected to be off afterwards.
struct SetterRow {
  const char *name;
  std::function<void(TKVattributes &)> set;
  // Which switches are false afterwards: material, texture, brush, polygon mode, pen.
  bool ownMaterial, ownTexture, ownBrush, ownPolygonmode, ownPen;
};

// Runs every SetterRow under the framework fixture, so each setter acts on a fresh attribute set.
class KvAttributeSetters : public FrameworkTest, public ::testing::WithParamInterface<SetterRow> {};

// Each setter is one change; the pen setters and SetPolygonMode take their group over, the brush
// setters do not.
TEST_P(KvAttributeSetters, OneChangeAndTheRightSwitch) {
  const SetterRow &r = GetParam();
  auto a = MakeOwned<TKVattributes>();
  // Counts the change brackets around the setter. A setter that brackets twice, or begins without
  // ending, fails the two checks below.
  int begins = 0, ends = 0;
  a->BeginChangeHook = [&](kv::TKVGraphicObject *) { ++begins; };
  a->EndChangeHook = [&](kv::TKVGraphicObject *) { ++ends; };
  r.set(*a);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  // Each flag is the negation of its Parent getter. For example, the PenColor row has ownPen 1, so
  // GetParentPen must be false while the other four stay true.
  EXPECT_EQ(!a->GetParentMaterial(), r.ownMaterial);
  EXPECT_EQ(!a->GetParentTexture(), r.ownTexture);
  EXPECT_EQ(!a->GetParentBrush(), r.ownBrush);
  EXPECT_EQ(!a->GetParentPolygonmode(), r.ownPolygonmode);
  EXPECT_EQ(!a->GetParentPen(), r.ownPen);
}

// After the lambda, the 0/1 fields become the bools material, texture, brush, polygon mode, pen,
// in that order. The two brush setters leave all five at 0. Only SetParentBrush(false) takes the
// brush group over.
INSTANTIATE_TEST_SUITE_P(
    Cases, KvAttributeSetters,
    ::testing::Values(
        SetterRow{"PenColor", [](TKVattributes &a) { a.SetPenColor(0xFF); }, 0, 0, 0, 0, 1},
        SetterRow{"PenStyle", [](TKVattributes &a) { a.SetPenStyle(kv::kPenDot); }, 0, 0, 0, 0, 1},
        SetterRow{"Penwidth", [](TKVattributes &a) { a.SetPenwidth(3); }, 0, 0, 0, 0, 1},
        SetterRow{"PolygonMode", [](TKVattributes &a) { a.SetPolygonMode(0x1B01); }, 0, 0, 0, 1, 0},
        SetterRow{"Brushcolor", [](TKVattributes &a) { a.SetBrushcolor(0xFF00); }, 0, 0, 0, 0, 0},
        SetterRow{"BrushFill", [](TKVattributes &a) { a.SetBrushFill(true); }, 0, 0, 0, 0, 0},
        SetterRow{"ParentBrush", [](TKVattributes &a) { a.SetParentBrush(false); }, 0, 0, 1, 0, 0},
        SetterRow{"ParentPen", [](TKVattributes &a) { a.SetParentPen(false); }, 0, 0, 0, 0, 1},
        SetterRow{"ParentMaterial", [](TKVattributes &a) { a.SetParentMaterial(false); }, 1, 0, 0, 0, 0},
        SetterRow{"ParentTexture", [](TKVattributes &a) { a.SetParentTexture(false); }, 0, 1, 0, 0, 0},
        SetterRow{"ParentPolygonmode", [](TKVattributes &a) { a.SetParentPolygonmode(false); }, 0, 0, 0, 1,
                  0}),
    kvtest::CaseName<SetterRow>);

// SetMaterial copies the given values into the set's existing material object. The pointer stays
// the same, and later edits to the given material do not reach it.
TEST_F(KvAttributes, MaterialIsCopiedNotKept) {
  auto a = MakeOwned<TKVattributes>();
  auto given = MakeOwned<kv::TKVmaterial>();
  given->SetDiffuse(0x123456);
  kv::TKVmaterial *own = a->GetMaterial();
  a->SetMaterial(given.get());
  EXPECT_EQ(a->GetMaterial(), own);
  EXPECT_EQ(own->GetDiffuse(), 0x123456);
  EXPECT_FALSE(a->GetParentMaterial());
  given->SetDiffuse(0);
  EXPECT_EQ(own->GetDiffuse(), 0x123456);
  // Once the switch is back on parent, passing no material leaves it on rather than taking the
  // group over.
  a->SetParentMaterial(true);
  a->SetMaterial(nullptr);
  EXPECT_TRUE(a->GetParentMaterial());
}

// SetTexture copies the description into a separate own object but shares the same pixel store
// pointer.
TEST_F(KvAttributes, TextureIsCopiedWithItsPixels) {
  auto a = MakeOwned<TKVattributes>();
  auto given = MakeOwned<kv::Tkvbitmap>();
  auto *pixels = new kv::TkvbitmapData(nullptr, 4);
  // The record fields are filter, width, height, repeating, shininess, translucent and pixels, in
  // that order.
  given->SetRecord({kv::kFilterLinear, 2, 2, false, 2.0, 0.5, pixels});
  a->SetTexture(given.get());
  EXPECT_NE(a->GetTexture(), given.get());
  EXPECT_EQ(a->GetTexture()->GetPixels(), pixels);
  EXPECT_EQ(a->GetTexture()->GetWidth(), 2);
  EXPECT_FALSE(a->GetParentTexture());
  // Setting the own texture again keeps its pixels.
  a->SetTexture(a->GetTexture());
  EXPECT_EQ(a->GetTexture()->GetPixels(), pixels);
  // None: the pixels go, the switch stays.
  a->SetTexture(nullptr);
  EXPECT_EQ(a->GetTexture()->GetPixels(), nullptr);
  EXPECT_EQ(a->GetTexture()->GetWidth(), 2);
  EXPECT_FALSE(a->GetParentTexture());
}

// A device state with a pen colour, a hollow brush and line mode already set by an enclosing
// object, and a log of its CheckErrors calls.
class TLoggedState : public kv::TKvAttributeState {
 public:
  // Counts CheckErrors calls and does nothing else.
  int Checks = 0;
  void CheckErrors() override { ++Checks; }
};

// SetUp gives the state values that differ from an attribute set's defaults (blue dashed pen of
// width 4, hollow green brush, line mode), so any group taken from a set shows up. TearDown
// releases the state before the framework's own teardown.
class KvAttributeState : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    state.reset(new TLoggedState());
    state->SetPenColor(0x0000FF);
    state->SetPenStyle(kv::kPenDash);
    state->SetLineWidth(4);
    state->SetBrushStyle(kv::kBrushHollow);
    state->SetBrushColor(0x00FF00);
    state->SetPolygonMode(kv::kPolygonModeLine);
  }
  void TearDown() override {
    state.reset();
    FrameworkTest::TearDown();
  }
  // The state's values as one line, for comparisons.
  std::string Describe() const {
    // Folds pen, brush, polygon mode, material diffuse and texture name into one string, so a
    // single comparison checks every group.
    return "pen " + std::to_string(state->GetPenColor()) + "/" + std::to_string(state->GetPenStyle()) + "/" +
           std::to_string(state->GetLineWidth()) + " brush " + std::to_string(state->GetBrushStyle()) + "/" +
           std::to_string(state->GetBrushColor()) + " mode " + std::to_string(state->GetPolygonMode()) +
           " diffuse " + std::to_string(state->GetMaterial()->GetDiffuse()) + " texture " +
           (state->GetTexture() != nullptr ? state->GetTexture()->GetPathName() : "none");
  }
  std::unique_ptr<TLoggedState> state;
};

// With all switches on parent, restoring changes no value. One restore of such a record still
// makes eight CheckErrors calls.
TEST_F(KvAttributeState, ANewAttributeSetChangesNothing) {
  auto a = MakeOwned<TKVattributes>();
  const std::string before = Describe();
  kv::TKvAttributeRecord r;
  a->Resolve(r);
  state->RestoreAttributes(r);
  EXPECT_EQ(Describe(), before);
  EXPECT_EQ(state->Checks, 8);
}

// Pen style and width come from the set's defaults (solid, 1), not the state's dash and 4. The
// brush colour set on the record is ignored because its brush switch stays on parent.
TEST_F(KvAttributeState, PenColorTakesTheWholePenGroupOver) {
  auto a = MakeOwned<TKVattributes>();
  a->SetPenColor(0x00FFFF);
  a->SetBrushcolor(0x123456);  // the brush group stays with the enclosing object
  kv::TKvAttributeRecord r;
  a->Resolve(r);
  state->RestoreAttributes(r);
  EXPECT_EQ(state->GetPenColor(), 0x00FFFF);
  EXPECT_EQ(state->GetPenStyle(), kv::kPenSolid);
  EXPECT_EQ(state->GetLineWidth(), 1);
  EXPECT_EQ(state->GetBrushColor(), 0x00FF00);
  EXPECT_EQ(state->GetBrushStyle(), kv::kBrushHollow);
  EXPECT_EQ(state->GetPolygonMode(), kv::kPolygonModeLine);
}

// BrushFill true shows up as a solid brush, in the set's default white. The pen colour falls to
// the default 0 because SetPenwidth took the whole pen group. The state holds the set's own
// texture object itself.
TEST_F(KvAttributeState, EveryOwnGroupIsApplied) {
  auto a = MakeOwned<TKVattributes>();
  auto material = MakeOwned<kv::TKVmaterial>();
  material->SetDiffuse(0x010101);
  a->SetMaterial(material.get());
  auto texture = MakeOwned<kv::Tkvbitmap>();
  a->SetTexture(texture.get());
  a->SetParentBrush(false);
  a->SetBrushFill(true);
  a->SetPolygonMode(kv::kPolygonModeFill);
  a->SetPenwidth(2);
  kv::TKvAttributeRecord r;
  a->Resolve(r);
  state->RestoreAttributes(r);
  EXPECT_EQ(state->GetTexture(), a->GetTexture());
  EXPECT_EQ(state->GetMaterial()->GetDiffuse(), 0x010101);
  EXPECT_EQ(state->GetBrushStyle(), kv::kBrushSolid);
  EXPECT_EQ(state->GetBrushColor(), 0xFFFFFF);
  EXPECT_EQ(state->GetPolygonMode(), kv::kPolygonModeFill);
  EXPECT_EQ(state->GetLineWidth(), 2);
  EXPECT_EQ(state->GetPenColor(), 0);
}

// The saved record has every switch off and no brush fill, matching the hollow brush from SetUp.
// Restoring it therefore overrides every group.
TEST_F(KvAttributeState, ASavedStateRestoresEveryGroup) {
  kv::TKvAttributeRecord saved;
  state->SaveAttributes(saved);
  EXPECT_FALSE(saved.ParentMaterial || saved.ParentTexture || saved.ParentBrush || saved.ParentPolygonmode ||
               saved.ParentPen);
  EXPECT_FALSE(saved.BrushFill);
  const std::string before = Describe();
  // An object paints with its own everything ...
  auto a = MakeOwned<TKVattributes>();
  auto material = MakeOwned<kv::TKVmaterial>();
  material->SetDiffuse(7);
  a->SetMaterial(material.get());
  // Owns the texture group without giving a texture, so the set's own texture replaces the
  // state's.
  a->SetParentTexture(false);
  a->SetParentBrush(false);
  a->SetPenStyle(kv::kPenDot);
  a->SetPolygonMode(kv::kPolygonModeFill);
  kv::TKvAttributeRecord own;
  a->Resolve(own);
  state->RestoreAttributes(own);
  // Makes sure the final comparison is not passing only because nothing changed.
  ASSERT_NE(Describe(), before);
  // ... and the saved state brings every group back.
  state->RestoreAttributes(saved);
  EXPECT_EQ(Describe(), before);
}

// While locked, only the polygon mode follows; pen, brush, line width, material and texture stay.
TEST_F(KvAttributeState, TheLockFreezesAllButThePolygonMode) {
  // While locked, the state's direct setters leave pen and material as they were.
  state->SetAttributeLock(true);
  const std::string before = Describe();
  state->SetPenColor(0x111111);
  auto material = MakeOwned<kv::TKVmaterial>();
  material->SetDiffuse(9);
  state->SetMaterial(material.get());
  EXPECT_EQ(Describe(), before);
  auto a = MakeOwned<TKVattributes>();
  a->SetMaterial(material.get());
  a->SetParentTexture(false);
  a->SetParentBrush(false);
  a->SetBrushFill(true);
  a->SetPenColor(0x222222);
  a->SetPolygonMode(kv::kPolygonModeFill);
  kv::TKvAttributeRecord r;
  a->Resolve(r);
  // From this fully owned record, the locked state takes only the polygon mode.
  state->RestoreAttributes(r);
  EXPECT_EQ(state->GetPolygonMode(), kv::kPolygonModeFill);
  // The direct polygon mode setter still works under the lock, so putting line mode back restores
  // the earlier description.
  state->SetPolygonMode(kv::kPolygonModeLine);
  EXPECT_EQ(Describe(), before);
  // After unlocking, direct setters change the state again.
  state->SetAttributeLock(false);
  state->SetPenColor(0x111111);
  EXPECT_EQ(state->GetPenColor(), 0x111111);
}

}  // namespace
