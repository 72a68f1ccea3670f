// An FLTK widget as a target of a stored form: the form loader sets its stored properties Left,
// Top, Width, Height, Caption, Color (a colour value or clWhite, clBlack, clBtnFace), Checked
// (check boxes), SimpleText (status bars) and its event OnClick (buttons; the handler is looked up
// by name among the form's methods and runs inside the error guard).
#pragma once

#include <FL/Fl_Widget.H>

#include <functional>
#include <string>

#include "_KVFormReader.h"

// A handler without arguments (a click).
using TNotifyEvent = std::function<void()>;

class TWidgetTarget : public vislin::client::TFormTarget {
 public:
  explicit TWidgetTarget(Fl_Widget *widget) : widget_(widget) {}
  TWidgetTarget(const TWidgetTarget &) = delete;
  TWidgetTarget &operator=(const TWidgetTarget &) = delete;

  bool SetProperty(const std::string &path, const vislin::client::TFormValue &value,
                   const vislin::client::TFormMethods &methods) override;

  Fl_Widget *Widget() const { return widget_; }

 private:
  static void Click(Fl_Widget *widget, void *target);

  Fl_Widget *widget_;
  TNotifyEvent onClick_;
};
