// compdemo's main window.
#include "MainForm.h"

#include <FL/Fl_Box.H>

#include <cmath>

#include "ImportVislin.h"
#include "MainFormResource.h"
#include "MessageBox.h"
#include "RotateGlyph.h"
#include "_KVFormReader.h"
#include "_KVUtils.h"

using vislin::client::AxisRotationMatrix;
using vislin::client::LoadForm;
using vislin::client::ParseForm;
using vislin::client::SDGetClockWise;
using vislin::client::SDSetClockWise;
using vislin::client::TComponent;
using vislin::client::TCreateMode;
using vislin::client::TFormMethods;
using vislin::client::TFormObject;
using vislin::client::TFormTarget;
using vislin::client::TLineToEvent;
using vislin::client::TMoveToEvent;
using vislin::client::TransformBase;
using vislin::client::TVislinBuffer;
using vislin::client::ViewBase;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Height of panMain; the drawing area starts right below it.
constexpr int kPanelHeight = 41;

// ViewBase turned by angle about a world axis (0 z, 1 x, 2 y).
void TurnView(int axis, double angle) {
  // ViewBase is global state shared by every caller; each call replaces it with the rotation
  // combined with it, so turns accumulate.
  ViewBase = TransformBase(AxisRotationMatrix(axis, angle), ViewBase);
}

}  // namespace

TForm1::TForm1(TCreateMode mode)
    : TForm(870, 640, ""), TComponent(nullptr, mode), rotateGlyph_(kRotateGlyph) {
  iconlabel("Sample component for calculating hidden lines");
  panMain = new Fl_Group(0, 0, w(), kPanelHeight);
  panMain->box(FL_THIN_DOWN_BOX);
  BitBtn1 = new Fl_Button(6, 7, 90, 27);
  BitBtn1->image(&rotateGlyph_);
  BitBtn1->align(FL_ALIGN_IMAGE_NEXT_TO_TEXT);
  cbX = new Fl_Check_Button(110, 7, 70, 27);
  cbY = new Fl_Check_Button(185, 7, 70, 27);
  cbZ = new Fl_Check_Button(260, 7, 70, 27);
  BitBtn2 = new Fl_Button(345, 7, 160, 27);
  // With no resizable child, panMain's buttons keep their size and place when the window grows.
  panMain->resizable(nullptr);
  // Ending panMain makes the window the current group again, so the area and status bar become the
  // window's own children.
  panMain->end();
  // The drawing area: what stretches when the window is resized.
  auto *area = new Fl_Box(0, kPanelHeight, w(), h() - kPanelHeight - TStatusBar::kHeight);
  StatusBar1 = new TStatusBar(w(), h(), "");
  // Only the area stretches on resize; panMain and the status bar keep their heights.
  resizable(area);
  end();
  // Runs after end(), so every widget named in the table already exists when the loader looks it
  // up.
  ReadForm();
  // Centred again because stored Width and Height may have changed the size the base constructor
  // centred for 870 x 640.
  position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
}

TForm1::~TForm1() {
  FormDestroy();
}

void TForm1::ReadForm() {
  TFormMethods methods;
  // These names are the ones the form text's OnClick and buffer events refer to.
  methods.Add<TNotifyEvent>("BitBtn1Click", [this] { BitBtn1Click(); });
  methods.Add<TNotifyEvent>("BitBtn2Click", [this] { BitBtn2Click(); });
  methods.Add<TMoveToEvent>("VislinBuffer1MoveTo", [this](const TXY &p) { VislinBuffer1MoveTo(p); });
  methods.Add<TLineToEvent>("VislinBuffer1LineTo",
                            [this](TWordBool down, const TXY &p) { VislinBuffer1LineTo(down, p); });
  const std::pair<const char *, Fl_Widget *> widgets[] = {
      {"Form1", this}, {"panMain", panMain}, {"BitBtn1", BitBtn1}, {"cbX", cbX},
      {"cbY", cbY},    {"cbZ", cbZ},         {"BitBtn2", BitBtn2}, {"StatusBar1", StatusBar1},
  };
  const TFormObject root = ParseForm(MainFormResource());
  LoadForm(
      root,
      [&](const TFormObject &object) -> TFormTarget * {
        if (object.className == "TVislinBuffer") {
          // Only one buffer is created; a second TVislinBuffer object in the form text returns the
          // same one.
          if (VislinBuffer1 == nullptr) VislinBuffer1 = new TVislinBuffer(this);
          return VislinBuffer1;
        }
        // Each matching name gets a new TWidgetTarget kept in targets_, so it outlives loading as
        // its click callback requires; unknown names get nullptr.
        for (const auto &[name, widget] : widgets)
          if (object.name == name) {
            targets_.push_back(std::make_unique<TWidgetTarget>(widget));
            return targets_.back().get();
          }
        return nullptr;
      },
      methods);
}

void TForm1::FormShow() {
  BitBtn2Click();
}

void TForm1::FormPaint() {
  // Nothing is drawn before the buffer exists or while it holds no library buffer, as in Designing
  // mode.
  if (VislinBuffer1 == nullptr || VislinBuffer1->HiddenBuffer() == 0) return;
  // The canvas is set up before KVSDDraw, because the buffer's MoveTo and LineTo events draw
  // through it.
  Canvas.SetOrigin(0, ClientTop());
  Canvas.SetPlane(kScale, ClientWidth(), ClientHeight());
  // The pen is reset on each paint because VislinBuffer1LineTo changes its style.
  Canvas.Pen = TPen{};
  KVSDDraw(VislinBuffer1->HiddenBuffer(), 0);
}

void TForm1::BitBtn1Click() {
  // Assumes VislinBuffer1 exists, unlike FormPaint.
  const int32_t handle = VislinBuffer1->HiddenBuffer();
  KVSDSetChanging(handle, -1);
  // Each checked box adds a turn of pi/32 (5.625 degrees), so with all three checked one click
  // turns the view three times.
  if (cbX->value() != 0) TurnView(0, kPi / 32);
  if (cbY->value() != 0) TurnView(1, kPi / 32);
  if (cbZ->value() != 0) TurnView(2, kPi / 32);
  KVSDSetChanging(handle, 0);
  redraw();
}

void TForm1::BitBtn2Click() {
  try {
    const int32_t handle = VislinBuffer1->HiddenBuffer();
    // Non-zero becomes 0 and zero becomes -1; FormShow calls this once, so the first show flips
    // the stored setting.
    SDSetClockWise(handle, SDGetClockWise(handle) != 0 ? 0 : -1);
    KVSDChanged(handle);
    redraw();
  } catch (const std::exception &error) {
    ShowMessageBox(error.what());
  }
}

void TForm1::VislinBuffer1MoveTo(const TXY &P) {
  Canvas.MoveTo(P);
}

void TForm1::VislinBuffer1LineTo(TWordBool Down, const TXY &P) {
  // A non-zero Down draws solid, zero draws dotted.
  Canvas.Pen.Style = Down != 0 ? TPenStyle::psSolid : TPenStyle::psDot;
  Canvas.LineTo(P);
}
