// The application-level handling of errors that no handler catches: the message is shown in a
// message box and the program goes on.
#pragma once

#include <exception>
#include <functional>

#include "MessageBox.h"

// Runs action; an error escaping it is shown in a message box with its own text.
inline void RunGuarded(const std::function<void()> &action) {
  try {
    action();
  } catch (const std::exception &error) {
    ShowErrorMessage(error.what());
  } catch (...) {
    ShowErrorMessage("Unknown error");
  }
}
