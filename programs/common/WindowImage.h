// The pixels a window shows, read back from the X server (whatever drew them: FLTK or an OpenGL
// frame), and their PNG file.
#pragma once

#include <FL/Fl_Window.H>

#include <cstdint>
#include <string>
#include <vector>

struct TWindowImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // 0x00RRGGBB, row by row; parts of the window off the screen are 0

  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + x]; }
};

// Flushes pending drawing, waits for the server and reads the window's pixels. An empty image when
// the window is not shown.
TWindowImage ReadWindowImage(Fl_Window &window);

// Writes image as a PNG file; false when it cannot be written.
bool WritePng(const TWindowImage &image, const std::string &fileName);
