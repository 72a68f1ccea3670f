// Test support for the OpenGL buffer: a private X server (see support/XServer.h), a window with
// an OpenGL visual made by the test itself, a KVOD buffer on it, and the window's pixels read
// back from the X server after a frame. Everything the library does goes through vislin.h.
#pragma once

// gtest first: Xlib defines macros (None, Bool, Status) that clash with names in its headers.
// clang-format off
// gtest first: Xlib defines macros (None, Bool, Status) that clash with names in its headers.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/XServer.h"
#include "vislin.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#undef None
#undef Bool
#undef Status

namespace kvtest {

// Colours as the library takes them: 0x00BBGGRR.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;
// How long TakeExpose waits for a redraw that was asked for, and before it says that none was.
constexpr int kRedrawWaitMs = 5000;
constexpr int kQuietWaitMs = 100;

// Keeps Mesa's libraries mapped until exit: a GLX context leaves memory behind in them that the
// leak checker would otherwise report once they are unloaded.
inline void PinMesa() {
  for (const char *name : {"libGLX.so.0", "libGLdispatch.so.0", "libGLX_mesa.so.0",
                           "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(name, RTLD_NOW | RTLD_NODELETE);
}

// A mapped window with a double-buffered RGBA visual with depth and stencil.
class TGLWindow {
 public:
  // Opens a connection and creates a width x height window; Id() stays 0 on failure.
  TGLWindow(int width, int height) : Width(width), Height(height) {
    Dpy = XOpenDisplay(nullptr);
    if (Dpy == nullptr) return;
    int attributes[] = {GLX_RGBA,
                        GLX_DOUBLEBUFFER,
                        GLX_RED_SIZE,
                        8,
                        GLX_GREEN_SIZE,
                        8,
                        GLX_BLUE_SIZE,
                        8,
                        GLX_DEPTH_SIZE,
                        24,
                        GLX_STENCIL_SIZE,
                        8,
                        0};
    XVisualInfo *info = glXChooseVisual(Dpy, DefaultScreen(Dpy), attributes);
    if (info == nullptr) return;
    const Window root = RootWindow(Dpy, info->screen);
    XSetWindowAttributes set{};
    Colormap_ = XCreateColormap(Dpy, root, info->visual, AllocNone);
    set.colormap = Colormap_;
    set.event_mask = StructureNotifyMask | ExposureMask;
    Win = XCreateWindow(Dpy, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                        info->depth, InputOutput, info->visual, CWColormap | CWEventMask, &set);
    XFree(info);
    XMapWindow(Dpy, Win);
    XEvent event;
    do XNextEvent(Dpy, &event);
    while (event.type != MapNotify);
    XSync(Dpy, False);
  }
  ~TGLWindow() {
    if (Dpy == nullptr) return;
    if (Win != 0) XDestroyWindow(Dpy, Win);
    if (Colormap_ != 0) XFreeColormap(Dpy, Colormap_);
    XSync(Dpy, False);
    // The connection stays open: Mesa keeps state per window that the leak checker must reach.
  }
  TGLWindow(const TGLWindow &) = delete;
  TGLWindow &operator=(const TGLWindow &) = delete;

  Window Id() const { return Win; }
  Display *Connection() const { return Dpy; }
  // Gives the window the input focus (for the buffer made on the focus window).
  void Focus() {
    XSetInputFocus(Dpy, Win, RevertToParent, CurrentTime);
    XSync(Dpy, False);
  }
  // Resizes the window and waits until the server did it.
  void Resize(int width, int height) {
    Width = width;
    Height = height;
    XResizeWindow(Dpy, Win, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(Dpy, False);
  }
  // Whether an Expose event for the window comes within waitMs milliseconds; it is taken from the
  // queue with any others pending. The library asks for redraws on a display connection of its
  // own, which a busy server may serve only after this one: a redraw that was asked for is waited
  // for, and a check that none was asked for waits as long before it says so.
  bool TakeExpose(int waitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      XSync(Dpy, False);
      bool seen = false;
      XEvent event;
      while (XCheckTypedWindowEvent(Dpy, Win, Expose, &event)) seen = true;
      if (seen || std::chrono::steady_clock::now() >= until) return seen;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // The window's pixels as 0x00BBGGRR, row by row from the top.
  std::vector<uint32_t> Read() {
    glFinish();
    XSync(Dpy, False);
    std::vector<uint32_t> pixels(static_cast<size_t>(Width * Height), 0);
    XImage *image = XGetImage(Dpy, Win, 0, 0, static_cast<unsigned>(Width), static_cast<unsigned>(Height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        pixels[static_cast<size_t>(y * Width + x)] =
            static_cast<uint32_t>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
      }
    XDestroyImage(image);
    return pixels;
  }
  int Width;
  int Height;

 private:
  Display *Dpy = nullptr;
  Window Win = 0;
  Colormap Colormap_ = 0;
};

// A frame of pixels with the questions the tests ask.
struct TPicture {
  std::vector<uint32_t> Pixels;
  int Width = 0;
  int Height = 0;
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
  // Whether a pixel within one of (x, y) has color.
  bool Near(int x, int y, uint32_t color) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < Width && py < Height && At(px, py) == color) return true;
      }
    return false;
  }
  // Number of pixels of color.
  int Count(uint32_t color) const {
    int n = 0;
    for (uint32_t p : Pixels) n += p == color;
    return n;
  }
};

// A test that draws into a window of the private X server, optionally through an OpenGL buffer
// on it. OpenWindow belongs in SetUp: without a server the test is skipped.
template <class TBase = ::testing::Test>
class TOglWindowTest : public TBase {
 protected:
  void OpenWindow(int width, int height, bool withBuffer) {
    const std::string failure = TXServer::Instance().Start();
    if (!failure.empty()) GTEST_SKIP() << failure;
    PinMesa();
    Win = std::make_unique<TGLWindow>(width, height);
    ASSERT_NE(Win->Id(), 0u) << "no OpenGL window";
    if (!withBuffer) return;
    H = KVODCreate(Win->Id());
    ASSERT_NE(H, 0) << KVLastError();
  }
  void TearDown() override {
    if (H != 0) KVODFree(H);
    H = 0;
    Win.reset();
  }
  // Draws one frame of the buffer and reads the window back.
  TPicture Frame() {
    KVODDraw(H, 0);
    return TPicture{Win->Read(), Win->Width, Win->Height};
  }
  std::unique_ptr<TGLWindow> Win;
  int32_t H = 0;
};

}  // namespace kvtest
