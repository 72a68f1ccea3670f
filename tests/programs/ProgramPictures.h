// What the program tests need to look at a window: synthetic mouse events delivered through FLTK,
// event pumping, and the ink of a picture (the pixels that differ from the background inside the
// drawing area) with its count, bounding box and centroid, and a tolerant comparison of two inks.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClientPoint.h"
#include "WindowImage.h"
#include "vislin.h"

namespace kvtest {

// Lets FLTK handle what the server sent (mapping, exposures) and draw what is damaged.
inline void Pump(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) Fl::wait(0.01);
  Fl::flush();
}

// A mouse event of kind (FL_PUSH, FL_DRAG, FL_RELEASE) with the left button at window
// coordinates (x, y), delivered as FLTK delivers the server's events.
inline void Mouse(Fl_Window &window, int kind, int x, int y) {
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_x_root = window.x() + x;
  Fl::e_y_root = window.y() + y;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_state = kind == FL_RELEASE ? 0 : FL_BUTTON1;
  Fl::e_clicks = 0;
  Fl::e_is_click = 0;
  Fl::handle(kind, &window);
}

// A press at from, drag in steps to to, release there (window coordinates).
inline void Drag(Fl_Window &window, int fromX, int fromY, int toX, int toY, int steps = 4) {
  Mouse(window, FL_PUSH, fromX, fromY);
  for (int i = 1; i <= steps; ++i)
    Mouse(window, FL_DRAG, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
  Mouse(window, FL_RELEASE, toX, toY);
}

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom exclusive
};

// Whether two colours differ by more than tolerance in any channel.
inline bool ColorDiffers(uint32_t a, uint32_t b, int tolerance = 40) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return true;
  }
  return false;
}

// The pixels of a picture inside an area that are not of the background colour.
struct TInk {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Mask;  // 1 for ink, over the whole window
  int Count = 0;
  TRect Box{};  // bounding box of the ink (empty when Count is 0)
  double CentroidX = 0, CentroidY = 0;

  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < Width && y < Height && Mask[static_cast<size_t>(y) * Width + x] != 0;
  }
  double BoxCentreX() const { return (Box.Left + Box.Right - 1) / 2.0; }
  double BoxCentreY() const { return (Box.Top + Box.Bottom - 1) / 2.0; }
};

inline TInk InkOf(const TWindowImage &image, const TRect &area, uint32_t background) {
  TInk ink;
  ink.Width = image.Width;
  ink.Height = image.Height;
  ink.Mask.assign(static_cast<size_t>(image.Width) * image.Height, 0);
  ink.Box = {area.Right, area.Bottom, area.Left, area.Top};
  double sx = 0, sy = 0;
  for (int y = std::max(0, area.Top); y < std::min(area.Bottom, image.Height); ++y)
    for (int x = std::max(0, area.Left); x < std::min(area.Right, image.Width); ++x) {
      if (!ColorDiffers(image.At(x, y), background)) continue;
      ink.Mask[static_cast<size_t>(y) * image.Width + x] = 1;
      ++ink.Count;
      sx += x;
      sy += y;
      ink.Box.Left = std::min(ink.Box.Left, x);
      ink.Box.Top = std::min(ink.Box.Top, y);
      ink.Box.Right = std::max(ink.Box.Right, x + 1);
      ink.Box.Bottom = std::max(ink.Box.Bottom, y + 1);
    }
  if (ink.Count > 0) {
    ink.CentroidX = sx / ink.Count;
    ink.CentroidY = sy / ink.Count;
  } else {
    ink.Box = {};
  }
  return ink;
}

// The number of ink pixels of a with no ink of b within radius pixels.
inline int Unmatched(const TInk &a, const TInk &b, int radius) {
  int count = 0;
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x) {
      if (!a.At(x, y)) continue;
      bool found = false;
      for (int dy = -radius; dy <= radius && !found; ++dy)
        for (int dx = -radius; dx <= radius && !found; ++dx) found = b.At(x + dx, y + dy);
      if (!found) ++count;
    }
  return count;
}

// Two inks are the same picture when, in both directions, at most tolerance pixels find no
// counterpart within radius.
inline bool SamePicture(const TInk &a, const TInk &b, int radius = 1, int tolerance = 4) {
  return a.Count > 0 && Unmatched(a, b, radius) <= tolerance && Unmatched(b, a, radius) <= tolerance;
}

// Where the projections of a math buffer's polygons from its last computation lie in the window,
// mapped as the programs map points (scale pixels per unit about the client area's centre), and
// clipped to area: the box the drawing's ink must fill.
inline TRect ProjectedBox(int32_t handle, double scale, int clientWidth, int clientHeight, int clientTop,
                          const TRect &area) {
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
  TKVSDData rec{};
  _KVSDGetData(handle, &rec);
  for (int32_t i = 0; i < rec.FaceCount; ++i) {
    std::vector<TXY> points(static_cast<size_t>(KVSDGetArray2d(handle, i, nullptr)));
    KVSDGetArray2d(handle, i, points.data());
    for (const TXY &p : points) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  }
  const TClientPoint lo = ClientPoint({minX, maxY}, scale, clientWidth, clientHeight);
  const TClientPoint hi = ClientPoint({maxX, minY}, scale, clientWidth, clientHeight);
  return {std::max(lo.X, area.Left), std::max(lo.Y + clientTop, area.Top), std::min(hi.X + 1, area.Right),
          std::min(hi.Y + clientTop + 1, area.Bottom)};
}

// The box of the ink equals expected within tolerance pixels on every side.
inline void ExpectBox(const TRect &ink, const TRect &expected, int tolerance = 2) {
  EXPECT_NEAR(ink.Left, expected.Left, tolerance);
  EXPECT_NEAR(ink.Top, expected.Top, tolerance);
  EXPECT_NEAR(ink.Right, expected.Right, tolerance);
  EXPECT_NEAR(ink.Bottom, expected.Bottom, tolerance);
}

}  // namespace kvtest
