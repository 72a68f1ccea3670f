// Reading a window's pixels with XGetImage and writing them as PNG with cairo.
#include "WindowImage.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>

namespace {

// Position of the lowest set bit of mask, and the channel's value scaled to 0..255.
int Shift(unsigned long mask) {
  // Counts the trailing zero bits: mask 0xFF00 gives 8, and a zero mask gives 0.
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  // maximum is the channel's largest raw value, so results span 0..255; for a five-bit mask 0xF800
  // it is 31, raw 31 maps to 255 and raw 16 to 131.
  const unsigned long maximum = mask >> Shift(mask);
  return static_cast<uint32_t>(((pixel & mask) >> Shift(mask)) * 255 / maximum);
}

}  // namespace

TWindowImage ReadWindowImage(Fl_Window &window) {
  TWindowImage image;
  if (!window.shown()) return image;
  // Fl::flush sends the pending drawing and XSync waits until the server has handled it, so the
  // read sees the latest frame.
  Fl::flush();
  Display *display = fl_display;
  const Window xid = fl_xid(&window);
  XSync(display, False);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xid, &attributes) == 0) return image;
  image.Width = attributes.width;
  image.Height = attributes.height;
  // The image starts all zero, so pixels outside the readable part stay black.
  image.Pixels.assign(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height), 0);
  // Only the part of the window on the screen can be read.
  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display, xid, attributes.root, 0, 0, &rootX, &rootY, &child);
  // With the window at root x -100, width 300 on a 1920-wide screen, left is 100 and right is
  // min(300, 2020) = 300, so columns 100 to 299 are read.
  const int left = std::max(0, -rootX);
  const int top = std::max(0, -rootY);
  const int right = std::min(image.Width, WidthOfScreen(attributes.screen) - rootX);
  const int bottom = std::min(image.Height, HeightOfScreen(attributes.screen) - rootY);
  if (right <= left || bottom <= top) return image;
  XImage *x = XGetImage(display, xid, left, top, static_cast<unsigned>(right - left),
                        static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  if (x == nullptr) return image;
  const Visual *visual = attributes.visual;
  for (int row = top; row < bottom; ++row)
    for (int col = left; col < right; ++col) {
      // XGetPixel takes coordinates inside the read rectangle while Pixels uses window
      // coordinates, hence the offsets by left and top.
      const unsigned long pixel = XGetPixel(x, col - left, row - top);
      image.Pixels[static_cast<size_t>(row) * static_cast<size_t>(image.Width) + col] =
          (Channel(pixel, visual->red_mask) << 16) | (Channel(pixel, visual->green_mask) << 8) |
          Channel(pixel, visual->blue_mask);
    }
  XDestroyImage(x);
  return image;
}

bool WritePng(const TWindowImage &image, const std::string &fileName) {
  if (image.Width <= 0 || image.Height <= 0) return false;
  // CAIRO_FORMAT_RGB24 holds each pixel as a native 32-bit word with the top byte unused, matching
  // 0x00RRGGBB, so rows copy unchanged.
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.Width, image.Height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  // Cairo requires a flush before its data is written directly and mark_dirty afterwards, so it
  // does not work from stale contents.
  cairo_surface_flush(surface);
  unsigned char *data = cairo_image_surface_get_data(surface);
  // The stride can exceed Width * 4, so each row is copied to its own stride offset.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int row = 0; row < image.Height; ++row)
    std::copy_n(&image.Pixels[static_cast<size_t>(row) * static_cast<size_t>(image.Width)], image.Width,
                reinterpret_cast<uint32_t *>(data + static_cast<ptrdiff_t>(row) * stride));
  cairo_surface_mark_dirty(surface);
  const bool written = cairo_surface_write_to_png(surface, fileName.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}
