// viewdemo's main window: a contour file shown with hidden lines removed by either of the library's
// buffers, the OpenGL buffer rendering into this window or the math buffer whose strokes the window
// draws. Dragging turns the view; menu commands load files, toggle the buffers' flags, switch the
// buffer kind, stop a long math computation and choose the OpenGL pen colour.
#pragma once

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

#include <cstdint>
#include <string>

#include "ColorDialog.h"
#include "FormWindow.h"
#include "OpenDialog.h"
#include "StatusBar.h"
#include "WindowCanvas.h"
#include "vislin.h"

class TForm1 : public TForm<Fl_Window> {
 public:
  // Drawing-plane units to pixels of the math buffer's strokes; the OpenGL buffer's UnitsPerCM.
  static constexpr double kScale = 20.0;

  TForm1();
  ~TForm1() override;

  Fl_Menu_Bar *MainMenu1;
  const Fl_Menu_Item *Load1 = nullptr;
  const Fl_Menu_Item *ToggleClockwise1 = nullptr;
  const Fl_Menu_Item *ToggleShowHiddenLines1 = nullptr;
  const Fl_Menu_Item *Stop1 = nullptr;
  const Fl_Menu_Item *switchdevicekind1 = nullptr;
  const Fl_Menu_Item *ReCalculate1 = nullptr;
  const Fl_Menu_Item *Speed1 = nullptr;
  const Fl_Menu_Item *fast1 = nullptr;
  const Fl_Menu_Item *OpenGLPenColor1 = nullptr;
  TStatusBar *StatusBar1;
  TOpenDialog OpenDialog1;
  TColorDialog ColorDialog1;

  // A file to load when the window is shown, instead of asking with the open dialog.
  std::string StartFile;

  // Which buffer is active: the OpenGL one when true.
  bool UseOpenGL = true;
  // Set by "Stop", read and cleared by the math buffer's break routine.
  bool StopRequested = false;
  int32_t MathHandle() const { return mathHandle_; }
  int32_t OpenGLHandle() const { return oglHandle_; }

  void FormCreate() override;
  void FormShow() override;
  void FormPaint() override;
  void FormResize() override;
  void FormMouseDown(int button, int x, int y) override;
  void FormMouseMove(bool leftDown, int x, int y) override;
  void FormMouseUp(int button, int x, int y) override;
  void FormDestroy();
  void Load1Click();
  void ToggleClockwise1Click();
  void ToggleShowHiddenLines1Click();
  void Stop1Click();
  void switchdevicekind1Click();
  void ReCalculate1Click();
  void fast1Click();
  void OpenGLPenColor1Click();

 protected:
  // The OpenGL buffer paints every pixel of its frame itself.
  bool PaintsBackground() const override { return !UseOpenGL; }

 private:
  static TForm1 *FormOf(int32_t handle);
  static void MoveToProc(int32_t handle, const TXY *p);
  static void LineToProc(int32_t handle, uint8_t down, const TXY *p);
  static void BreakProc(int32_t handle, TWordBool *stop);
  static void BusyProc(int32_t handle);
  static void IdleProc(int32_t handle);

  // Resets the view and loads fileName into the active buffer.
  void LoadFile(const std::string &fileName);
  void Invalidate() { redraw(); }

  int32_t mathHandle_ = 0;
  int32_t oglHandle_ = 0;
  bool fast_ = true;
  int lastX_ = 0;
  int lastY_ = 0;
  TWindowCanvas Canvas;
};
