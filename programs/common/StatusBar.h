// A status bar with one simple panel: a sunken strip along the bottom of a form showing one line
// of text.
#pragma once

#include <FL/Fl_Box.H>

#include <string>

class TStatusBar : public Fl_Box {
 public:
  static constexpr int kHeight = 22;

  // A bar across the bottom of a parent of width w and height h.
  TStatusBar(int w, int h, const std::string &text);

  const std::string &SimpleText() const { return text_; }
  void SetSimpleText(const std::string &text);

 private:
  std::string text_;
};
