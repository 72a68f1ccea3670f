// An open-file dialog: title, filter ("description|pattern" pairs separated by "|") and default
// extension. Tests and scripted runs replace the dialog by a chooser function.
#pragma once

#include <functional>
#include <string>

class TOpenDialog {
 public:
  std::string Title;
  std::string Filter;
  std::string DefaultExt;
  // The chosen file after a successful Execute.
  std::string FileName;

  // Answers in place of the dialog: sets FileName and returns true, or returns false (cancel).
  std::function<bool(TOpenDialog &dialog)> Chooser;

  // Lets the user choose an existing file; true with FileName set, false when cancelled. A name
  // without extension gets DefaultExt.
  bool Execute();

  // Filter in FLTK's pattern syntax: "description (pattern)" per pair, one per line.
  std::string FltkPattern() const;
};
