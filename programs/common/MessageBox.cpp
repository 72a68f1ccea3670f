// The modal message box of the programs.
#include "MessageBox.h"

#include <FL/fl_ask.H>

namespace {

// The installed handler; while it is nullptr, ShowMessageBox falls back to the fl_alert dialog.
TMessageBoxHandler gHandler = nullptr;

}  // namespace

void ShowMessageBox(const std::string &text) {
  if (gHandler != nullptr) {
    gHandler(text);
    return;
  }
  // Passing text through "%s" keeps any '%' in it from being read as a format directive.
  fl_alert("%s", text.c_str());
}

void ShowErrorMessage(const std::string &text) {
  ShowMessageBox(text);
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
  const TMessageBoxHandler previous = gHandler;
  gHandler = handler;
  return previous;
}
