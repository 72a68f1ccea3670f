// A colour dialog holding a colour value (0x00BBGGRR). Tests and scripted runs replace the dialog
// by a chooser function.
#pragma once

#include <cstdint>
#include <functional>

class TColorDialog {
 public:
  // The colour offered at start and, after a successful Execute, the chosen one.
  uint32_t Color = 0;

  // Answers in place of the dialog: sets Color and returns true, or returns false (cancel).
  std::function<bool(TColorDialog &dialog)> Chooser;

  // Lets the user choose a colour; true with Color set, false when cancelled.
  bool Execute();
};
