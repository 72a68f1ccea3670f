// TKVDevice: the framework's abstract drawing surface. It keeps the view (viewport, units per
// centimetre and the scale derived from them, zoom, projection base, point of view), the model and
// projection matrices with a matrix stack, the drawing attributes with their lock, the lights, the
// two scene roots (grounds), the render mode with the selection name stack, and runs the draw
// cycle. It renders nothing itself: a back end derives from it, calls the base version of each
// operation first and adds its own calls.
//
// A device has no window system of its own. The steps that need the window (invalidating it,
// updating it at once, reading its client rectangle) go through protected hooks; the base hooks
// record the requests in WindowRequests, a back end overrides them.
//
// Every device is listed below the "Devices" container of the framework (InitializeKVDevice).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/_KVComTypesAttributeState.h"
#include "framework/_KVComTypesLight.h"
#include "framework/_KVPlatformComponent.h"
#include "framework/_KVdeviceArena.h"
#include "framework/_KVdeviceDisplayList.h"
#include "framework/_KVdeviceWinControl.h"
#include "geometry/Matrix.h"
#include "geometry/PointLists.h"
#include "geometry/XY.h"

namespace kv {

class TKvGrob;
class TKVground;

// Render modes: the OpenGL ones and the two the device handles alone.
constexpr int32_t kRenderModeRender = 0x1C00;
constexpr int32_t kRenderModeFeedback = 0x1C01;
constexpr int32_t kRenderModeSelect = 0x1C02;
constexpr int32_t kRenderModeScreenRect = 1;  // measure the screen rectangle of an object
constexpr int32_t kRenderModeExtent = 2;      // measure the 3D extent of an object

// Tag of the selection name pair that carries a transform arena offset.
constexpr int32_t kTransformNameTag = 11000;
// Size of the selection hit buffer in bytes.
constexpr int32_t kSelectBufferSize = 32000;

// What the device asked of its window so far (the base window hooks record here).
struct TKvWindowRequests {
  int32_t Invalidations = 0;         // InvalidateWindow calls
  int32_t ErasingInvalidations = 0;  // of those, the ones that erase
  int32_t Updates = 0;               // UpdateWindow calls
  bool LastWhole = true;             // the last invalidation covered the whole window
  TKvRect LastRect;                  // its rectangle otherwise
};

class TKVDevice;
// Receives each polygon a device measures in the screen-rectangle mode, in window pixels.
using TPolygonOutEvent = std::function<void(TKVDevice *sender, const std::vector<TXYi> &polygon)>;

class TKVDevice : public TKvComponent, public TKvAttributeState {
  KV_DECLARE_CLASS(TKVDevice)
 public:
  // An unbound device named UniqueName("StdDevice") below the "Devices" container, with its two
  // grounds, its display list and the defaults of every field.
  explicit TKVDevice(TComponent *owner = nullptr);

  // Counts like every component; when the depth is 0 or less afterwards it becomes 0 and the
  // window is invalidated, so the device repaints once its outermost bracket closes.
  void Changing(bool changing) override;

  // --- selection names
  // Replaces the top of the hit list (any render mode); CheckErrors on an empty list.
  virtual void LoadSelectName(int32_t name);
  // Pushes name onto the hit list in select mode.
  virtual void PushSelectName(int32_t name);
  // Pops the hit list in select mode; CheckErrors on an empty list.
  virtual void PopSelectName();
  // Pushes two names (nothing while names are disabled).
  virtual void PushNamePair(int32_t first, int32_t second);
  // Pops two names (nothing while names are disabled).
  virtual void PopNamePair();
  // Starts a fresh name stack in the back end; nothing in the base.
  virtual void InitNames() {}
  // Hands the selection buffer to the back end; nothing in the base.
  virtual void PrepareSelectBuffer() {}

  // --- window binding
  // Runs after a window handle was bound: the viewport takes the window's client rectangle and
  // every stored attribute is applied again; errors show " Error on HandleCreated ".
  virtual void HandleCreated();
  // Runs before a window handle is unbound; nothing in the base.
  virtual void HandleDestroyed() {}
  // Binds the window (inside a change bracket, then HandleCreated) or unbinds it (nullptr).
  virtual void SetWindowHandle(TWindowHandle handle);
  // Binds through a control (its handle and brush colour) or unbinds (nullptr); errors dropped.
  virtual void SetWinControl(TWinControl *control);
  // Whether the device can draw: a window handle is bound and the device is not being destroyed.
  virtual bool Activate();

  // --- attributes beyond the attribute state
  // Locked setter; stores the font name (the glyph set belongs to the text renderer).
  virtual void SetFontName(const std::string &name);
  // Unlocked setters.
  virtual void SetDepthTest(bool on) { DepthTest = on; }
  virtual void SetLighting(bool on) { Lighting = on; }
  virtual void SetCullFace(bool on) { CullFace = on; }
  // Opens (true) or closes (false) one level of drawing in window pixels, y pointing down.
  virtual void Begin2D(bool open);
  // Stores the XOR overlay switch.
  virtual void SetOverlayMode(bool on) { OverlayMode = on; }

  // --- matrices and view
  virtual TXyzMatrix GetProjectionMatrix() const { return ProjectionMatrix; }
  virtual void SetProjectionMatrix(const TXyzMatrix &matrix) { ProjectionMatrix = matrix; }
  virtual TXyzMatrix GetModelMatrix() const { return ModelMatrix; }
  virtual void SetModelMatrix(const TXyzMatrix &matrix) { ModelMatrix = matrix; }
  // model := matrix * model: points go through matrix first, then the previous model matrix.
  virtual void MultModelMatrix(const TXyzMatrix &matrix);
  // Pushes a copy of the model matrix onto the matrix stack.
  virtual void PushModelMatrix();
  // Pops the model matrix; an empty stack shows "Matrixstack underflow " and loads the identity.
  virtual void PopModelMatrix();
  // Multiplies the model matrix by the ratio scale / previous scale per axis; stores scale.
  virtual void SetScale(const TXyz &scale);
  TXyz GetScale() const { return Scale; }
  // 0: parallel projection; 1: central projection from PointOfView. Both reset the projection base.
  virtual void SetPerspective(int32_t perspective);
  int32_t GetPerspective() const { return Perspective; }
  virtual TXyzBase GetProjectionBase() const { return ProjectionBase; }
  // Takes effect at the next BeginPaint; nothing is redrawn.
  virtual void SetProjectionBase(const TXyzBase &base) { ProjectionBase = base; }
  // Stores; on an active device also switches the projection (0 or 180 degrees: parallel).
  virtual void SetPointOfView(double degrees);
  virtual double GetPointOfView() const { return PointOfView; }
  // Stores u and, for a non-empty viewport, sets the scale so that one unit spans u pixels.
  virtual void SetUnitsPerCM(double unitsPerCM);
  double GetUnitsPerCM() const { return UnitsPerCM; }
  // UnitsPerCM / DefaultUnitsPerCM, or 1 when the default is 0.
  virtual double GetZoomFactor() const;
  // Sets UnitsPerCM to zoom * DefaultUnitsPerCM; nothing for 0.
  virtual void SetZoomFactor(double zoom);
  // Stores and invalidates.
  virtual void SetDefaultUnitsPerCM(double value);
  double GetDefaultUnitsPerCM() const { return DefaultUnitsPerCM; }
  virtual TKvRect GetViewport() const { return Viewport; }
  // Stores the rectangle and lets the scale follow it (SetUnitsPerCM(UnitsPerCM)).
  virtual void SetViewport(const TKvRect &viewport);
  // In 64 bits: every rectangle of int32 sides has them.
  virtual int64_t GetViewportWidth() const { return RectWidth(Viewport); }
  virtual int64_t GetViewportHeight() const { return RectHeight(Viewport); }
  virtual bool GetClockWise() const { return ClockWise; }
  virtual void SetClockWise(bool clockWise) { ClockWise = clockWise; }
  // Stores inside a change bracket, so the window is invalidated.
  virtual void SetBackgroundColor(TColor color) { StoreInBracket(BackgroundColor, color); }
  TColor GetBackgroundColor() const { return BackgroundColor; }
  virtual bool GetSelectEnabled() const { return SelectEnabled; }
  virtual void SetSelectEnabled(bool enabled) { SelectEnabled = enabled; }

  // --- render mode
  virtual int32_t GetRenderMode() const { return RenderMode; }
  // Stores; switching to select mode also clears the selection buffer, hit counters and hit list.
  virtual void SetRenderMode(int32_t mode);

  // --- lights
  virtual TLights &GetLights() { return Lights; }
  // Appends light (the device frees it); raises "Error on AddLight Alight =NIL" for nullptr.
  virtual void AddLight(Tlight *light);
  // Takes light out of the list without freeing it; nothing when absent.
  virtual void RemoveLight(Tlight *light);

  // --- draw cycle
  // Draws the scene unless the device is loading, reading, writing or updating, already painting
  // or inside an open change bracket. Errors of the cycle are dropped.
  virtual void Paint();
  // Sets the painting flag and installs the view's model matrix.
  virtual void BeginPaint();
  // Draws StdGround, then QuickGround in overlay mode without culling.
  virtual void PaintScene();
  // Clears the painting flag.
  virtual void EndPaint();
  // Asks for a repaint of the window (nothing while painting or without a window).
  virtual void Invalidate();

  // --- scene objects
  // Screen rectangle of obj, measured by drawing it alone in the screen-rectangle mode and
  // inflated by 2 pixels.
  virtual TKvRect ScreenBoundsOf(TKvGrob *obj);
  // Invalidates (with erase) the window area obj covers.
  virtual void InvalidateObject(TKvGrob *obj);
  // obj begins its outermost change: overlay objects erase their XOR image at once, others
  // invalidate the area they cover.
  virtual void ObjectChanging(TKvGrob *obj);
  // obj ended its outermost change: overlay objects draw again at once, objects below StdGround
  // invalidate their new area.
  virtual void ObjectChanged(TKvGrob *obj);
  // Polygons in the device-only modes and in select mode; a back end draws them in the others.
  virtual void DrawPolygons(const TlistOFxyzArray &polygons);

  // --- non-virtual state
  TKVground *GetStdGround() const { return StdGround; }
  TKVground *GetQuickGround() const { return QuickGround; }
  TDisplayList *GetDisplayList() const { return DisplayList; }
  bool GetPainting() const { return (StateBits & kPaintingBit) != 0; }
  void SetPainting(bool painting);
  TWindowHandle GetWindowHandle() const { return WindowHandle; }
  TWinControl *GetWinControl() const { return WinControl; }
  bool GetOverlayMode() const { return OverlayMode; }
  bool GetDepthTest() const { return DepthTest; }
  bool GetLighting() const { return Lighting; }
  bool GetCullFace() const { return CullFace; }
  const std::string &GetFontName() const { return FontName; }
  int32_t Get2DLevel() const { return Level2D; }
  int32_t GetMatrixStackDepth() const { return static_cast<int32_t>(MatrixStack.size()); }
  const std::vector<int32_t> &GetHitList() const { return HitList; }
  int32_t GetHitCount() const { return HitCount; }
  bool GetNamesDisabled() const { return NamesDisabled; }
  void SetNamesDisabled(bool disabled) { NamesDisabled = disabled; }
  bool GetHiddenLineMode() const { return HiddenLineMode; }
  void SetHiddenLineMode(bool on) { HiddenLineMode = on; }
  // Appends the model matrix to the transform arena and returns its byte offset.
  int32_t StoreTransform();
  TKvMemoryArena &GetTransformArena() { return TransformArena; }
  // The model matrix the view gives: inverse of the projection base's matrix, then the scale.
  TXyzMatrix ViewMatrix() const;
  // The pick point (window pixels) and pick size of selection.
  TXYi PickPoint{0, 0};
  int32_t PickSize = 10;
  // Objects that selection passes over.
  std::vector<const TKvGrob *> PickExclusions;
  // Inserts values at the top of the hit list (a hit record of a scene object).
  void InsertHit(const std::vector<int32_t> &record);
  // The 3D extent gathered in the extent mode; ExtentEmpty until a point was added.
  TXyz ExtentMin{0, 0, 0};
  TXyz ExtentMax{0, 0, 0};
  bool ExtentEmpty = true;
  // Fired for every polygon measured in the screen-rectangle mode.
  TPolygonOutEvent OnPolygonOut;
  // What the window hooks were asked so far.
  TKvWindowRequests WindowRequests;

 protected:
  // Leaves the tree, then frees QuickGround, the lights, StdGround and the display list.
  ~TKVDevice() override;
  // Unbinds a control that goes away.
  void Notification(TComponent *component, TOperation operation) override;
  // Replaces the display list (the old one is freed); a back end installs its own.
  void SetDisplayList(TDisplayList *displayList);

  // Window hooks. Invalidates rect (nullptr: the whole window), erasing the background or not.
  virtual void InvalidateWindow(const TKvRect *rect, bool erase);
  // Has the window repaint its invalid area at once.
  virtual void UpdateWindow();
  // The client rectangle of the bound window (the control's when there is one).
  virtual TKvRect GetWindowClientRect() const;
  // Client rectangle a window without control reports to the base hook.
  TKvRect WindowClientRect{0, 0, 180, 180};

  static constexpr uint8_t kPaintingBit = 1;

  TKvRect Viewport{0, 0, 180, 180};
  TXyzBase ProjectionBase{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int32_t RenderMode = kRenderModeRender;
  TXyzMatrix ModelMatrix = IdentityMatrix;
  double UnitsPerCM = 30.0;
  double PointOfView = 0.0;
  TLights Lights;
  uint8_t StateBits = 0;
  TDisplayList *DisplayList = nullptr;
  TWinControl *WinControl = nullptr;
  bool ClockWise = true;
  int32_t Perspective = 0;
  bool SelectEnabled = true;
  std::vector<uint8_t> SelectBuffer;
  TXyz Scale{1, 1, 1};
  TColor BackgroundColor = kColorBlack;
  double DefaultUnitsPerCM = 30.0;
  TKVground *QuickGround = nullptr;
  TKVground *StdGround = nullptr;
  TXyzMatrix ProjectionMatrix = IdentityMatrix;
  std::vector<int32_t> HitList;
  int32_t HitCount = 0;
  std::vector<TXyzMatrix> MatrixStack;
  int32_t Level2D = 0;
  bool CullBefore2D = true;
  TWindowHandle WindowHandle = nullptr;
  bool CullFace = true;
  bool Lighting = true;
  bool DepthTest = true;
  bool OverlayMode = false;
  std::string FontName;
  bool HiddenLineMode = false;
  bool NamesDisabled = false;
  TKvMemoryArena TransformArena;
  // Screen rectangle gathered in the screen-rectangle mode.
  TKvRect MeasuredRect;
  bool MeasuredEmpty = true;

 private:
  // Window pixel of a model point under the model and projection matrices.
  TXYi ToWindow(const TXyz &p) const;
  // Whether obj is ground or lies below it.
  static bool IsInTree(const TKvGrob *obj, const TKVground *ground);
};

}  // namespace kv
