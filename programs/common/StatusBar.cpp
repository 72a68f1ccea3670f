// The status bar of the forms.
#include "StatusBar.h"

// The bar's top lies kHeight above the parent's bottom edge, so a 640-pixel-high form puts it at y
// 618.
TStatusBar::TStatusBar(int w, int h, const std::string &text) : Fl_Box(0, h - kHeight, w, kHeight) {
  box(FL_THIN_DOWN_BOX);
  align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  labelsize(12);
  SetSimpleText(text);
}

void TStatusBar::SetSimpleText(const std::string &text) {
  text_ = text;
  // text_ keeps the text without the leading space that pads the label.
  copy_label((" " + text_).c_str());
}
