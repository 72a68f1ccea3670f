// mathdemo's main window.
#include "MainForm.h"

#include <FL/Fl_Box.H>

#include <cmath>

#include "BufferOwner.h"
#include "Colors.h"
#include "ImportVislin.h"
#include "MathScene.h"
#include "MessageBox.h"
#include "_KVUtils.h"

using vislin::client::AxisRotationMatrix;
using vislin::client::EVislinError;
using vislin::client::SDAddContour;
using vislin::client::SDAddHole;
using vislin::client::SDCreate;
using vislin::client::SDGetClockWise;
using vislin::client::SDGetData;
using vislin::client::SDSetClockWise;
using vislin::client::SDSetData;
using vislin::client::TransformBase;
using vislin::client::ViewBase;
using vislin::client::ViewDistance;
using vislin::client::ViewProjection;

namespace {

// Height of the menu bar; once SetMenuBar is called, ClientTop returns it and Panel1 and the area
// start below it.
constexpr int kMenuHeight = 25;
constexpr double kPi = 3.14159265358979323846;

// ViewBase turned by angle about a world axis (0 z, 1 x, 2 y).
void TurnView(int axis, double angle) {
  ViewBase = TransformBase(AxisRotationMatrix(axis, angle), ViewBase);
}

}  // namespace

TForm1::TForm1() : TForm(900, 640, "Ombra - [mathdemo] - math based hiddenbuffer active") {
  color(ColorToFl(13145650));
  MainMenu1 = new Fl_Menu_Bar(0, 0, w(), kMenuHeight);
  SetMenuBar(MainMenu1);
  // Connect(nullptr, ...) only stores the action and returns its pointer as the item's user data,
  // which RunAction later calls.
  MainMenu1->add("toggle material side", 0, &TForm::RunAction,
                 Connect(nullptr, [this] { togglematerialside1Click(); }));
  togglematerialside1 = MainMenu1->find_item("toggle material side");

  Panel1 = new Fl_Group(0, kMenuHeight, w(), kPanelHeight);
  Panel1->box(FL_UP_BOX);
  Button1 = new Fl_Button(4, kMenuHeight + 3, 75, kPanelHeight - 6, "repaint");
  Connect(Button1, [this] { Button1Click(); });
  Panel1->resizable(nullptr);
  Panel1->end();

  // The drawing area: what stretches when the window is resized.
  auto *area =
      new Fl_Box(0, kMenuHeight + kPanelHeight, w(), h() - kMenuHeight - kPanelHeight - TStatusBar::kHeight);
  StatusBar1 =
      new TStatusBar(w(), h(), "Ombra hidden-line library (vislin) - mathdemo: drag to turn the view");
  resizable(area);
  end();
}

TForm1::~TForm1() {
  FormDestroy();
}

TForm1 *TForm1::FormOf(int32_t handle) {
  // The lookup relies on UserData1 set in FormCreate; a null result makes both drawing callbacks
  // return without drawing.
  return WindowOfBuffer<TForm1>(handle);
}

void TForm1::MoveToProc(int32_t handle, const TXY *p) {
  TForm1 *form = FormOf(handle);
  if (form == nullptr) return;
  form->Canvas.MoveTo(*p);
}

void TForm1::LineToProc(int32_t handle, uint8_t down, const TXY *p) {
  TForm1 *form = FormOf(handle);
  if (form == nullptr) return;
  form->Canvas.Pen.Style = down != 0 ? TPenStyle::psSolid : TPenStyle::psDot;
  form->Canvas.LineTo(*p);
}

void TForm1::FormCreate() {
  // Three 45-degree turns about z, x and y set the starting view before the buffer is created;
  // ViewBase is global, so each new form turns it again.
  TurnView(0, kPi / 4);
  TurnView(1, kPi / 4);
  TurnView(2, kPi / 4);
  // handle_ stays 0 until here, and 0 is what FormPaint, FormMouseMove and FormDestroy treat as
  // having no buffer.
  handle_ = SDCreate(&ViewProjection, &ViewDistance, &LineToProc, &MoveToProc);
  // The drawing callbacks find this window through the buffer's user data.
  TKVSDData rec{};
  // Reading the record first keeps its other fields when only UserData1 is changed.
  SDGetData(handle_, rec);
  rec.UserData1 = reinterpret_cast<intptr_t>(this);
  SDSetData(handle_, rec);
  // No change bracket: the library recomputes after every accepted polygon.
  for (const TScenePolygon &polygon : MathScene()) {
    if (polygon.Hole)
      SDAddHole(handle_, polygon.Points);
    else
      SDAddContour(handle_, polygon.Points);
  }
}

void TForm1::FormShow() {
  // Toggling once on show flips the buffer's initial clockwise setting.
  togglematerialside1Click();
}

void TForm1::FormPaint() {
  if (handle_ == 0) return;
  Canvas.SetOrigin(0, ClientTop());
  Canvas.SetPlane(kScale, ClientWidth(), ClientHeight());
  Canvas.Pen = TPen{};
  KVSDDraw(handle_, 0);
}

void TForm1::FormResize() {
  // The drawing plane is centred on the client area, so every size change needs a full repaint.
  redraw();
}

void TForm1::FormMouseDown(int /*button*/, int x, int y) {
  // Any button stores the start of a drag; only a move with the left button held turns the view.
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
  TurnView(2, dx / (decorated_w() / 2.0) * kPi);
  TurnView(1, dy / (decorated_h() / 2.0) * kPi);
  // The library is told of the new view only when a buffer exists.
  if (handle_ != 0) KVSDChanged(handle_);
  redraw();
}

void TForm1::FormDestroy() {
  KVSDFree(handle_);
  // Zeroing handle_ makes later paints and drags skip the freed buffer.
  handle_ = 0;
}

void TForm1::Button1Click() {
  redraw();
}

void TForm1::togglematerialside1Click() {
  try {
    // Only EVislinError is caught here; any other error reaches the error guard.
    SDSetClockWise(handle_, SDGetClockWise(handle_) != 0 ? 0 : -1);
    KVSDChanged(handle_);
    redraw();
  } catch (const EVislinError &error) {
    ShowMessageBox(error.what());
  }
}
