/*
 * Binds a scene to a window and draws it. The device holds a standard ground and a quick ground,
 * painted in that order each frame with the quick one in overlay mode. It also keeps a display
 * list, lights, a model-matrix stack and view settings. Binding a control runs SetWinControl, then
 * SetWindowHandle, then HandleCreated, which re-applies every stored attribute to the new window.
 * Changes end in Invalidate, which records window requests by render mode. Paint runs BeginPaint,
 * PaintScene and EndPaint only when the device is not loading, updating, changing or already
 * painting. The view scale follows from UnitsPerCM and the viewport, and the zoom is UnitsPerCM
 * relative to DefaultUnitsPerCM.
 */
#include "framework/_KVdevice.h"

#include <cmath>
#include <exception>

#include "framework/_KVdeviceFramework.h"
#include "framework/_KVdeviceGround.h"
#include "support/KvError.h"
#include "support/Notice.h"

namespace kv {

KV_DEFINE_CLASS(TKVDevice, TKvComponent)

namespace {
constexpr double kViewTolerance = 1e-5;
// Eye distance, in view units, of the central projection.
constexpr double kCentralEyeDistance = 10.0;
constexpr double kPi = 3.14159265358979323846;
const TXyzBase kIdentityBase{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
}  // namespace

TKVDevice::TKVDevice(TComponent *owner)
    : TKvComponent(owner), SelectBuffer(static_cast<size_t>(kSelectBufferSize), 0) {
  // The grounds are created without an owner and are tied to the device only through their Device
  // field.
  try {
    DisplayList = new TDisplayList(this);
    QuickGround = new TKVground(nullptr);
    QuickGround->Device = this;
    QuickGround->GroundName = "QuickGround";
    StdGround = new TKVground(nullptr);
    StdGround->Device = this;
    StdGround->GroundName = "StdGround";
    SetPathName(UniqueName("StdDevice", DevicesFolder()));
    SetFontName("Arial");
    if (DevicesFolder() != nullptr) SetParent(DevicesFolder());
  } catch (...) {
    // Undoes a failed construction: the grounds lose their device and are freed, the display list
    // is deleted, and the error is rethrown.
    if (QuickGround != nullptr) QuickGround->Device = nullptr;
    if (StdGround != nullptr) StdGround->Device = nullptr;
    FreeAndNil(QuickGround);
    FreeAndNil(StdGround);
    delete DisplayList;
    DisplayList = nullptr;
    throw;
  }
}

TKVDevice::~TKVDevice() {
  // Each teardown step has its own try, so a failing step does not keep the later objects from
  // being freed.
  try {
    SetParent(nullptr);
  } catch (...) {
  }
  try {
    if (WinControl != nullptr) WinControl->RemoveFreeNotification(this);
    WinControl = nullptr;
    // The grounds go without a device, so their last changes reach nobody.
    if (QuickGround != nullptr) QuickGround->Device = nullptr;
    FreeAndNil(QuickGround);
  } catch (...) {
  }
  try {
    // Each light leaves the list before it is freed, so the list never holds a freed pointer.
    while (Lights.Count() > 0) {
      Tlight *light = Lights.Last();
      Lights.Delete(Lights.Count() - 1);
      light->Free();
    }
  } catch (...) {
  }
  try {
    if (StdGround != nullptr) StdGround->Device = nullptr;
    FreeAndNil(StdGround);
  } catch (...) {
  }
  delete DisplayList;
  DisplayList = nullptr;
}

void TKVDevice::Changing(bool changing) {
  TKvComponent::Changing(changing);
  // While UpdateCount is positive nothing is redrawn. A count at or below zero is pinned to 0, and
  // the window is invalidated.
  if (UpdateCount <= 0) {
    UpdateCount = 0;
    Invalidate();
  }
}

void TKVDevice::SetDisplayList(TDisplayList *displayList) {
  if (displayList == DisplayList) return;
  // The device owns its display list and deletes the old one. Passing the current list returns
  // early so that list is not deleted.
  delete DisplayList;
  DisplayList = displayList;
}

void TKVDevice::SetPainting(bool painting) {
  if (painting)
    StateBits |= kPaintingBit;
  else
    StateBits &= static_cast<uint8_t>(~kPaintingBit);
}

// --- window binding

void TKVDevice::InvalidateWindow(const TKvRect *rect, bool erase) {
  ++WindowRequests.Invalidations;
  if (erase) ++WindowRequests.ErasingInvalidations;
  // Only counts and remembers the requests in WindowRequests. A null rect means the whole window.
  WindowRequests.LastWhole = rect == nullptr;
  if (rect != nullptr) WindowRequests.LastRect = *rect;
}

void TKVDevice::UpdateWindow() {
  ++WindowRequests.Updates;
}

TKvRect TKVDevice::GetWindowClientRect() const {
  return WinControl != nullptr ? WinControl->ClientRect : WindowClientRect;
}

bool TKVDevice::Activate() {
  // True only with a window handle on a device that is not being destroyed.
  return WindowHandle != nullptr && !IsDestroying();
}

void TKVDevice::SetWindowHandle(TWindowHandle handle) {
  if (handle != nullptr) {
    // Binding is wrapped in Changing(true) and Changing(false), so the override's Invalidate can
    // run once the handle is set.
    Changing(true);
    WindowHandle = handle;
    HandleCreated();
    Changing(false);
    return;
  }
  // HandleDestroyed runs while WindowHandle still holds the old handle.
  HandleDestroyed();
  WindowHandle = nullptr;
}

void TKVDevice::HandleCreated() {
  try {
    // The viewport comes first; every setter after it pushes its stored value to the new window. A
    // std::exception only shows a message.
    SetViewport(GetWindowClientRect());
    SetPolygonMode(PolygonMode);
    SetLineWidth(LineWidth);
    SetBrushColor(BrushColor);
    SetBrushStyle(BrushStyle);
    SetPenColor(PenColor);
    SetPenStyle(PenStyle);
    SetPerspective(Perspective);
    SetBackgroundColor(BackgroundColor);
    SetCullFace(CullFace);
    SetLighting(Lighting);
    SetClockWise(ClockWise);
    SetRenderMode(RenderMode);
    SetDepthTest(DepthTest);
    InitNames();
    SetUnitsPerCM(UnitsPerCM);
  } catch (const std::exception &) {
    ShowMessage(" Error on HandleCreated ");
  }
}

void TKVDevice::SetWinControl(TWinControl *control) {
  TWinControl *old = WinControl;
  // The control is known while its window binds, so that its client rectangle is read.
  if (control != nullptr) WinControl = control;
  try {
    if (control != nullptr) {
      SetWindowHandle(control->Handle);
      QuickGround->SetVisible(true);
      SetBackgroundColor(control->BrushColor);
    } else {
      SetWindowHandle(nullptr);
      // The quick ground is hidden only when the old control is not itself being destroyed.
      if (old != nullptr && !old->IsDestroying()) QuickGround->SetVisible(false);
    }
  } catch (const std::exception &) {
  }
  // The free-notification link moves from the old control to the new one, so freeing the bound
  // control unbinds the device through Notification.
  if (old != nullptr && old != control) old->RemoveFreeNotification(this);
  WinControl = control;
  if (control != nullptr) control->FreeNotification(this);
}

void TKVDevice::Notification(TComponent *component, TOperation operation) {
  TKvComponent::Notification(component, operation);
  if (operation == kOpRemove && component != nullptr && component == WinControl) SetWinControl(nullptr);
}

// --- attributes

void TKVDevice::SetFontName(const std::string &name) {
  // While AttributeLock is set the font name is left unchanged.
  if (!AttributeLock) FontName = name;
}

void TKVDevice::Begin2D(bool open) {
  if (open) {
    // Only the outermost open sets up 2D drawing; nested opens only raise Level2D.
    if (++Level2D != 1) return;
    PushModelMatrix();
    const double width = static_cast<double>(GetViewportWidth());
    const double height = static_cast<double>(GetViewportHeight());
    // A zero-size viewport keeps the model matrix. For a width of 800 and height of 600, the shift
    // is (-400, -300, 0) and the scale is (1/400, -1/300, 1/400).
    if (width != 0 && height != 0)
      SetModelMatrix(MatrixMultiply(TranslationMatrix(MakeXyz(-width / 2, -height / 2, 0)),
                                    ScaleMatrix(MakeXyz(2 / width, -2 / height, 2 / width))));
    SetDepthTest(false);
    SetLighting(false);
    CullBefore2D = CullFace;
    SetCullFace(false);
    return;
  }
  // A close without a matching open is ignored; only the close that brings Level2D back to 0
  // restores culling and the matrix.
  if (Level2D <= 0) return;
  if (--Level2D != 0) return;
  SetCullFace(CullBefore2D);
  PopModelMatrix();
  // Depth test and lighting are switched on here, whatever they were before the open.
  SetDepthTest(true);
  SetLighting(true);
}

// --- matrices and view

void TKVDevice::MultModelMatrix(const TXyzMatrix &matrix) {
  SetModelMatrix(MatrixMultiply(matrix, GetModelMatrix()));
}

void TKVDevice::PushModelMatrix() {
  MatrixStack.push_back(GetModelMatrix());
}

void TKVDevice::PopModelMatrix() {
  if (MatrixStack.empty()) {
    // On underflow the model matrix becomes the identity after the message.
    ShowMessage("Matrixstack underflow ");
    SetModelMatrix(IdentityMatrix);
    return;
  }
  TXyzMatrix top = MatrixStack.back();
  MatrixStack.pop_back();
  SetModelMatrix(top);
}

void TKVDevice::SetScale(const TXyz &scale) {
  // An old factor of 0 has no ratio; that axis takes the new factor as it is.
  auto ratio = [](double now, double before) { return before != 0 ? now / before : now; };
  MultModelMatrix(
      ScaleMatrix(MakeXyz(ratio(scale.x, Scale.x), ratio(scale.y, Scale.y), ratio(scale.z, Scale.z))));
  Scale = scale;
}

void TKVDevice::SetPerspective(int32_t perspective) {
  Perspective = perspective;
  TXyzMatrix projection = IdentityMatrix;
  projection(2, 2) = -1;
  if (perspective == 1) {
    // Central projection: w = 1 - z k, with k growing with the opening angle.
    const double half = std::fabs(PointOfView) * kPi / 360.0;
    projection(2, 3) = -std::tan(std::fmin(half, 1.55)) / kCentralEyeDistance;
  }
  SetProjectionMatrix(projection);
  SetProjectionBase(kIdentityBase);
}

void TKVDevice::SetPointOfView(double degrees) {
  PointOfView = degrees;
  // The angle is always stored, but the projection changes only with an active window. Within 1e-5
  // of 0 or 180 degrees the projection is parallel.
  if (!Activate()) return;
  const bool parallel = std::fabs(degrees) < kViewTolerance || std::fabs(degrees - 180.0) < kViewTolerance;
  SetPerspective(parallel ? 0 : 1);
}

void TKVDevice::SetUnitsPerCM(double unitsPerCM) {
  UnitsPerCM = unitsPerCM;
  const TKvRect v = GetViewport();
  // A viewport with no width or height leaves the scale unchanged.
  if (v.Right == v.Left || v.Bottom == v.Top) return;
  // With a RectWidth of 800, a RectHeight of 600 and 40 units per cm, sx = 0.1 and sy is about
  // 0.133. Factors within 1e-5 of zero are not applied.
  const double sx = 2 * unitsPerCM / std::fabs(static_cast<double>(RectWidth(v)));
  const double sy = 2 * unitsPerCM / std::fabs(static_cast<double>(RectHeight(v)));
  if (std::fabs(sx) > kViewTolerance && std::fabs(sy) > kViewTolerance) SetScale(MakeXyz(sx, sy, sx));
}

double TKVDevice::GetZoomFactor() const {
  // UnitsPerCM 80 with a default of 40 gives a zoom of 2. A default of 0 gives 1.
  return DefaultUnitsPerCM == 0 ? 1.0 : UnitsPerCM / DefaultUnitsPerCM;
}

void TKVDevice::SetZoomFactor(double zoom) {
  // A zoom of 0 is ignored; a zoom of 2 with a default of 40 sets 80 units per cm.
  if (zoom != 0) SetUnitsPerCM(zoom * DefaultUnitsPerCM);
}

void TKVDevice::SetDefaultUnitsPerCM(double value) {
  DefaultUnitsPerCM = value;
  Invalidate();
}

void TKVDevice::SetViewport(const TKvRect &viewport) {
  Viewport = viewport;
  SetUnitsPerCM(UnitsPerCM);
}

TXyzMatrix TKVDevice::ViewMatrix() const {
  TXyzMatrix inverse = IdentityMatrix;
  MatrixInverse(BaseToMatrix(GetProjectionBase()), inverse);
  return MatrixMultiply(inverse, ScaleMatrix(Scale));
}

int32_t TKVDevice::StoreTransform() {
  const TXyzMatrix model = GetModelMatrix();
  // Appends the raw bytes of the current model matrix to TransformArena and returns what Append
  // returns.
  return TransformArena.Append(&model, static_cast<int32_t>(sizeof(model)));
}

// --- lights

void TKVDevice::AddLight(Tlight *light) {
  // A null light is rejected with an error before it can enter the list.
  if (light == nullptr) throw EKvError("Error on AddLight Alight =NIL");
  Lights.Add(light);
}

void TKVDevice::RemoveLight(Tlight *light) {
  Lights.Remove(light);
}

// --- draw cycle

void TKVDevice::Paint() {
  // No frame is drawn while the device is loading, reading, writing or updating.
  if (InState(kStateLoading) || InState(kStateReading) || InState(kStateWriting) || InState(kStateUpdating))
    return;
  // A paint that arrives while a frame is being drawn is ignored.
  if (GetPainting()) return;
  if (UpdateCount != 0 || LastChanging) return;
  try {
    BeginPaint();
    PaintScene();
    EndPaint();
  } catch (const std::exception &) {
    // A failed frame stays incomplete; the painting flag must not stay set, or no frame would
    // ever be drawn again.
    SetPainting(false);
  }
}

void TKVDevice::BeginPaint() {
  SetPainting(true);
  SetModelMatrix(ViewMatrix());
}

void TKVDevice::PaintScene() {
  // The standard ground is drawn first; the quick ground is drawn over it with culling off.
  StdGround->Repaint();
  SetOverlayMode(true);
  const bool cull = CullFace;
  SetCullFace(false);
  try {
    QuickGround->Repaint();
  } catch (...) {
    SetCullFace(cull);
    SetOverlayMode(false);
    throw;
  }
  SetCullFace(cull);
  SetOverlayMode(false);
}

void TKVDevice::EndPaint() {
  SetPainting(false);
}

void TKVDevice::Invalidate() {
  // No request is made while a frame is being drawn or without a window. Select mode invalidates
  // without erasing and updates at once, render mode invalidates with erasing, and any other mode
  // does nothing.
  if (GetPainting() || WindowHandle == nullptr) return;
  if (GetRenderMode() == kRenderModeSelect) {
    InvalidateWindow(nullptr, false);
    UpdateWindow();
  } else if (GetRenderMode() == kRenderModeRender) {
    InvalidateWindow(nullptr, true);
  }
}

}  // namespace kv
