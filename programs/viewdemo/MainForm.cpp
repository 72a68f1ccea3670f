// viewdemo's main window.
#include "MainForm.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/x.H>

#include "BufferOwner.h"
#include "Colors.h"
#include "ImportVislin.h"
#include "_KVUtils.h"

using vislin::client::AxisRotationMatrix;
using vislin::client::LoadContourFile;
using vislin::client::ODCreate;
using vislin::client::ODGetClockWise;
using vislin::client::ODGetData;
using vislin::client::ODGetHiddenLineRemoval;
using vislin::client::ODSetClockWise;
using vislin::client::ODSetData;
using vislin::client::ODSetHiddenLineRemoval;
using vislin::client::ResetViewBase;
using vislin::client::SDCreate;
using vislin::client::SDGetClockWise;
using vislin::client::SDGetData;
using vislin::client::SDGetShowHiddenLines;
using vislin::client::SDSetClockWise;
using vislin::client::SDSetData;
using vislin::client::SDSetShowHiddenLines;
using vislin::client::TransformBase;
using vislin::client::ViewBase;
using vislin::client::ViewDistance;
using vislin::client::ViewProjection;

namespace {

// Height of the menu bar; the drawing area and the math canvas's origin start below it.
constexpr int kMenuHeight = 25;
constexpr double kPi = 3.14159265358979323846;
// The caption names the active buffer; switchdevicekind1Click swaps between the two captions.
constexpr const char *kOpenGLCaption = "Ombra - [viewdemo] - OpenGL hiddenbuffer active";
constexpr const char *kMathCaption = "Ombra - [viewdemo] - standard hiddenbuffer active";

// ViewBase turned by angle about a world axis (0 z, 1 x, 2 y).
void TurnView(int axis, double angle) {
  // ViewBase is replaced by the turned base, so successive drag steps add up.
  ViewBase = TransformBase(AxisRotationMatrix(axis, angle), ViewBase);
}

// The negation of a word boolean as the programs write it: -1 for false, else 0.
TWordBool Negated(TWordBool value) {
  // Any nonzero value counts as true: 0 gives -1, while -1 and 1 both give 0.
  return value == 0 ? -1 : 0;
}

}  // namespace

TForm1::TForm1() : TForm(826, 560, kOpenGLCaption) {
  color(ColorToFl(13145650));
  MainMenu1 = new Fl_Menu_Bar(0, 0, w(), kMenuHeight);
  MainMenu1->textsize(12);  // all eight commands fit across the window
  SetMenuBar(MainMenu1);
  struct TItem {
    const char *path;
    int flags;
    void (TForm1::*handler)();
  };
  // The fast item starts checked, which matches fast_ starting true.
  const TItem items[] = {
      {"&Load", 0, &TForm1::Load1Click},
      {"Toggle &Clockwise", 0, &TForm1::ToggleClockwise1Click},
      {"Toggle Show&HiddenLines", 0, &TForm1::ToggleShowHiddenLines1Click},
      {"Stop", 0, &TForm1::Stop1Click},
      {"switch device kind", 0, &TForm1::switchdevicekind1Click},
      {"ReCalculate", 0, &TForm1::ReCalculate1Click},
      {"Speed/fast (while mousemove)", FL_MENU_TOGGLE | FL_MENU_VALUE, &TForm1::fast1Click},
      {"OpenGL PenColor", 0, &TForm1::OpenGLPenColor1Click},
  };
  for (const TItem &item : items) {
    auto handler = item.handler;
    // Each item runs its handler through RunAction, with a lambda that holds the member pointer
    // copied from the table.
    MainMenu1->add(item.path, 0, &TForm::RunAction, Connect(nullptr, [this, handler] { (this->*handler)(); }),
                   item.flags);
  }
  // Looked up once every item is in: adding moves the menu's items.
  Load1 = MainMenu1->find_item("&Load");
  ToggleClockwise1 = MainMenu1->find_item("Toggle &Clockwise");
  ToggleShowHiddenLines1 = MainMenu1->find_item("Toggle Show&HiddenLines");
  Stop1 = MainMenu1->find_item("Stop");
  switchdevicekind1 = MainMenu1->find_item("switch device kind");
  ReCalculate1 = MainMenu1->find_item("ReCalculate");
  // "Speed" is the submenu that the "Speed/fast (while mousemove)" path creates; it has no handler
  // of its own.
  Speed1 = MainMenu1->find_item("Speed");
  fast1 = MainMenu1->find_item("Speed/fast (while mousemove)");
  OpenGLPenColor1 = MainMenu1->find_item("OpenGL PenColor");

  // The drawing area: what stretches when the window is resized.
  auto *area = new Fl_Box(0, kMenuHeight, w(), h() - kMenuHeight - TStatusBar::kHeight);
  StatusBar1 =
      new TStatusBar(w(), h(), "Ombra hidden-line library (vislin) - viewdemo: contour files (*.arr)");
  // Only the area stretches, so the menu bar and status bar keep their heights.
  resizable(area);
  end();

  OpenDialog1.Title = "xyzarray";
  OpenDialog1.Filter = "xyzarray |*.arr";
  OpenDialog1.DefaultExt = "arr";
}

TForm1::~TForm1() {
  FormDestroy();
}

TForm1 *TForm1::FormOf(int32_t handle) {
  return WindowOfBuffer<TForm1>(handle);
}

// The math buffer calls this with its own handle; FormOf turns that handle back into the window
// through the UserData1 set in FormCreate.
void TForm1::MoveToProc(int32_t handle, const TXY *p) {
  TForm1 *form = FormOf(handle);
  if (form == nullptr) return;
  form->Canvas.MoveTo(*p);
}

void TForm1::LineToProc(int32_t handle, uint8_t down, const TXY *p) {
  TForm1 *form = FormOf(handle);
  if (form == nullptr) return;
  // Visible edges thick and black, hidden ones thin and light blue.
  TPen &pen = form->Canvas.Pen;
  pen.Style = TPenStyle::psSolid;
  // A nonzero down marks a visible piece of edge.
  pen.Color = down != 0 ? FL_BLACK : ColorToFl(RGBColor(94, 175, 215));
  pen.Width = down != 0 ? 2 : 1;
  form->Canvas.LineTo(*p);
}

// The buffer stops when *stop is -1. The flag is cleared after every query, so one Stop ends one
// computation, not the ones after it.
void TForm1::BreakProc(int32_t handle, TWordBool *stop) {
  TForm1 *form = FormOf(handle);
  if (form == nullptr) return;
  // Menu commands and mouse moves are served during a long computation.
  Fl::check();
  *stop = form->StopRequested ? -1 : 0;
  form->StopRequested = false;
}

void TForm1::BusyProc(int32_t handle) {
  if (TForm1 *form = FormOf(handle)) form->cursor(FL_CURSOR_WAIT);
}

void TForm1::IdleProc(int32_t handle) {
  if (TForm1 *form = FormOf(handle)) form->cursor(FL_CURSOR_DEFAULT);
}

void TForm1::FormCreate() {
  UseOpenGL = true;
  // The math buffer is given the projection and distance routines, plus the two stroke callbacks
  // that draw on Canvas.
  mathHandle_ = SDCreate(&ViewProjection, &ViewDistance, &LineToProc, &MoveToProc);
  TKVSDData rec{};
  // The record is read, changed and written back, so fields not set here keep the buffer's values.
  SDGetData(mathHandle_, rec);
  rec.CheckBreak = &BreakProc;
  rec.StartCompute = &BusyProc;
  rec.EndCompute = &IdleProc;
  rec.UserData1 = reinterpret_cast<intptr_t>(this);  // how the callbacks find this window
  SDSetData(mathHandle_, rec);
  // The library talks to the X server on a connection of its own: the window must exist there.
  XSync(fl_display, False);
  // ODCreate may return 0, in which case the settings below are left alone.
  oglHandle_ = ODCreate(fl_xid(this));
  if (oglHandle_ != 0) {
    TOglSettings settings{};
    ODGetData(oglHandle_, settings);
    // Both buffers use kScale, so a scene has the same size in either.
    settings.UnitsPerCM = static_cast<float>(kScale);
    ODSetData(oglHandle_, settings);
  }
}

void TForm1::FormShow() {
  // With no file given on the command line, the open dialog is shown instead.
  if (StartFile.empty())
    Load1Click();
  else
    LoadFile(StartFile);
}

void TForm1::FormPaint() {
  if (UseOpenGL) {
    // The OpenGL buffer renders the whole frame itself, so no canvas setup is needed.
    KVODDraw(oglHandle_, 0);
    return;
  }
  // The plane starts below the menu bar and is sized to the client area each paint, so resizing
  // takes effect on the next paint.
  Canvas.SetOrigin(0, ClientTop());
  Canvas.SetPlane(kScale, ClientWidth(), ClientHeight());
  // The pen is reset; LineToProc sets style, colour and width for each stroke anyway.
  Canvas.Pen = TPen{};
  KVSDDraw(mathHandle_, 0);
}

void TForm1::FormResize() {
  if (UseOpenGL) {
    // Only the OpenGL buffer keeps a viewport, which must follow the client size.
    const TKvViewRect rect{0, 0, ClientWidth(), ClientHeight()};
    KVODSetViewPort(oglHandle_, &rect);
  }
  Invalidate();
}

void TForm1::FormMouseDown(int /*button*/, int x, int y) {
  lastX_ = x;
  lastY_ = y;
}

void TForm1::FormMouseMove(bool leftDown, int x, int y) {
  if (!leftDown) return;
  const int dx = x - lastX_;
  const int dy = y - lastY_;
  lastX_ = x;
  lastY_ = y;
  // Dragging across half the window turns the view by half a turn.
  TurnView(1, dx / (decorated_w() / 2.0) * kPi);
  TurnView(2, dy / (decorated_h() / 2.0) * kPi);
  if (UseOpenGL) {
    if (oglHandle_ != 0) {
      // The OpenGL buffer is handed the new base before it is marked changed.
      KVODProjectionBaseChanged(oglHandle_, &ViewBase);
      KVODChanged(oglHandle_);
    }
  } else {
    if (mathHandle_ != 0) KVSDChanged(mathHandle_);
    // The next recomputation during the drag stops at its first break query.
    if (fast_) Stop1Click();
  }
  Invalidate();
}

void TForm1::FormMouseUp(int /*button*/, int /*x*/, int /*y*/) {
  // Any stop left over from the drag is cleared, so the computation after release runs to its end.
  StopRequested = false;
  ReCalculate1Click();
}

void TForm1::FormDestroy() {
  // Both buffers are cleared before either is freed; the handles are zeroed afterwards.
  KVODClear(oglHandle_, 0);
  KVSDClear(mathHandle_);
  KVODFree(oglHandle_);
  KVSDFree(mathHandle_);
  oglHandle_ = 0;
  mathHandle_ = 0;
}

void TForm1::LoadFile(const std::string &fileName) {
  ResetViewBase();
  // Only the active buffer gets the file; the other one keeps whatever it held before.
  LoadContourFile(UseOpenGL ? oglHandle_ : mathHandle_, fileName, UseOpenGL);
  Invalidate();
}

void TForm1::Load1Click() {
  if (OpenDialog1.Execute()) LoadFile(OpenDialog1.FileName);
}

void TForm1::ToggleClockwise1Click() {
  // Both buffers are flipped, so their face orientation stays the same whichever one is active.
  ODSetClockWise(oglHandle_, Negated(ODGetClockWise(oglHandle_)));
  KVODChanged(oglHandle_);
  SDSetClockWise(mathHandle_, Negated(SDGetClockWise(mathHandle_)));
  KVSDChanged(mathHandle_);
  Invalidate();
}

void TForm1::ToggleShowHiddenLines1Click() {
  if (UseOpenGL) {
    // Only the active buffer's flag is toggled, so the two can differ after a switch.
    ODSetHiddenLineRemoval(oglHandle_, Negated(ODGetHiddenLineRemoval(oglHandle_)));
    KVODChanged(oglHandle_);
  } else {
    SDSetShowHiddenLines(mathHandle_, Negated(SDGetShowHiddenLines(mathHandle_)));
    KVSDChanged(mathHandle_);
  }
  Invalidate();
}

void TForm1::Stop1Click() {
  StopRequested = true;
}

void TForm1::switchdevicekind1Click() {
  UseOpenGL = !UseOpenGL;
  label(UseOpenGL ? kOpenGLCaption : kMathCaption);
  // Mouse moves update only the active buffer, so the OpenGL buffer is given the current ViewBase
  // when it becomes active.
  if (UseOpenGL) KVODProjectionBaseChanged(oglHandle_, &ViewBase);
  if (UseOpenGL)
    KVODChanged(oglHandle_);
  else
    KVSDChanged(mathHandle_);
  Invalidate();
}

void TForm1::ReCalculate1Click() {
  if (UseOpenGL)
    KVODChanged(oglHandle_);
  else
    KVSDChanged(mathHandle_);
  Invalidate();
}

// FLTK toggles the check mark of "fast (while mousemove)" as the item is picked; the handler takes
// the new state over.
void TForm1::fast1Click() {
  // FLTK has already toggled the mark by the time this runs, so value() is the new state.
  fast_ = fast1->value() != 0;
}

void TForm1::OpenGLPenColor1Click() {
  if (!ColorDialog1.Execute()) return;
  // The settings change is bracketed by -1 before and 0 after.
  KVODSetChanging(oglHandle_, -1);
  TOglSettings settings{};
  ODGetData(oglHandle_, settings);
  settings.PenColor = ColorDialog1.Color;
  ODSetData(oglHandle_, settings);
  KVODSetChanging(oglHandle_, 0);
}
