// The canvas of a form's client area: a pen (colour, width, solid or dotted) with move-to and
// line-to in client pixels. Draws with FLTK, so it is used only while the form paints.
#pragma once

#include <FL/Enumerations.H>

#include "ClientPoint.h"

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

  // How drawing-plane points map to the client area: scale pixels per unit around the centre of
  // a client area of width x height (see ClientPoint).
  void SetPlane(double scale, int width, int height) {
    scale_ = scale;
    width_ = width;
    height_ = height;
  }
  // MoveTo / LineTo the client pixel of the drawing-plane point p.
  void MoveTo(const TXY &p) {
    const TClientPoint to = ClientPoint(p, scale_, width_, height_);
    MoveTo(to.X, to.Y);
  }
  void LineTo(const TXY &p) {
    const TClientPoint to = ClientPoint(p, scale_, width_, height_);
    LineTo(to.X, to.Y);
  }

 private:
  int originX_ = 0;
  int originY_ = 0;
  int penX_ = 0;
  int penY_ = 0;
  double scale_ = 1.0;
  int width_ = 0;
  int height_ = 0;
};
