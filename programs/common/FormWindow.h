// A program's main window as a form: FLTK's events arrive as the form's handlers FormCreate,
// FormShow, FormPaint, FormResize, FormMouseDown, FormMouseMove, FormMouseUp, and every handler
// runs inside the application's error guard, so an error that no handler catches is shown in a
// dialog and the program goes on.
//
// The client area is the window below its menu bar (the menu bar is not part of the client area,
// panels and status bars are). Mouse positions are given in client coordinates. FormPaint draws
// before the child widgets, so panels and the status bar cover what it drew beneath them.
//
// FormCreate runs when the window first gets its system window (its first show), because the
// OpenGL buffer needs that window; FormResize (the first size) and FormShow follow at once. A derived class
// calls its FormDestroy from its own destructor.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/fl_draw.H>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ErrorGuard.h"

template <class TWindowBase>
class TForm : public TWindowBase {
 public:
  // A window of w x h pixels centred on the screen.
  TForm(int w, int h, const char *caption)
      : TWindowBase((Fl::w() - w) / 2, (Fl::h() - h) / 2, w, h, caption) {}

  int ClientTop() const { return menuBar_ != nullptr ? menuBar_->h() : 0; }
  int ClientWidth() const { return this->w(); }
  int ClientHeight() const { return this->h() - ClientTop(); }

  // Whether FormCreate has run.
  bool Created() const { return created_; }

  void show() override {
    const bool first = !created_;
    TWindowBase::show();
    if (!first) return;
    created_ = true;
    RunGuarded([this] { FormCreate(); });
    RunGuarded([this] { FormResize(); });
    RunGuarded([this] { FormShow(); });
  }

  void resize(int x, int y, int w, int h) override {
    const bool sized = w != this->w() || h != this->h();
    TWindowBase::resize(x, y, w, h);
    if (sized && created_) RunGuarded([this] { FormResize(); });
  }

  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        if (TWindowBase::handle(event) != 0) return 1;  // a child widget took the press
        RunGuarded([this] { FormMouseDown(Fl::event_button(), Fl::event_x(), Fl::event_y() - ClientTop()); });
        return 1;
      case FL_DRAG:
        RunGuarded([this] { FormMouseMove(true, Fl::event_x(), Fl::event_y() - ClientTop()); });
        return 1;
      case FL_MOVE:
        TWindowBase::handle(event);
        RunGuarded([this] { FormMouseMove(false, Fl::event_x(), Fl::event_y() - ClientTop()); });
        return 1;
      case FL_RELEASE:
        RunGuarded([this] { FormMouseUp(Fl::event_button(), Fl::event_x(), Fl::event_y() - ClientTop()); });
        return 1;
      default:
        return TWindowBase::handle(event);
    }
  }

 protected:
  virtual void FormCreate() {}
  virtual void FormShow() {}
  virtual void FormPaint() {}
  virtual void FormResize() {}
  virtual void FormMouseDown(int /*button*/, int /*x*/, int /*y*/) {}
  // leftDown: the left button is held (a drag).
  virtual void FormMouseMove(bool /*leftDown*/, int /*x*/, int /*y*/) {}
  virtual void FormMouseUp(int /*button*/, int /*x*/, int /*y*/) {}
  // False while the window's picture comes from elsewhere (an OpenGL frame): the background is
  // then left alone.
  virtual bool PaintsBackground() const { return true; }

  // The menu bar above the client area.
  void SetMenuBar(Fl_Menu_Bar *menuBar) { menuBar_ = menuBar; }

  // Makes widget run action when it is clicked (buttons) or picked (menu bars run it for the item
  // whose user data is the returned pointer).
  void *Connect(Fl_Widget *widget, std::function<void()> action) {
    actions_.push_back(std::make_unique<std::function<void()>>(std::move(action)));
    void *data = actions_.back().get();
    if (widget != nullptr) widget->callback(&TForm::RunAction, data);
    return data;
  }
  // The callback to give menu items whose user data came from Connect(nullptr, ...).
  static void RunAction(Fl_Widget *, void *data) {
    RunGuarded([data] { (*static_cast<std::function<void()> *>(data))(); });
  }

  void draw() override {
    if ((this->damage() & ~FL_DAMAGE_CHILD) != 0) {
      fl_push_clip(0, ClientTop(), ClientWidth(), ClientHeight());
      if (PaintsBackground()) {
        fl_color(this->color());
        fl_rectf(0, ClientTop(), ClientWidth(), ClientHeight());
      }
      RunGuarded([this] { FormPaint(); });
      fl_line_style(0);
      fl_pop_clip();
    }
    this->draw_children();
  }

 private:
  Fl_Menu_Bar *menuBar_ = nullptr;
  bool created_ = false;
  std::vector<std::unique_ptr<std::function<void()>>> actions_;
};
