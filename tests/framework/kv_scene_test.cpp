// Scene objects: the walk order below the grounds, attribute application, frames and scale,
// change reporting to the device, selection and inheritance, and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_fixture.h"
#include "geometry/GrowArray.h"
#include "support/KvError.h"

namespace kvtest {
namespace {

using kv::TKvRect;

// Draws the unit square at the origin through the device.
void DrawUnitSquare(TLogGrob *g) {
  // One ring of four corners makes a single polygon; its measured area is what the screen
  // rectangle checks below rely on.
  kv::TlistOFxyzArray square;
  kv::TGrowArray &ring = square.AddArray();
  const kv::TXyz corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const kv::TXyz &c : corners) kv::GrowArrayAppend(ring, &c);
  g->GetDevice()->DrawPolygons(square);
}

// Paint walks the standard ground depth first, in child order, and then the quick ground. An
// invisible object is skipped along with its whole subtree. Overlay mode is on only for
// quick-ground objects, and afterwards culling, overlay mode and the matrix stack are back to
// their usual state.
TEST_F(DeviceTest, SceneWalkPaintsStdGroundThenQuickGroundInTreeOrder) {
  // With auto-compile off, every Paint runs the bodies, so the log shows each draw.
  Device->GetDisplayList()->SetAutoCompile(false);
  TLogGrob *a = Attach(Device->GetStdGround(), "a");
  Attach(a, "a1");
  TLogGrob *hidden = Attach(a, "hidden");
  Attach(hidden, "belowHidden");
  Attach(Device->GetStdGround(), "b");
  TLogGrob *overlay = Attach(Device->GetQuickGround(), "overlay");
  hidden->SetVisible(false);
  PaintLog.clear();
  Device->Paint();
  EXPECT_EQ(PaintLog, (std::vector<std::string>{"a", "a1", "b", "overlay"}));
  EXPECT_FALSE(a->SeenOverlay);
  EXPECT_TRUE(overlay->SeenOverlay);
  EXPECT_FALSE(Device->GetOverlayMode());
  EXPECT_TRUE(Device->GetCullFace());
  EXPECT_EQ(Device->GetMatrixStackDepth(), 0);
}

// Attaching under a ground makes the object visible and gives it the ground's device. It is then
// measured, which fills in its screen rectangle.
TEST_F(DeviceTest, AttachingBelowAGroundTakesItsVisibilityAndReportsTheEnd) {
  auto *g = new TLogGrob(PaintLog, "g");
  g->MeasureBody = DrawUnitSquare;
  g->SetVisible(false);
  EXPECT_EQ(g->GetDevice(), nullptr);
  g->SetParentEntity(Device->GetStdGround());
  EXPECT_TRUE(g->GetVisible());
  EXPECT_EQ(g->GetDevice(), Device);
  // Without a window control the device measures but asks nothing of the window.
  EXPECT_GE(g->Measures, 1);
  // 200 x 100 viewport, 30 pixels per unit: the square spans (100..130, 20..50), plus 2 pixels.
  EXPECT_EQ(g->ScreenRect, (TKvRect{98, 18, 132, 52}));
  g->Free();
}

// With a window control bound, a change invalidates the object's old rectangle and then its new
// one. Moving the origin by one unit moves it 30 pixels: 98..132 becomes 128..162.
TEST_F(DeviceTest, ChangesOfObjectsBelowStdGroundInvalidateTheirArea) {
  int window = 0;
  auto *control = new kv::TWinControl(nullptr);
  control->Handle = &window;
  control->ClientRect = TKvRect{0, 0, 200, 100};
  Device->SetWinControl(control);
  TLogGrob *g = Attach(Device->GetStdGround(), "g");
  g->MeasureBody = DrawUnitSquare;
  // The requests are reset so that only the SetBase change is counted.
  Device->WindowRequests = kv::TKvWindowRequests{};
  g->SetBase(kv::TXyzBase{{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  // Once before the change (old area), once after (new area).
  EXPECT_EQ(Device->WindowRequests.Invalidations, 2);
  EXPECT_FALSE(Device->WindowRequests.LastWhole);
  EXPECT_EQ(Device->WindowRequests.LastRect, (TKvRect{128, 18, 162, 52}));
  EXPECT_EQ(g->ScreenRect, Device->WindowRequests.LastRect);
  // The control is unbound before it is freed.
  Device->SetWinControl(nullptr);
  control->Free();
}

// A quick-ground object is redrawn immediately rather than invalidated: it is drawn once in
// overlay mode before the change and once after, and overlay mode is off again afterwards.
TEST_F(DeviceTest, OverlayObjectsRedrawAtOnceInXorMode) {
  Device->GetDisplayList()->SetAutoCompile(false);
  TLogGrob *g = Attach(Device->GetQuickGround(), "overlay");
  PaintLog.clear();
  g->SetScale(kv::MakeXyz(2, 2, 2));
  // Erased before the change and drawn after it, both in overlay mode.
  EXPECT_EQ(PaintLog, (std::vector<std::string>{"overlay", "overlay"}));
  EXPECT_TRUE(g->SeenOverlay);
  EXPECT_FALSE(Device->GetOverlayMode());
}

// Changes made inside a body during Paint are stored but do not reach the change listeners,
// trigger a re-measure or invalidate anything.
TEST_F(DeviceTest, ChangesMadeWhilePaintingAreNeitherBroadcastNorReported) {
  TLogGrob *parent = Attach(Device->GetStdGround(), "parent");
  TLogGrob *child = Attach(parent, "child");
  int parentEnds = 0;
  parent->OnEndChange = [&](kv::TKvGrob *) { ++parentEnds; };
  child->Body = [&](TLogGrob *self) {
    self->SetScale(kv::MakeXyz(3, 3, 3));
    parent->SetScale(kv::MakeXyz(1, 1, 1));
  };
  const int measures = child->Measures;
  Device->WindowRequests = kv::TKvWindowRequests{};
  Device->Paint();
  EXPECT_EQ(parentEnds, 0);
  EXPECT_EQ(child->Measures, measures);
  EXPECT_EQ(Device->WindowRequests.Invalidations, 0);
  EXPECT_EQ(child->GetScale().x, 3);
  child->Free();
  parent->Free();
}

// An object's attribute set applies over the enclosing state and is seen by its children too. A
// fresh set changes nothing; with ParentAttributes set, even a set that has its own pen is
// ignored. The device pen is restored after each object.
TEST_F(DeviceTest, AttributeSetsApplyOnTopOfTheEnclosingObject) {
  struct Case {
    const char *name;
    bool parentAttributes;
    bool ownPen;
    kv::TColor childSees;
  };
  const Case cases[] = {
      {"fresh set changes nothing", false, false, kv::kColorBlack},
      {"own pen applies", false, true, kv::kColorRed},
      {"ParentAttributes ignores the set", true, true, kv::kColorBlack},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new object and child per case keep one case's attributes out of the next; both are freed
    // at the end of the case.
    auto *g = new TLogGrob(PaintLog, "g");
    TLogGrob *child = Attach(g, "child");
    g->SetParentAttributes(c.parentAttributes);
    if (c.ownPen) g->GetAttributes()->SetPenColor(kv::kColorRed);
    g->SetParentEntity(Device->GetStdGround());
    Device->Paint();
    EXPECT_EQ(g->SeenPen, c.childSees);
    EXPECT_EQ(child->SeenPen, c.childSees);
    EXPECT_EQ(Device->GetPenColor(), kv::kColorBlack);  // restored after the object
    child->Free();
    g->Free();
  }
}

// Editing the attribute set, or the material inside it, is reported as a change of the object:
// each edit ends one change and clears the compiled flag.
TEST_F(DeviceTest, AChangeOfTheAttributeSetIsAChangeOfTheObject) {
  TLogGrob *g = Attach(Device->GetStdGround(), "g");
  int ends = 0;
  g->OnEndChange = [&](kv::TKvGrob *) { ++ends; };
  g->Compiled = true;
  g->GetAttributes()->SetPenColor(kv::kColorGreen);
  g->GetAttributes()->GetMaterial()->SetAmbient(kv::kColorBlue);
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(g->Compiled);
  g->Free();
}

// Whether to scale is decided from x alone, so a scale with x = 0 leaves the object unscaled even
// though y and z are 5.
TEST_F(DeviceTest, FramesNestAndOnlyTheXComponentOfScaleIsTested) {
  Device->SetViewport(TKvRect{0, 0, 200, 200});
  Device->SetUnitsPerCM(100);  // the view is the identity
  TLogGrob *outer = Attach(Device->GetStdGround(), "outer");
  // Outer's x axis points along +y and its y axis along -x, so a point (1, 0, 0) in outer lands at
  // 10 + 1 * (0, 1, 0) = (10, 1, 0).
  outer->SetBase(kv::TXyzBase{{10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});  // turned 90 degrees
  TLogGrob *inner = Attach(outer, "inner");
  inner->SetBase(kv::TXyzBase{{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  inner->SetScale(kv::MakeXyz(0, 5, 5));
  Device->Paint();
  // (0, 0, 0) of inner: moved by its frame to (1, 0, 0), turned and moved by outer to (10, 1, 0).
  const kv::TXyz p = kv::TransformPoint(inner->SeenModel, kv::MakeXyz(0, 0, 0));
  EXPECT_NEAR(p.x, 10, 1e-9);
  EXPECT_NEAR(p.y, 1, 1e-9);
  // No scaling: a unit step along x stays a unit step (turned onto y).
  const kv::TXyz q = kv::TransformPoint(inner->SeenModel, kv::MakeXyz(1, 0, 0));
  EXPECT_NEAR(q.y - p.y, 1, 1e-9);
  // The world matrix places inner at the same point (10, 1, 0); the view is the identity here.
  const kv::TXyz w = kv::TransformPoint(inner->GetWorldMatrix(), kv::MakeXyz(0, 0, 0));
  EXPECT_NEAR(w.x, 10, 1e-9);
  EXPECT_NEAR(w.y, 1, 1e-9);
}

// An exception from one body is shown as a message, and the walk still draws that object's
// children and its next sibling, with the matrix stack left balanced.
TEST_F(DeviceTest, ErrorsOfOneObjectAreShownAndTheWalkGoesOn) {
  TLogGrob *bad = Attach(Device->GetStdGround(), "bad");
  Attach(bad, "badChild");
  Attach(Device->GetStdGround(), "next");
  bad->Body = [](TLogGrob *) { throw kv::EKvError("cannot draw"); };
  PaintLog.clear();
  Device->Paint();
  EXPECT_EQ(PaintLog, (std::vector<std::string>{"bad", "badChild", "next"}));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"cannot draw"}));
  EXPECT_EQ(Device->GetMatrixStackDepth(), 0);
}

// With auto-compile on, the first Paint records the scene and the second replays it without
// running bodies, and the list id given beforehand is kept.
TEST_F(DeviceTest, DisplayListRecordsOnceAndReplaysUntilTheNextChange) {
  TLogGrob *g = Attach(Device->GetStdGround(), "g");
  Device->GetDisplayList()->SetListId(4);
  PaintLog.clear();
  Device->Paint();
  Device->Paint();
  EXPECT_EQ(PaintLog.size(), 1u);
  EXPECT_TRUE(g->Compiled);
  EXPECT_EQ(Device->GetDisplayList()->GetListId(), 4);
  // Setting the value the object already has opens no change bracket, so it stays compiled. The
  // scale change then clears the compiled state, and the next Paint records again.
  g->SetVisible(true);  // unchanged: no bracket, stays compiled
  g->SetScale(kv::MakeXyz(1, 1, 1));
  Device->Paint();
  EXPECT_EQ(PaintLog.size(), 2u);
  // Without auto-compile, every Paint runs the bodies.
  Device->GetDisplayList()->SetAutoCompile(false);
  Device->Paint();
  EXPECT_EQ(PaintLog.size(), 3u);
}

// In select mode, an object with catching disabled is skipped with all its children, and a no-hit
// object is skipped too. Each drawn object, the ground included, pushes four names ending in its
// identity, and all are popped by the end of Paint.
TEST_F(DeviceTest, SelectModeSkipsObjectsThatCatchNothingAndPushesNamesForOthers) {
  Device->GetDisplayList()->SetAutoCompile(false);
  TLogGrob *plain = Attach(Device->GetStdGround(), "plain");
  TLogGrob *noCatch = Attach(Device->GetStdGround(), "noCatch");
  Attach(noCatch, "noCatchChild");
  TLogGrob *noHit = Attach(Device->GetStdGround(), "noHit");
  noCatch->CatchEnabled = false;
  noHit->NoHit = true;
  std::vector<int32_t> namesSeen;
  plain->Body = [&](TLogGrob *) { namesSeen = Device->GetHitList(); };
  Device->SetRenderMode(kv::kRenderModeSelect);
  PaintLog.clear();
  Device->Paint();
  EXPECT_EQ(PaintLog, (std::vector<std::string>{"plain"}));
  // The ground's pair comes first: it is a graphic object too.
  const int32_t ground = Device->GetStdGround()->Identity;
  EXPECT_EQ(namesSeen, (std::vector<int32_t>{2000, 1952, 3000, ground, 2000, 1952, 3000, plain->Identity}));
  EXPECT_TRUE(Device->GetHitList().empty());
}

// The user names the model by its path in InheritClass. Drawing then comes from the model's
// OnDraw, called with the user as sender, and the user's own OnDraw is not called.
TEST_F(DeviceTest, InheritedDrawingComesFromTheInheritObjectOnly) {
  Device->GetDisplayList()->SetAutoCompile(false);
  auto *model = new kv::TKvGrob(nullptr);
  model->SetPathName("model");  // root-level, outside every scene
  auto *user = new kv::TKvGrob(nullptr);
  user->SetParentEntity(Device->GetStdGround());
  std::vector<kv::TKvGrob *> drawn;
  user->SetInheritClass("model");
  user->OnDraw = [&](kv::TKvGrob *sender) { drawn.push_back(sender); };
  Device->Paint();
  EXPECT_EQ(user->GetInheritGrob(), model);
  EXPECT_TRUE(drawn.empty());  // model has no OnDraw: nothing, not even the own OnDraw
  model->OnDraw = [&](kv::TKvGrob *sender) { drawn.push_back(sender); };
  Device->Paint();
  EXPECT_EQ(drawn, (std::vector<kv::TKvGrob *>{user}));
  // The user listens to the inherit object: its change is a change of the user.
  int userEnds = 0;
  user->OnEndChange = [&](kv::TKvGrob *) { ++userEnds; };
  // The user listens to the model, so this scale change ends one change on the user.
  model->SetScale(kv::MakeXyz(2, 2, 2));
  EXPECT_EQ(userEnds, 1);
  // Freeing the model clears both the user's link to it and the class name.
  model->Free();
  EXPECT_EQ(user->GetInheritGrobField(), nullptr);
  EXPECT_EQ(user->GetInheritClass(), "");
  user->Free();
}

// The path resolves to a component that is not a graphic object, so resolving the inherit object
// raises.
TEST_F(DeviceTest, InheritClassNamingAnotherKindOfComponentRaises) {
  auto *user = new kv::TKvGrob(nullptr);
  user->SetInheritClass("\\KVSystem");
  EXPECT_THROW(user->GetInheritGrob(), kv::EKvError);
  user->Free();
}

// Freeing a graphic object detaches its children to root level without freeing them and removes it
// from its ground.
TEST_F(DeviceTest, DestroyingAGraphicObjectLeavesItsChildrenAtRootLevel) {
  TFreeWatcher watcher;
  TLogGrob *g = Attach(Device->GetStdGround(), "g");
  TLogGrob *child = Attach(g, "child");
  watcher.Watch(child);
  g->Free();
  EXPECT_FALSE(watcher.IsGone(child));
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(Device->GetStdGround()->ChildCount(), 0);
  child->Free();
}

// Freeing a plain entity does free its children, and its attribute set too; exactly those two are
// seen going.
TEST_F(DeviceTest, DestroyingAPlainEntityFreesItsChildrenAndItsAttributeSet) {
  TFreeWatcher watcher;
  auto *entity = new kv::TKvEntity(nullptr);
  auto *child = new kv::TKvEntity(nullptr);
  child->SetParentEntity(entity);
  watcher.Watch(child);
  watcher.Watch(entity->GetAttributes());
  entity->Free();
  EXPECT_TRUE(watcher.IsGone(child));
  EXPECT_EQ(watcher.Gone.size(), 2u);  // the child and the entity's set
}

// SetAttributes frees the previous set and takes over the new one. The object then draws with the
// new pen and hears that set's edits as its own changes.
TEST_F(DeviceTest, SetAttributesTakesTheSetOverAndFreesTheOldOne) {
  TFreeWatcher watcher;
  TLogGrob *g = Attach(Device->GetStdGround(), "g");
  kv::TKVattributes *old = g->GetAttributes();
  watcher.Watch(old);
  auto *set = new kv::TKVattributes(nullptr);
  set->SetPenColor(kv::kColorGreen);
  g->SetAttributes(set);
  EXPECT_TRUE(watcher.IsGone(old));
  Device->Paint();
  EXPECT_EQ(g->SeenPen, kv::kColorGreen);
  int ends = 0;
  g->OnEndChange = [&](kv::TKvGrob *) { ++ends; };
  set->SetPenwidth(3);
  EXPECT_EQ(ends, 1);
  g->Free();
}

}  // namespace
}  // namespace kvtest
