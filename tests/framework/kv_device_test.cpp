// The device base: naming and defaults, scale and viewport rules, the draw cycle and its guards,
// the change bracket, window binding, matrices, the attribute lock, lights and the transform arena.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "device_fixture.h"
#include "support/KvError.h"

namespace kvtest {
namespace {

using kv::TKvRect;

// The fixture's device already holds the name StdDevice, so a second device gets the suffix 0.
// Each ground's name is its device's name with _StdGround or _QuickGround appended.
TEST_F(DeviceTest, DevicesAreNamedUniquelyBelowTheDevicesContainerOfKVSystem) {
  EXPECT_EQ(Device->GetPath(), "\\KVSystem\\Devices\\StdDevice");
  // Constructed while the fixture's device exists, so its name must differ from StdDevice; a fresh
  // device keeps the defaults checked below.
  TOwned<TTestDevice> second(new TTestDevice());
  EXPECT_EQ(second->GetPathName(), "StdDevice0");
  EXPECT_EQ(Device->GetStdGround()->GetPathName(), "StdDevice_StdGround");
  EXPECT_EQ(second->GetQuickGround()->GetPathName(), "StdDevice0_QuickGround");
  // A ground has no parent entity, yet it still reaches its device directly.
  EXPECT_EQ(Device->GetStdGround()->GetParent(), nullptr);
  EXPECT_EQ(Device->GetStdGround()->GetDevice(), Device);
  EXPECT_EQ(Device->GetFontName(), "Arial");
  EXPECT_EQ(second->GetRenderMode(), kv::kRenderModeRender);
  EXPECT_EQ(second->GetViewport(), (TKvRect{0, 0, 180, 180}));
  EXPECT_TRUE(second->GetClockWise());
  // Activation needs a window handle; the window-binding test below shows Activate turning true
  // once one is set.
  EXPECT_FALSE(second->Activate());
}

// The scale is 2 * units / width for x and 2 * units / height for y, and z copies x. For example,
// 200 x 100 with 30 units gives 60/200 = 0.3 and 60/100 = 0.6.
TEST_F(DeviceTest, UnitsPerCMScaleFollowsTheViewport) {
  struct Case {
    TKvRect viewport;
    double units;
    kv::TXyz scale;
  };
  const Case cases[] = {
      {{0, 0, 200, 100}, 30, {0.3, 0.6, 0.3}},
      {{10, 20, 110, 70}, 10, {0.2, 0.4, 0.2}},
      {{200, 100, 0, 0}, 50, {0.5, 1.0, 0.5}},  // reversed corners count by their distance
  };
  for (const Case &c : cases) {
    // A fresh device for each case keeps the scale ratio applied to the model matrix from
    // compounding across cases.
    TOwned<TTestDevice> d(new TTestDevice());
    d->SetViewport(c.viewport);
    d->SetUnitsPerCM(c.units);
    EXPECT_NEAR(d->GetScale().x, c.scale.x, 1e-12);
    EXPECT_NEAR(d->GetScale().y, c.scale.y, 1e-12);
    EXPECT_NEAR(d->GetScale().z, c.scale.z, 1e-12);
    // The model matrix took the ratio of new to old scale.
    EXPECT_NEAR(d->GetModelMatrix()(0, 0), c.scale.x, 1e-12);
    EXPECT_NEAR(d->GetModelMatrix()(1, 1), c.scale.y, 1e-12);
  }
}

// A viewport with zero width (5..5) or zero height (7..7) gives no scale, so the old scale stays
// while the units are still stored.
TEST_F(DeviceTest, EmptyViewportKeepsTheScaleButStoresTheUnits) {
  const kv::TXyz before = Device->GetScale();
  for (const TKvRect &empty : {TKvRect{5, 0, 5, 100}, TKvRect{0, 7, 200, 7}}) {
    Device->SetViewport(empty);
    Device->SetUnitsPerCM(77);
    EXPECT_EQ(Device->GetUnitsPerCM(), 77);
    EXPECT_EQ(Device->GetScale().x, before.x);
    EXPECT_EQ(Device->GetScale().y, before.y);
  }
}

// The zoom factor is units per cm divided by the default units; a new device's default is 30, so
// 60 gives 2.0, and a zoom of 0.5 sets 0.5 * 30 = 15.
TEST_F(DeviceTest, ZoomFactorRules) {
  Device->SetUnitsPerCM(60);
  EXPECT_DOUBLE_EQ(Device->GetZoomFactor(), 2.0);
  Device->SetZoomFactor(0);  // changes nothing
  EXPECT_DOUBLE_EQ(Device->GetUnitsPerCM(), 60);
  Device->SetZoomFactor(0.5);
  EXPECT_DOUBLE_EQ(Device->GetUnitsPerCM(), 15);
  // With a zero default there is nothing to divide by, and the zoom reads as 1.0.
  Device->SetDefaultUnitsPerCM(0);
  EXPECT_DOUBLE_EQ(Device->GetZoomFactor(), 1.0);
}

// Setting the handle takes the client rectangle as the viewport and rescales: 2 * 30 / 300 = 0.2.
// The update count is back at zero, so the binding's change bracket has closed.
TEST_F(DeviceTest, BindingAWindowTakesItsClientRectangleAndInvalidatesOnce) {
  TOwned<TTestDevice> d(new TTestDevice());
  d->SetClientRect(TKvRect{0, 0, 300, 150});
  int window = 0;
  d->SetWindowHandle(&window);
  EXPECT_TRUE(d->Activate());
  EXPECT_EQ(d->GetViewport(), (TKvRect{0, 0, 300, 150}));
  EXPECT_NEAR(d->GetScale().x, 2 * 30.0 / 300, 1e-12);
  EXPECT_EQ(d->GetUpdateCount(), 0);
  EXPECT_GE(d->WindowRequests.Invalidations, 1);
  // Clearing the handle makes the device inactive again.
  d->SetWindowHandle(nullptr);
  EXPECT_FALSE(d->Activate());
}

// The control hands over its handle, client rectangle and brush colour. Freeing the control clears
// both the control link and the handle on the device.
TEST_F(DeviceTest, WinControlBindsHandleAndBackgroundAndIsDroppedWhenTheControlGoes) {
  TOwned<TTestDevice> d(new TTestDevice());
  int window = 0;
  auto *control = new kv::TWinControl(nullptr);
  control->Handle = &window;
  control->ClientRect = TKvRect{0, 0, 400, 200};
  control->BrushColor = kv::kColorRed;
  d->SetWinControl(control);
  EXPECT_EQ(d->GetWindowHandle(), &window);
  EXPECT_EQ(d->GetViewport(), control->ClientRect);
  EXPECT_EQ(d->GetBackgroundColor(), kv::kColorRed);
  control->Free();
  EXPECT_EQ(d->GetWinControl(), nullptr);
  EXPECT_EQ(d->GetWindowHandle(), nullptr);
}

// Changing(true) and Changing(false) nest like brackets, and only the outermost close invalidates,
// with erasing. A close with no open bracket leaves the counter at zero rather than below it, so
// later changes still count as outermost.
TEST_F(DeviceTest, OutermostCloseInvalidatesAndAStrayCloseResetsTheCounter) {
  Device->Changing(true);
  Device->Changing(true);
  Device->Changing(false);
  EXPECT_EQ(Device->WindowRequests.Invalidations, 0);
  Device->Changing(false);
  EXPECT_EQ(Device->WindowRequests.Invalidations, 1);
  EXPECT_EQ(Device->WindowRequests.ErasingInvalidations, 1);
  Device->Changing(false);
  EXPECT_EQ(Device->GetUpdateCount(), 0);
  // Because the counter is at zero, this colour change's own bracket is outermost and invalidates
  // again.
  Device->SetBackgroundColor(kv::kColorBlue);
  EXPECT_EQ(Device->WindowRequests.Invalidations, 3);
}

// In select mode, Invalidate records a plain (non-erasing) invalidation and asks for an update at
// once. While painting, Invalidate adds nothing, so the count stays at 1.
TEST_F(DeviceTest, InvalidateInSelectModeUpdatesAtOnceAndNothingWhilePainting) {
  Device->SetRenderMode(kv::kRenderModeSelect);
  Device->Invalidate();
  EXPECT_EQ(Device->WindowRequests.ErasingInvalidations, 0);
  EXPECT_EQ(Device->WindowRequests.Updates, 1);
  Device->SetPainting(true);
  Device->Invalidate();
  EXPECT_EQ(Device->WindowRequests.Invalidations, 1);
  Device->SetPainting(false);
}

// Paint draws only when no change bracket is open, no loading or updating is under way and no
// paint is running. Each case installs its guard, paints, removes the guard and counts the draws.
TEST_F(DeviceTest, PaintGuards) {
  struct Case {
    const char *name;
    std::function<void(TTestDevice *)> before, after;
    int paints;
  };
  const Case cases[] = {
      {"plain", [](TTestDevice *) {}, [](TTestDevice *) {}, 1},
      {"open bracket", [](TTestDevice *d) { d->Changing(true); }, [](TTestDevice *d) { d->Changing(false); },
       0},
      {"loading", [](TTestDevice *d) { d->BeginLoading(); }, [](TTestDevice *d) { d->EndLoading(); }, 0},
      {"updating", [](TTestDevice *d) { d->Updating(); }, [](TTestDevice *d) { d->Updated(); }, 0},
      {"painting", [](TTestDevice *d) { d->SetPainting(true); },
       [](TTestDevice *d) { d->SetPainting(false); }, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The counter is reset per case so each row's expected count stands alone.
    Device->Paints = 0;
    c.before(Device);
    Device->Paint();
    c.after(Device);
    EXPECT_EQ(Device->Paints, c.paints);
  }
}

// The body calls Paint while the device is already painting; that inner call is ignored, so the
// scene is drawn once and the painting flag is cleared afterwards.
TEST_F(DeviceTest, NestedPaintIsNotEnteredAndSceneIsDrawnOnce) {
  TLogGrob *g = Attach(Device->GetStdGround(), "g");
  g->Body = [this](TLogGrob *) { Device->Paint(); };
  Device->Paint();
  EXPECT_EQ(Device->Paints, 1);
  EXPECT_EQ(PaintLog, (std::vector<std::string>{"g"}));
  EXPECT_FALSE(Device->GetPainting());
}

// An exception from the begin-paint hook is swallowed without a message. The painting flag is
// still reset, so the next Paint draws normally.
TEST_F(DeviceTest, ErrorDuringPaintIsDroppedAndTheNextPaintWorks) {
  Device->OnBeginPaint = [] { throw kv::EKvError("broken"); };
  Device->Paint();
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_FALSE(Device->GetPainting());
  Device->OnBeginPaint = nullptr;
  Attach(Device->GetStdGround(), "g");
  Device->Paint();
  EXPECT_EQ(PaintLog.size(), 1u);
}

// A viewport of 200 x 200 with 100 units gives 2 * 100 / 200 = 1, so only the projection base
// moves points. Setting the base neither invalidates nor changes anything until Paint builds the
// view from it.
TEST_F(DeviceTest, ProjectionBaseTakesEffectAtTheNextPaintOnly) {
  Device->SetViewport(TKvRect{0, 0, 200, 200});
  Device->SetUnitsPerCM(100);  // scale 1
  const int before = Device->WindowRequests.Invalidations;
  const kv::TXyzBase moved{{5, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Device->SetProjectionBase(moved);
  EXPECT_EQ(Device->WindowRequests.Invalidations, before);
  TLogGrob *g = Attach(Device->GetStdGround(), "g");
  Device->Paint();
  // The point (5, 0, 0) is the view's origin.
  kv::TXyz p = kv::TransformPoint(g->SeenModel, kv::MakeXyz(5, 0, 0));
  EXPECT_NEAR(p.x, 0, 1e-9);
  // Setting the perspective resets the projection base to the origin and rebuilds the projection
  // matrix.
  Device->SetPerspective(0);
  EXPECT_EQ(Device->GetProjectionBase().Origin.x, 0);
  EXPECT_EQ(Device->GetProjectionMatrix()(2, 2), -1);
  Device->SetProjectionBase(moved);
  // A point of view of 45 switches perspective to 1 and a point of view of 180 switches it to 0;
  // each also resets the base.
  Device->SetPointOfView(45);
  EXPECT_EQ(Device->GetPerspective(), 1);
  EXPECT_EQ(Device->GetProjectionBase().Origin.x, 0);
  Device->SetPointOfView(180);
  EXPECT_EQ(Device->GetPerspective(), 0);
}

// PushModelMatrix saves the current matrix, and MultModelMatrix composes so that the given matrix
// applies before the current one.
TEST_F(DeviceTest, MatrixStackAndUnderflow) {
  const kv::TXyzMatrix t = kv::TranslationMatrix(kv::MakeXyz(1, 2, 3));
  Device->SetModelMatrix(kv::ScaleMatrix(kv::MakeXyz(2, 2, 2)));
  Device->PushModelMatrix();
  Device->MultModelMatrix(t);
  // The given matrix applies first: (0,0,0) -> (1,2,3) -> (2,4,6).
  kv::TXyz p = kv::TransformPoint(Device->GetModelMatrix(), kv::MakeXyz(0, 0, 0));
  EXPECT_NEAR(p.y, 4, 1e-12);
  Device->PopModelMatrix();
  EXPECT_EQ(Device->GetModelMatrix()(0, 0), 2);
  // The stack is already empty here, so this pop posts "Matrixstack underflow " and leaves the
  // identity as the model matrix.
  Device->PopModelMatrix();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Matrixstack underflow "}));
  EXPECT_TRUE(kv::MatrixEqual(Device->GetModelMatrix(), kv::IdentityMatrix));
}

// Begin2D counts its nesting. Only the outermost begin turns off culling and depth testing and
// installs a pixel matrix, and only the matching outermost end restores culling, lighting and the
// previous model matrix.
TEST_F(DeviceTest, Begin2DNestsAndRestoresCullingAndMatrix) {
  Device->SetCullFace(true);
  const kv::TXyzMatrix before = Device->GetModelMatrix();
  Device->Begin2D(true);
  Device->Begin2D(true);
  EXPECT_FALSE(Device->GetCullFace());
  EXPECT_FALSE(Device->GetDepthTest());
  // Window pixel (0, 0) is the top left corner of the viewport (200 x 100).
  kv::TXyz corner = kv::TransformPoint(Device->GetModelMatrix(), kv::MakeXyz(0, 0, 0));
  EXPECT_NEAR(corner.x, -1, 1e-12);
  EXPECT_NEAR(corner.y, 1, 1e-12);
  // After one end the level is 1, and the 2D state stays in force until the level returns to zero.
  Device->Begin2D(false);
  EXPECT_EQ(Device->Get2DLevel(), 1);
  Device->Begin2D(false);
  EXPECT_TRUE(Device->GetCullFace());
  EXPECT_TRUE(Device->GetLighting());
  EXPECT_TRUE(kv::MatrixEqual(Device->GetModelMatrix(), before));
}

// The lock blocks only some setters: pen colour, line width and font name keep their values, while
// polygon mode and depth test still change.
TEST_F(DeviceTest, AttributeLockFreezesLockedSettersOnly) {
  Device->SetAttributeLock(true);
  Device->SetPenColor(kv::kColorRed);
  Device->SetLineWidth(5);
  Device->SetFontName("Courier");
  Device->SetPolygonMode(kv::kPolygonModeLine);
  Device->SetDepthTest(false);
  EXPECT_EQ(Device->GetPenColor(), kv::kColorBlack);
  EXPECT_EQ(Device->GetLineWidth(), 1);
  EXPECT_EQ(Device->GetFontName(), "Arial");
  EXPECT_EQ(Device->GetPolygonMode(), kv::kPolygonModeLine);
  EXPECT_FALSE(Device->GetDepthTest());
}

// Adding a null light raises EKvError with the message checked below; the inner catch checks the
// text and rethrows so that EXPECT_THROW also sees the type.
TEST_F(DeviceTest, LightsAreAddedRemovedWithoutFreeAndFreedWithTheDevice) {
  EXPECT_THROW(
      {
        try {
          Device->AddLight(nullptr);
        } catch (const kv::EKvError &e) {
          EXPECT_STREQ(e.what(), "Error on AddLight Alight =NIL");
          throw;
        }
      },
      kv::EKvError);
  TFreeWatcher watcher;
  auto *kept = new kv::Tlight(nullptr);
  auto *owned = new kv::Tlight(nullptr);
  watcher.Watch(kept);
  watcher.Watch(owned);
  auto *d = new TTestDevice();
  d->AddLight(kept);
  d->AddLight(owned);
  // Removing a light unlists it without freeing it; removing it a second time is ignored.
  d->RemoveLight(kept);
  d->RemoveLight(kept);  // absent: nothing
  EXPECT_EQ(d->GetLights().Count(), 1);
  // Freeing the device frees the lights still listed and leaves the removed one alive, so the test
  // frees that one itself.
  d->Free();
  EXPECT_TRUE(watcher.IsGone(owned));
  EXPECT_FALSE(watcher.IsGone(kept));
  kept->Free();
}

// In select mode, a pair pushes two names and LoadSelectName replaces the top one: [7] becomes [7,
// 1, 2] and then [7, 1, 9].
TEST_F(DeviceTest, RenderModeSelectClearsTheHitList) {
  Device->SetRenderMode(kv::kRenderModeSelect);
  Device->PushSelectName(7);
  Device->PushNamePair(1, 2);
  Device->LoadSelectName(9);
  EXPECT_EQ(Device->GetHitList(), (std::vector<int32_t>{7, 1, 9}));
  // While names are disabled, popping the pair leaves the list at three entries.
  Device->SetNamesDisabled(true);
  Device->PopNamePair();
  EXPECT_EQ(Device->GetHitList().size(), 3u);
  Device->SetNamesDisabled(false);
  Device->SetRenderMode(kv::kRenderModeRender);
  // In render mode, pushed names are ignored; switching back to select mode empties the list.
  Device->PushSelectName(5);  // only in select mode
  EXPECT_EQ(Device->GetHitList().size(), 3u);
  Device->SetRenderMode(kv::kRenderModeSelect);
  EXPECT_TRUE(Device->GetHitList().empty());
}

// Each StoreTransform appends one model matrix and returns its offset, 128 bytes apart, so two
// calls use 256 bytes. Capacity grows only in whole growth steps.
TEST_F(DeviceTest, TransformArenaGrowsInStepsAndRefusesReadsBeyondItsContent) {
  kv::TKvMemoryArena &arena = Device->GetTransformArena();
  EXPECT_EQ(Device->StoreTransform(), 0);
  EXPECT_EQ(Device->StoreTransform(), 128);
  EXPECT_EQ(arena.GetUsed(), 256);
  EXPECT_EQ(arena.GetCapacity() % kv::TKvMemoryArena::kGrowthStep, 0);
  kv::TXyzMatrix back{};
  arena.Read(128, &back, sizeof(back));
  EXPECT_TRUE(kv::MatrixEqual(back, Device->GetModelMatrix()));
  try {
    // A read of 128 bytes from offset 200 would end at 328, past the 256 bytes in use, so it
    // raises EKvError.
    arena.Read(200, &back, sizeof(back));
    FAIL() << "read beyond the content";
  } catch (const kv::EKvError &e) {
    EXPECT_STREQ(e.what(), " out Of KVmemorysize ");
  }
}

// FinalizeKVDevice frees the Devices folder together with every device still inside it.
TEST_F(DeviceTest, FinalizingFreesTheContainerWithTheDevicesInIt) {
  TFreeWatcher watcher;
  auto *d = new TTestDevice();
  watcher.Watch(d);
  kv::TKvComponent *folder = kv::DevicesFolder();
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->GetPath(), "\\KVSystem\\Devices");
  // The fixture's device is detached first so that it survives finalizing; InitializeKVDevice must
  // then run again to rebuild the folder for later tests.
  Device->SetParent(nullptr);  // the fixture's device stays
  kv::FinalizeKVDevice();
  EXPECT_TRUE(watcher.IsGone(d));
  EXPECT_EQ(kv::DevicesFolder(), nullptr);
  kv::InitializeKVDevice();
}

}  // namespace
}  // namespace kvtest
