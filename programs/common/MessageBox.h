// The programs' modal message box, and the receiver that replaces it where no one can press its
// button (tests, the screenshot mode).
#pragma once

#include <string>

// Receives the text of a message box instead of the dialog.
using TMessageBoxHandler = void (*)(const std::string &text);

// Shows text in a modal message box (fl_alert), or hands it to the installed handler.
void ShowMessageBox(const std::string &text);

// Shows the message of an error that no handler caught; the program goes on afterwards.
void ShowErrorMessage(const std::string &text);

// Installs handler in place of the dialog and returns the one it replaces; nullptr restores the
// dialog.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);
