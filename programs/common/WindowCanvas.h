// The canvas of a form's client area: a pen (colour, width, solid or dotted) with move-to and
// line-to in client pixels. Draws with FLTK, so it is used only while the form paints.
#pragma once

#include <FL/Enumerations.H>

enum class TPenStyle { psSolid, psDot };

struct TPen {
  Fl_Color Color = FL_BLACK;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
};

class TWindowCanvas {
 public:
  TPen Pen;

  // The client area's top left corner in window coordinates.
  void SetOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
  }
  void MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
  }
  // A line with the pen from its position to (x, y), which becomes its position.
  void LineTo(int x, int y);

 private:
  int originX_ = 0;
  int originY_ = 0;
  int penX_ = 0;
  int penY_ = 0;
};
