// Stored properties of FLTK widgets.
#include "WidgetTarget.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <strings.h>

#include "Colors.h"
#include "ErrorGuard.h"
#include "StatusBar.h"

using vislin::client::EVislinError;
using vislin::client::TFormMethods;
using vislin::client::TFormValue;
using vislin::client::TFormValueKind;

namespace {

// Property names and colour identifiers compare without regard to case, so "caption" matches
// "Caption".
bool Same(const std::string &a, const char *b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// The value as an integer; throws when it is none.
int IntegerOf(const std::string &path, const TFormValue &value) {
  if (value.kind != TFormValueKind::Integer) throw EVislinError(path + " needs an integer");
  return static_cast<int>(value.integer);
}

std::string TextOf(const std::string &path, const TFormValue &value) {
  if (value.kind != TFormValueKind::String) throw EVislinError(path + " needs a string");
  return value.text;
}

Fl_Color ColorOf(const std::string &path, const TFormValue &value) {
  // Integers go through ColorToFl; of identifiers only the three named ones are accepted, and
  // every other kind or name throws.
  if (value.kind == TFormValueKind::Integer) return ColorToFl(static_cast<uint32_t>(value.integer));
  if (value.kind == TFormValueKind::Identifier) {
    if (Same(value.text, "clWhite")) return FL_WHITE;
    if (Same(value.text, "clBlack")) return FL_BLACK;
    if (Same(value.text, "clBtnFace")) return FL_BACKGROUND_COLOR;
  }
  throw EVislinError(path + " needs a colour");
}

}  // namespace

bool TWidgetTarget::SetProperty(const std::string &path, const TFormValue &value,
                                const TFormMethods &methods) {
  // widget_ must not be null; it is dereferenced for every property.
  Fl_Widget &w = *widget_;
  if (Same(path, "Left")) {
    w.position(IntegerOf(path, value), w.y());
  } else if (Same(path, "Top")) {
    w.position(w.x(), IntegerOf(path, value));
  } else if (Same(path, "Width")) {
    w.size(IntegerOf(path, value), w.h());
  } else if (Same(path, "Height")) {
    w.size(w.w(), IntegerOf(path, value));
  } else if (Same(path, "Caption")) {
    w.copy_label(TextOf(path, value).c_str());
  } else if (Same(path, "Color")) {
    w.color(ColorOf(path, value));
  } else if (Same(path, "Checked") && dynamic_cast<Fl_Button *>(&w) != nullptr) {
    if (value.kind != TFormValueKind::Boolean) throw EVislinError(path + " needs True or False");
    static_cast<Fl_Button &>(w).value(value.boolean ? 1 : 0);
  } else if (Same(path, "SimpleText") && dynamic_cast<TStatusBar *>(&w) != nullptr) {
    static_cast<TStatusBar &>(w).SetSimpleText(TextOf(path, value));
  } else if (Same(path, "OnClick")) {
    if (value.kind != TFormValueKind::Identifier) throw EVislinError(path + " needs a handler name");
    onClick_ = methods.Find<TNotifyEvent>(value.text);
    // Setting OnClick replaces any callback the widget had, and passes this target as data, so the
    // target must live as long as the widget can call back.
    w.callback(&TWidgetTarget::Click, this);
  } else {
    // False reports the property as not handled by this target.
    return false;
  }
  return true;
}

void TWidgetTarget::Click(Fl_Widget *, void *target) {
  auto *self = static_cast<TWidgetTarget *>(target);
  // When onClick_ is empty the click does nothing; otherwise the handler runs inside the error
  // guard.
  if (self->onClick_) RunGuarded(self->onClick_);
}
