// compdemo's main window: the scene lives as text in the buffer component VislinBuffer1, read with
// the rest of the stored form when the window is created; the component's events draw onto the
// window. Buttons turn the view about the checked axes and flip which side of the faces counts as
// their front.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Pixmap.H>

#include <memory>
#include <vector>

#include "FormWindow.h"
#include "StatusBar.h"
#include "WidgetTarget.h"
#include "WindowCanvas.h"
#include "_KVComponent.h"
#include "_VislinBuffer.h"

class TForm1 : public TForm<Fl_Double_Window>, public vislin::client::TComponent {
 public:
  // Drawing-plane units to pixels.
  static constexpr double kScale = 50.0;

  // Creates the widgets and reads the stored form (MainFormResource). With mode Designing the form
  // and its components live in the designer: VislinBuffer1 then holds no library buffer.
  explicit TForm1(vislin::client::TCreateMode mode = vislin::client::TCreateMode::Running);
  ~TForm1() override;

  Fl_Group *panMain;
  Fl_Button *BitBtn1;
  Fl_Check_Button *cbX;
  Fl_Check_Button *cbY;
  Fl_Check_Button *cbZ;
  Fl_Button *BitBtn2;
  TStatusBar *StatusBar1;
  vislin::client::TVislinBuffer *VislinBuffer1 = nullptr;

  void FormShow() override;
  void FormPaint() override;
  void FormDestroy() {}
  void BitBtn1Click();
  void BitBtn2Click();
  void VislinBuffer1MoveTo(const TXY &P);
  void VislinBuffer1LineTo(TWordBool Down, const TXY &P);

 private:
  // Reads the stored form into the widgets and creates VislinBuffer1.
  void ReadForm();

  TWindowCanvas Canvas;
  Fl_Pixmap rotateGlyph_;
  std::vector<std::unique_ptr<TWidgetTarget>> targets_;
};
