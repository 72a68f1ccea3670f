// Strokes of the form canvas drawn with FLTK.
#include "WindowCanvas.h"

#include <FL/fl_draw.H>

void TWindowCanvas::LineTo(int x, int y) {
  fl_color(Pen.Color);
  fl_line_style(Pen.Style == TPenStyle::psDot ? FL_DOT : FL_SOLID, Pen.Width);
  fl_line(originX_ + penX_, originY_ + penY_, originX_ + x, originY_ + y);
  penX_ = x;
  penY_ = y;
}
