// mathdemo's main window: a fixed scene drawn with hidden lines removed by the math buffer, turned
// by dragging with the left mouse button; a menu command flips which side of the faces counts as
// their front.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>

#include <cstdint>

#include "FormWindow.h"
#include "StatusBar.h"
#include "WindowCanvas.h"
#include "vislin.h"

// X11 (included by FLTK) defines Button1 as a macro; the form's button of that name needs it gone.
#undef Button1

class TForm1 : public TForm<Fl_Double_Window> {
 public:
  // Drawing-plane units to pixels.
  static constexpr double kScale = 50.0;
  static constexpr int kPanelHeight = 30;

  TForm1();
  ~TForm1() override;

  Fl_Menu_Bar *MainMenu1;
  const Fl_Menu_Item *togglematerialside1 = nullptr;
  Fl_Group *Panel1;
  Fl_Button *Button1;
  TStatusBar *StatusBar1;

  // The math buffer (0 before FormCreate).
  int32_t Handle() const { return handle_; }

  void FormCreate() override;
  void FormShow() override;
  void FormPaint() override;
  void FormResize() override;
  void FormMouseDown(int button, int x, int y) override;
  void FormMouseMove(bool leftDown, int x, int y) override;
  void FormDestroy();
  void Button1Click();
  void togglematerialside1Click();

 private:
  static TForm1 *FormOf(int32_t handle);
  static void MoveToProc(int32_t handle, const TXY *p);
  static void LineToProc(int32_t handle, uint8_t down, const TXY *p);

  int32_t handle_ = 0;
  int lastX_ = 0;
  int lastY_ = 0;
  TWindowCanvas Canvas;
};
