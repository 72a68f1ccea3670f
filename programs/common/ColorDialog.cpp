// The colour dialog on FLTK's colour chooser.
#include "ColorDialog.h"

#include <FL/Fl_Color_Chooser.H>

// A set Chooser answers in place of FLTK's dialog.
bool TColorDialog::Execute() {
  if (Chooser) return Chooser(*this);
  // Red sits in the low byte of Color; a cancelled chooser returns 0 and leaves Color unchanged.
  uchar r = static_cast<uchar>(Color & 0xFF);
  uchar g = static_cast<uchar>((Color >> 8) & 0xFF);
  uchar b = static_cast<uchar>((Color >> 16) & 0xFF);
  if (fl_color_chooser("Color", r, g, b) == 0) return false;
  Color = static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
  return true;
}
