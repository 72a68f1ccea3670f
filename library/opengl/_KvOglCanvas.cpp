/*
 * Draws through GLX into an existing X11 window, using one Xlib connection per process that the
 * library opens itself. Binding a window checks the window's visual, creates a GLX context and
 * counts the canvas in gBoundCanvases, which keeps CloseOglCanvasDisplay from closing the shared
 * connection. The attribute, matrix and mode setters record their value in the TKVDevice base and,
 * when Activate can make the context current, mirror it into OpenGL state. A frame runs BeginPaint
 * (clear, push the model matrix), PaintScene and EndPaint (swap). In hidden-line mode PaintScene
 * runs the scene twice, outlines then offset faces filled in the background colour, so the depth
 * buffer hides lines behind front faces, and DrawPolygons tags each ring with selection names.
 */
#include "opengl/_KvOglCanvas.h"

#include <sched.h>

#include <cstdint>
#include <exception>
#include <string>

#include "framework/_KVComTypesColor.h"
#include "geometry/Base.h"
#include "geometry/ContourOps.h"
#include "geometry/Tolerance.h"
#include "hidden/Decompose.h"
#include "opengl/_KvOglCanvasLight.h"
#include "opengl/kvopengl_x11.h"
#include "support/Notice.h"

namespace kv {

KV_DEFINE_CLASS(TKvOglCanvas, TKVDevice)

namespace {

// The shared connection and the number of canvases with a drawable on it.
Display *gDisplay = nullptr;
// Goes up when a canvas binds a drawable and down when it unbinds; while it is above 0,
// CloseOglCanvasDisplay leaves gDisplay open.
int gBoundCanvases = 0;
// The Xlib error handler in force before the library's own.
XErrorHandler gPreviousErrorHandler = nullptr;
// Culling before the overlay mode switched it off; one value for all canvases.
bool gCullBeforeOverlay = true;
// The frame of the world axes.
const TXyzBase kIdentityBase{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Swallows the errors of requests on the library's own connection (a window id that does not
// exist, for instance) instead of ending the process; others go to the previous handler.
int CanvasErrorHandler(Display *display, XErrorEvent *event) {
  // Errors on gDisplay return 0, and Xlib ignores the handler's return value, so the failing
  // request simply has no effect; the canvas notices it through a failed query such as
  // XGetWindowAttributes returning 0.
  if (display == gDisplay) return 0;
  return gPreviousErrorHandler != nullptr ? gPreviousErrorHandler(display, event) : 0;
}

// The X window id carried by a window handle.
Window XWindowOf(TWindowHandle handle) {
  // The handle's pointer value is the id itself; a null handle gives window 0, which
  // BindDeviceContext treats as unbinding.
  return static_cast<Window>(reinterpret_cast<uintptr_t>(handle));
}

// Whether every entry point the canvas needs of GLX and Xlib is resolved.
bool PlatformReady() {
  // OglCanvasDisplay opens no connection unless all of these pointers are non-null, so later calls
  // use them unchecked; optional ones such as XClearArea, XSendEvent, XFlush and XCloseDisplay are
  // checked where they are used.
  return gl::glXCreateContext && gl::glXDestroyContext && gl::glXMakeCurrent && gl::glXGetConfig &&
         gl::glXSwapBuffers && gl::glXGetCurrentContext && gl::glXGetCurrentDrawable && x11::XOpenDisplay &&
         x11::XGetWindowAttributes && x11::XGetVisualInfo && x11::XFree && x11::XSync;
}

// Loads matrix into the OpenGL matrix stack mode, keeping the current matrix mode.
void LoadGLMatrix(GLenum mode, const TXyzMatrix &matrix) {
  // Reads the current matrix mode first and restores it after loading, so a caller in GL_MODELVIEW
  // that loads GL_PROJECTION or GL_TEXTURE is still in GL_MODELVIEW afterwards. Only the OpenGL
  // matrix changes; the device's software copy is left alone.
  GLint current = GL_MODELVIEW;
  gl::glGetIntegerv(GL_MATRIX_MODE, &current);
  gl::glMatrixMode(mode);
  gl::glLoadMatrixd(matrix.m);
  gl::glMatrixMode(static_cast<GLenum>(current));
}

}  // namespace

// Code 0 gives the empty string, which ReportGLError treats as nothing to show; a code outside the
// listed ones gives kGLErrorUnknownText followed by its decimal value, for example "42" appended
// for code 42.
std::string GLErrorText(uint32_t code) {
  switch (code) {
    case 0:
      return "";
    case GL_INVALID_ENUM:
      return "Error: GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "Error: GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "Error: GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
      return "Error: GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
      return "Error: GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
      return "Error: GL_OUT_OF_MEMORY";
    default:
      return kGLErrorUnknownText + std::to_string(code);
  }
}

// Opens the shared connection on first use with a null display name (so DISPLAY decides) and
// installs CanvasErrorHandler once, keeping the old handler for other connections. When entry
// points are missing or the open fails it returns null and tries again on the next call.
void *OglCanvasDisplay() {
  EnsureOpenGLLibraries();
  if (gDisplay == nullptr && PlatformReady()) {
    gDisplay = x11::XOpenDisplay(nullptr);
    if (gDisplay != nullptr && x11::XSetErrorHandler != nullptr)
      gPreviousErrorHandler = x11::XSetErrorHandler(&CanvasErrorHandler);
  }
  return gDisplay;
}

// Returns true when no connection is open or it was closed now, and false while a canvas still has
// a drawable on it, since closing would leave those canvases holding a closed display.
bool CloseOglCanvasDisplay() {
  if (gDisplay == nullptr) return true;
  if (gBoundCanvases > 0) return false;
  if (x11::XCloseDisplay != nullptr) x11::XCloseDisplay(gDisplay);
  gDisplay = nullptr;
  return true;
}

// --- life cycle

TKvOglCanvas::TKvOglCanvas(TComponent *owner) : TKVDevice(owner) {
  // The libraries are loaded before the display list or any setter can reach OpenGL entry points.
  EnsureOpenGLLibraries();
  SetDisplayList(new TOglDisplayList(this));
  // Every completed change of the material is pushed to OpenGL; the hook captures this, so the
  // destructor clears it.
  Material->EndChangeHook = [this](TKVGraphicObject *) { ApplyMaterial(); };
}

TKvOglCanvas::~TKvOglCanvas() {
  try {
    // Unbinding destroys the GLX context while the canvas is still whole; exceptions are swallowed
    // so none leaves the destructor.
    SetWinControl(nullptr);
    if (WindowHandle != nullptr) SetWindowHandle(nullptr);
  } catch (...) {
  }
  // The device base frees lights and display list after this object is gone: they must not
  // reach back into it.
  for (int32_t i = 0; i < Lights.Count(); ++i)
    if (auto *light = dynamic_cast<TKVOglLight *>(Lights.Light(i))) light->DropCanvas();
  if (auto *list = dynamic_cast<TOglDisplayList *>(DisplayList)) list->DropCanvas();
  if (Material != nullptr) Material->EndChangeHook = nullptr;
}

// --- window binding

void TKvOglCanvas::BindDeviceContext(TWindowHandle window) {
  // Binding the drawable that is already bound does nothing, so repeated SetWindowHandle calls
  // keep the existing context.
  const Window drawable = XWindowOf(window);
  if (drawable == Drawable) return;
  auto *display = static_cast<Display *>(gDisplay);
  // When the old context is current it is released before being destroyed, and the font display
  // lists are deleted while it still exists.
  if (Drawable != 0 && Context != nullptr) {
    DeleteFontLists();
    if (gl::glXGetCurrentContext() == static_cast<GLXContext>(Context))
      gl::glXMakeCurrent(display, 0, nullptr);
    gl::glXDestroyContext(display, static_cast<GLXContext>(Context));
    Context = nullptr;
  }
  // Keeps gBoundCanvases equal to the number of canvases that hold a drawable, whatever happens
  // below.
  if (Drawable != 0) --gBoundCanvases;
  Drawable = 0;
  BoundForPaint = false;
  // The drawable is kept and counted even when its visual lacks OpenGL; Context then stays null,
  // Activate returns false and nothing is drawn, matching the buffer that stores polygons but
  // draws nothing.
  if (drawable != 0 && OglCanvasDisplay() != nullptr) {
    display = static_cast<Display *>(gDisplay);
    Drawable = drawable;
    ++gBoundCanvases;
    if (SetupPixelFormat(window)) {
      XWindowAttributes attributes{};
      x11::XGetWindowAttributes(display, drawable, &attributes);
      XVisualInfo pattern{};
      pattern.visualid = attributes.visual != nullptr ? attributes.visual->visualid : 0;
      int count = 0;
      XVisualInfo *info = x11::XGetVisualInfo(display, VisualIDMask, &pattern, &count);
      if (info != nullptr) {
        // A direct-rendering context for the window's own visual, sharing no display lists with
        // other contexts.
        Context = gl::glXCreateContext(display, info, nullptr, True);
        x11::XFree(info);
      }
      // XSync makes the server process the requests now, so an error such as an unknown window
      // reaches CanvasErrorHandler before the context is used.
      x11::XSync(display, False);
    }
  }
  sched_yield();
}

// Returns whether the visual supports OpenGL at all. A visual that does, but lacks RGBA, double
// buffering, 24 colour bits, a 24-bit depth buffer or an 8-bit stencil buffer, still binds after
// showing the message: 8+8+8 colour bits with a 16-bit depth buffer is usable but reported.
bool TKvOglCanvas::SetupPixelFormat(TWindowHandle window) {
  auto *display = static_cast<Display *>(gDisplay);
  if (display == nullptr) return false;
  XWindowAttributes attributes{};
  if (x11::XGetWindowAttributes(display, XWindowOf(window), &attributes) == 0 ||
      attributes.visual == nullptr) {
    ShowMessage(kSetPixelFormatErrorText);
    return false;
  }
  XVisualInfo pattern{};
  pattern.visualid = attributes.visual->visualid;
  int count = 0;
  XVisualInfo *info = x11::XGetVisualInfo(display, VisualIDMask, &pattern, &count);
  if (info == nullptr) {
    ShowMessage(kSetPixelFormatErrorText);
    return false;
  }
  auto config = [&](int attribute) {
    int value = 0;
    // glXGetConfig returns 0 on success; on failure the attribute counts as 0 and so fails its
    // test.
    return gl::glXGetConfig(display, info, attribute, &value) == 0 ? value : 0;
  };
  const bool usable = config(GLX_USE_GL) != 0;
  const bool complete = usable && config(GLX_RGBA) != 0 && config(GLX_DOUBLEBUFFER) != 0 &&
                        config(GLX_RED_SIZE) + config(GLX_GREEN_SIZE) + config(GLX_BLUE_SIZE) >= 24 &&
                        config(GLX_DEPTH_SIZE) >= 24 && config(GLX_STENCIL_SIZE) >= 8;
  x11::XFree(info);
  if (!complete) ShowMessage(kSetPixelFormatErrorText);
  return usable;
}

void TKvOglCanvas::SetWindowHandle(TWindowHandle handle) {
  // The context is made before the base class records the handle, so Drawable is already set then;
  // a null handle is only passed on, since unbinding happens in HandleDestroyed.
  if (handle != nullptr) BindDeviceContext(handle);
  TKVDevice::SetWindowHandle(handle);
}

void TKvOglCanvas::HandleCreated() {
  TKVDevice::HandleCreated();
  // Without a context none of the OpenGL set-up below can run, and the default light is added only
  // when it can.
  if (!Activate()) return;
  AddDefaultLight();
  gl::glCullFace(GL_BACK);
  gl::glShadeModel(GL_SMOOTH);
  gl::glDepthFunc(GL_LESS);
  PrepareSelectBuffer();
  // Selection initialisation: one polygon drawn in select mode with the identity model matrix.
  const bool cull = CullFace;
  const TXyzMatrix model = GetModelMatrix();
  // Culling is off so the square is not dropped for its winding; the saved model matrix and
  // culling are put back afterwards through the setters, which reload OpenGL and the software copy
  // alike.
  SetCullFace(false);
  gl::glRenderMode(GL_SELECT);
  // Loaded into OpenGL only, so the device's software model matrix still holds the saved one.
  LoadGLMatrix(GL_MODELVIEW, IdentityMatrix);
  gl::glBegin(GL_POLYGON);
  gl::glVertex3d(-1, -1, -1);
  gl::glVertex3d(1, -1, -1);
  gl::glVertex3d(1, 1, -1);
  gl::glVertex3d(-1, 1, -1);
  gl::glEnd();
  gl::glRenderMode(GL_RENDER);
  SetModelMatrix(model);
  SetCullFace(cull);
  CheckErrors();
}

void TKvOglCanvas::HandleDestroyed() {
  // The context is destroyed before the base class forgets the window.
  BindDeviceContext(nullptr);
  TKVDevice::HandleDestroyed();
}

bool TKvOglCanvas::Activate() {
  if (Drawable == 0) return false;
  // Inside one frame the context stays bound: asking GLX each time (a system call per question
  // with the vendor-neutral GLX) cost more than drawing the polygons.
  if (BoundForPaint && GetPainting()) return true;
  // Rebinds only when another context or drawable is current; BoundForPaint then keeps the answer
  // until BeginPaint, EndPaint or the end of painting.
  if (Context != nullptr && (gl::glXGetCurrentContext() != static_cast<GLXContext>(Context) ||
                             gl::glXGetCurrentDrawable() != Drawable))
    gl::glXMakeCurrent(static_cast<Display *>(gDisplay), Drawable, static_cast<GLXContext>(Context));
  BoundForPaint = Context != nullptr && GetPainting();
  // True whenever a context exists, whether or not glXMakeCurrent was needed.
  return Context != nullptr;
}

void TKvOglCanvas::InvalidateWindow(const TKvRect *rect, bool erase) {
  TKVDevice::InvalidateWindow(rect, erase);
  auto *display = static_cast<Display *>(gDisplay);
  if (display == nullptr || Drawable == 0) return;
  // A null rect means the whole client area.
  const TKvRect area = rect != nullptr ? *rect : GetWindowClientRect();
  // XClearArea with exposures True clears the area and makes the server send Expose events; width
  // and height 0 reach the window's right and bottom edges, so the whole window is covered.
  if (erase && x11::XClearArea != nullptr) {
    if (rect != nullptr)
      x11::XClearArea(display, Drawable, area.Left, area.Top,
                      static_cast<unsigned>(SaturateInt32(RectWidth(area))),
                      static_cast<unsigned>(SaturateInt32(RectHeight(area))), True);
    else
      x11::XClearArea(display, Drawable, 0, 0, 0, 0, True);
  } else if (!erase && x11::XSendEvent != nullptr) {
    // Without erasing, a synthetic Expose for the area is sent straight to the window, so its
    // paint handler redraws without the area being cleared first.
    XEvent event{};
    event.xexpose.type = Expose;
    event.xexpose.display = display;
    event.xexpose.window = Drawable;
    event.xexpose.x = area.Left;
    event.xexpose.y = area.Top;
    event.xexpose.width = SaturateInt32(RectWidth(area));
    event.xexpose.height = SaturateInt32(RectHeight(area));
    x11::XSendEvent(display, Drawable, False, ExposureMask, &event);
  }
  // Flushing sends the requests on the library's own connection now, instead of leaving them in
  // Xlib's output buffer until some later call.
  if (x11::XFlush != nullptr) x11::XFlush(display);
}

void TKvOglCanvas::UpdateWindow() {
  TKVDevice::UpdateWindow();
  if (gDisplay != nullptr && x11::XFlush != nullptr) x11::XFlush(gDisplay);
}

TKvRect TKvOglCanvas::GetWindowClientRect() const {
  // Falls back to the base's rectangle when nothing is bound or the window query fails; otherwise
  // returns the window's size at origin 0, 0.
  if (gDisplay == nullptr || Drawable == 0) return TKVDevice::GetWindowClientRect();
  XWindowAttributes attributes{};
  if (x11::XGetWindowAttributes(gDisplay, Drawable, &attributes) == 0)
    return TKVDevice::GetWindowClientRect();
  return TKvRect{0, 0, attributes.width, attributes.height};
}

// --- attributes

void TKvOglCanvas::SetColor(TColor color) {
  // While locked, LastColor is not updated either, so SetAlpha reapplies the colour chosen before
  // the lock.
  if (AttributeLock) return;
  // Stored before the context check, so a colour set without a context is still known to SetAlpha.
  LastColor = color;
  if (!Activate()) return;
  TGLColor c;
  ColorToGLColor(color, c);
  // The fourth component is the current alpha, so a translucent setting carries over to every
  // later colour.
  c[3] = static_cast<float>(Alpha);
  gl::glColor4fv(c.data());
}

void TKvOglCanvas::SetAlpha(double alpha) {
  // Alpha is recorded only when attributes are unlocked and a context is active.
  if (AttributeLock || !Activate()) return;
  Alpha = alpha;
  // Any alpha other than 1 enables standard over-blending and writes the alpha into the diffuse
  // material of both sides, keeping the front material's colour; SetColor then reapplies the last
  // colour with the new alpha. Exactly 1 only disables blending.
  if (alpha != 1.0) {
    gl::glEnable(GL_BLEND);
    gl::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLfloat diffuse[4] = {0, 0, 0, 0};
    gl::glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    diffuse[3] = static_cast<GLfloat>(alpha);
    gl::glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    SetColor(LastColor);
  } else {
    gl::glDisable(GL_BLEND);
  }
}

// Sends each colour of the material record to both sides. SetAlpha runs before the diffuse colour
// so the blend state matches, and the diffuse alpha is the record's Translucent: 0.5 gives
// half-transparent faces with blending on.
void TKvOglCanvas::ApplyMaterial() {
  if (Material == nullptr || !Activate()) return;
  const TKvMaterialRecord r = Material->GetRecord();
  TGLColor c;
  ColorToGLColor(r.Ambient, c);
  gl::glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c.data());
  SetAlpha(r.Translucent);
  ColorToGLColor(r.Diffuse, c);
  c[3] = static_cast<float>(r.Translucent);
  gl::glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c.data());
  ColorToGLColor(r.Specular, c);
  gl::glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c.data());
  ColorToGLColor(r.Emission, c);
  gl::glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c.data());
  const GLfloat shininess = static_cast<GLfloat>(r.Shininess);
  gl::glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &shininess);
}

void TKvOglCanvas::SetBrushColor(TColor color) {
  if (AttributeLock) return;
  TKVDevice::SetBrushColor(color);
  // The emission follows the colour so lit faces show it too; SetColor then makes it the current
  // OpenGL colour.
  Material->SetEmission(color);
  SetColor(color);
}

void TKvOglCanvas::SetPenColor(TColor color) {
  if (AttributeLock) return;
  TKVDevice::SetPenColor(color);
  // As for the brush, the pen colour becomes both emission and current colour, so whichever of the
  // two setters runs last decides what is drawn.
  Material->SetEmission(color);
  SetColor(color);
}

void TKvOglCanvas::SetBrushStyle(TBrushStyle style) {
  // Only the solid and hollow styles are kept; any other style is ignored entirely. Hollow sets
  // alpha 0, so with blending on, filled faces leave the colour buffer unchanged.
  if (AttributeLock || (style != kBrushSolid && style != kBrushHollow)) return;
  TKVDevice::SetBrushStyle(style);
  SetAlpha(style == kBrushHollow ? 0.0 : 1.0);
}

void TKvOglCanvas::SetPenStyle(TPenStyle style) {
  if (AttributeLock) return;
  TKVDevice::SetPenStyle(style);
  if (!Activate()) return;
  switch (style) {
    case kPenDash:
      // Stipple factor and 16-bit pattern: each pattern bit covers factor pixels, so factor 8
      // stretches the pattern over 128 pixels.
      gl::glLineStipple(8, 0xEEEE);
      break;
    case kPenDot:
      gl::glLineStipple(3, 0xAAAA);
      break;
    case kPenDashDot:
    case kPenDashDotDot:
      gl::glLineStipple(3, 0xE4E4);
      break;
    default:
      // Any other style draws solid lines; the return skips enabling stippling.
      gl::glDisable(GL_LINE_STIPPLE);
      return;
  }
  gl::glEnable(GL_LINE_STIPPLE);
}

void TKvOglCanvas::SetLineWidth(int32_t width) {
  if (AttributeLock) return;
  TKVDevice::SetLineWidth(width);
  if (Activate()) gl::glLineWidth(static_cast<GLfloat>(width));
}

void TKvOglCanvas::SetPolygonMode(int32_t mode) {
  // The mode is an OpenGL enum such as GL_LINE or GL_FILL, given to OpenGL before the base records
  // it.
  if (Activate()) {
    gl::glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(mode));
    CheckErrors();
  }
  TKVDevice::SetPolygonMode(mode);
}

void TKvOglCanvas::SetTexture(Tkvbitmap *texture) {
  if (AttributeLock) return;
  TKVDevice::SetTexture(texture);
  // Texture upload is not done yet: texturing stays off.
  if (Activate()) gl::glDisable(GL_TEXTURE_2D);
}

void TKvOglCanvas::CheckErrors() {
  // Without a context glGetError has nothing to report.
  if (Drawable != 0 && Context != nullptr) ReportGLError();
}

void TKvOglCanvas::ReportGLError() {
  if (gl::glGetError == nullptr) return;
  // Each glGetError call returns and clears one error flag, so each check shows at most one
  // message.
  const std::string text = GLErrorText(gl::glGetError());
  if (!text.empty()) ShowMessage(text.c_str());
}

void TKvOglCanvas::SetDepthTest(bool on) {
  TKVDevice::SetDepthTest(on);
  if (!Activate()) return;
  if (on)
    gl::glEnable(GL_DEPTH_TEST);
  else
    gl::glDisable(GL_DEPTH_TEST);
}

void TKvOglCanvas::SetLighting(bool on) {
  TKVDevice::SetLighting(on);
  if (!Activate()) return;
  // Turning lighting on when the list is empty adds the default light and renumbers, so lit faces
  // have a light source.
  if (!on) {
    gl::glDisable(GL_LIGHTING);
    return;
  }
  gl::glEnable(GL_LIGHTING);
  if (Lights.Count() == 0) {
    AddDefaultLight();
    RenumberLights();
  }
}

void TKvOglCanvas::SetCullFace(bool on) {
  TKVDevice::SetCullFace(on);
  if (!Activate()) return;
  if (on)
    gl::glEnable(GL_CULL_FACE);
  else
    gl::glDisable(GL_CULL_FACE);
}

void TKvOglCanvas::SetOverlayMode(bool on) {
  TKVDevice::SetOverlayMode(on);
  // Overlay mode draws by XOR into the colour buffer, without depth test, lighting or culling, so
  // drawing the same lines twice removes them again.
  if (on) {
    if (Activate()) {
      gl::glEnable(GL_COLOR_LOGIC_OP);
      gl::glLogicOp(GL_XOR);
    }
    SetDepthTest(false);
    SetLighting(false);
    // The culling in force is saved in the one shared variable before it is switched off, and
    // restored from it when overlay mode ends.
    gCullBeforeOverlay = CullFace;
    SetCullFace(false);
    return;
  }
  if (Activate()) gl::glDisable(GL_COLOR_LOGIC_OP);
  SetDepthTest(true);
  SetLighting(true);
  SetCullFace(gCullBeforeOverlay);
  // Outside a paint cycle the swap shows what was drawn in overlay mode.
  if (!GetPainting() && Activate() && Context != nullptr)
    gl::glXSwapBuffers(static_cast<Display *>(gDisplay), Drawable);
}

// --- matrices and view

void TKvOglCanvas::SetProjectionMatrix(const TXyzMatrix &matrix) {
  TKVDevice::SetProjectionMatrix(matrix);
  if (!Activate()) return;
  LoadGLMatrix(GL_PROJECTION, matrix);
  CheckErrors();
}

void TKvOglCanvas::SetModelMatrix(const TXyzMatrix &matrix) {
  TKVDevice::SetModelMatrix(matrix);
  if (!Activate()) return;
  LoadGLMatrix(GL_MODELVIEW, matrix);
  CheckErrors();
}

void TKvOglCanvas::MultModelMatrix(const TXyzMatrix &matrix) {
  // Without a context there is no OpenGL matrix to read back: the software product stands.
  if (!Activate()) return TKVDevice::MultModelMatrix(matrix);
  // glMultMatrixd acts on the current matrix mode; the modelview matrix is then read back and
  // stored as the software copy, so the two agree.
  gl::glMultMatrixd(matrix.m);
  GLint current = GL_MODELVIEW;
  gl::glGetIntegerv(GL_MATRIX_MODE, &current);
  gl::glMatrixMode(GL_MODELVIEW);
  TXyzMatrix result = IdentityMatrix;
  gl::glGetDoublev(GL_MODELVIEW_MATRIX, result.m);
  gl::glMatrixMode(static_cast<GLenum>(current));
  TKVDevice::SetModelMatrix(result);
}

void TKvOglCanvas::PushModelMatrix() {
  if (!Activate()) return TKVDevice::PushModelMatrix();
  GLint current = GL_MODELVIEW;
  gl::glGetIntegerv(GL_MATRIX_MODE, &current);
  // The software copy is pushed only when the modelview stack is the one OpenGL pushes, so both
  // stacks keep the same depth.
  if (current == GL_MODELVIEW) TKVDevice::PushModelMatrix();
  gl::glPushMatrix();
}

void TKvOglCanvas::PopModelMatrix() {
  if (!Activate()) return TKVDevice::PopModelMatrix();
  GLint current = GL_MODELVIEW;
  gl::glGetIntegerv(GL_MATRIX_MODE, &current);
  if (current == GL_MODELVIEW) {
    // The software copy loads its matrix; the OpenGL pop then restores the same one.
    TKVDevice::PopModelMatrix();
  }
  gl::glPopMatrix();
}

// Without a context the scale is not recorded at all.
void TKvOglCanvas::SetScale(const TXyz &scale) {
  if (Activate()) TKVDevice::SetScale(scale);
}

void TKvOglCanvas::SetViewport(const TKvRect &viewport) {
  const TKvRect old = GetViewport();
  TKVDevice::SetViewport(viewport);
  if (!Activate()) return;
  // A new size usually means a resized window. Mesa's software renderer learns a drawable's new
  // size only at a swap; swapping here (which shows the last frame once more there) makes the
  // very next frame fill the whole window instead of the old size.
  const bool resized = RectWidth(viewport) != RectWidth(old) || RectHeight(viewport) != RectHeight(old);
  if (resized && !GetPainting() && RenderMode == kRenderModeRender)
    gl::glXSwapBuffers(static_cast<Display *>(gDisplay), Drawable);
  // A size beyond the range of GLsizei is limited to it (OpenGL limits it further to the largest
  // viewport it has); a negative one stays negative.
  gl::glViewport(viewport.Left, viewport.Top, SaturateInt32(RectWidth(viewport)),
                 SaturateInt32(RectHeight(viewport)));
}

void TKvOglCanvas::SetClockWise(bool clockWise) {
  TKVDevice::SetClockWise(clockWise);
  if (!Activate()) return;
  gl::glFrontFace(clockWise ? GL_CW : GL_CCW);
  CheckErrors();
}

// --- render mode and names

void TKvOglCanvas::SetRenderMode(int32_t mode) {
  // Only OpenGL's own modes go to glRenderMode; any other value is kept by the base alone and
  // changes nothing in OpenGL.
  const bool glMode = mode == GL_RENDER || mode == GL_FEEDBACK || mode == GL_SELECT;
  if (glMode && Activate()) gl::glRenderMode(static_cast<GLenum>(mode));
  TKVDevice::SetRenderMode(mode);
  CheckErrors();
}

void TKvOglCanvas::InitNames() {
  if (Activate()) gl::glInitNames();
}

void TKvOglCanvas::PrepareSelectBuffer() {
  if (Activate())
    gl::glSelectBuffer(static_cast<GLsizei>(SelectBuffer.size() / sizeof(GLuint)),
                       reinterpret_cast<GLuint *>(SelectBuffer.data()));
}

void TKvOglCanvas::PushNamePair(int32_t first, int32_t second) {
  // The base keeps the pair even when names are disabled or no context exists; OpenGL gets the two
  // names as separate stack entries, which PopNamePair pops together.
  TKVDevice::PushNamePair(first, second);
  if (NamesDisabled || !Activate()) return;
  gl::glPushName(static_cast<GLuint>(first));
  gl::glPushName(static_cast<GLuint>(second));
}

void TKvOglCanvas::PopNamePair() {
  TKVDevice::PopNamePair();
  if (NamesDisabled || !Activate()) return;
  gl::glPopName();
  gl::glPopName();
}

// --- lights

void TKvOglCanvas::AddLight(Tlight *light) {
  TKVDevice::AddLight(light);
  // The new light is last in the list and gets the next OpenGL light number: the third light gets
  // GL_LIGHT0 + 2.
  if (Activate()) light->LightNumber = GL_LIGHT0 + Lights.Count() - 1;
  auto *oglLight = dynamic_cast<TKVOglLight *>(light);
  // A light of this canvas type that has no canvas is tied to this one; the destructor unties it.
  if (oglLight != nullptr && oglLight->GetKvOglCanvas() == nullptr) oglLight->SetKvOglCanvas(this);
}

void TKvOglCanvas::AddDefaultLight() {
  auto *light = new TKVOglLight(nullptr);
  AddLight(light);
  light->SetAttenuation(15.0);
  light->SetEnabled(true);
  // Places the light left of and in front of the view, scaled by the viewport width in drawing
  // units: width 600 with UnitsPerCM 30 gives (-4, 0, 20). A UnitsPerCM of 0 counts as 1.
  const double w = static_cast<double>(GetViewportWidth());
  const double u = UnitsPerCM != 0 ? UnitsPerCM : 1.0;
  light->SetPosition(MakeXyz(-w / (5 * u), 0, w / u));
}

void TKvOglCanvas::RenumberLights() {
  if (!Activate()) return;
  for (int32_t i = 0; i < Lights.Count(); ++i) {
    auto *light = dynamic_cast<TKVOglLight *>(Lights.Light(i));
    if (light == nullptr) continue;
    // Each light is switched off under its old number and back on under its list position, keeping
    // its enabled state, so no stale OpenGL light number stays on.
    const bool enabled = light->GetEnabled();
    light->SetEnabled(false);
    light->LightNumber = GL_LIGHT0 + i;
    light->SetEnabled(enabled);
  }
}

void TKvOglCanvas::SetTriangleResolution(double value) {
  if (value != TriangleResolution) TriangleResolution = value;
}

void TKvOglCanvas::SetDefaultTriangleResolution(double value) {
  if (value == DefaultTriangleResolution) return;
  // Changing the default also changes the current resolution; setting the same value again changes
  // neither.
  DefaultTriangleResolution = value;
  SetTriangleResolution(value);
}

bool TKvOglCanvas::GetAutoCompile() const {
  return DisplayList->GetAutoCompile();
}

void TKvOglCanvas::SetAutoCompile(bool on) {
  DisplayList->SetAutoCompile(on);
}

// --- draw cycle

void TKvOglCanvas::BeginPaint() {
  // Paint calls made during an update do nothing; only a call at update count 0 clears, pushes and
  // later swaps.
  if (GetUpdateCount() != 0) return;
  // Makes the first Activate of the frame check the binding again.
  BoundForPaint = false;
  // The arena holds the transforms of one frame's polygons (for picking in that frame); without
  // this reset it would grow with every repaint of an unchanged scene.
  if (RenderMode == kRenderModeRender) TransformArena.Reset();
  // The texture matrix returns to identity and texturing is switched off at the start of every
  // frame.
  if (Activate()) LoadGLMatrix(GL_TEXTURE, IdentityMatrix);
  SetTexture(nullptr);
  TKVDevice::BeginPaint();
  // Only a render pass clears colour and depth; select and feedback passes leave the window
  // content alone.
  if (RenderMode == kRenderModeRender && Activate()) {
    TGLColor c;
    ColorToGLColor(BackgroundColor, c);
    gl::glClearColor(c[0], c[1], c[2], c[3]);
    gl::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CheckErrors();
  }
  // Matched by the PopModelMatrix in EndPaint, so the scene's matrix changes end with the frame.
  PushModelMatrix();
}

void TKvOglCanvas::EndPaint() {
  if (GetUpdateCount() != 0) return;
  TKVDevice::EndPaint();
  // Select and feedback passes produce no image, so only a render pass swaps.
  if (Activate() && Context != nullptr && RenderMode == kRenderModeRender)
    gl::glXSwapBuffers(static_cast<Display *>(gDisplay), Drawable);
  PopModelMatrix();
  BoundForPaint = false;
}

void TKvOglCanvas::PaintScene() {
  // Hidden-line mode draws the scene twice: outlines in the pen colour, then faces filled in the
  // background colour and pushed back by the polygon offset. With depth test GL_LESS a face covers
  // lines behind it but not its own edges, which lie slightly nearer than its fill.
  if (!HiddenLineMode) return TKVDevice::PaintScene();
  const bool lock = AttributeLock;
  // Unlocked so the setters below take effect; locked again before the scene runs, so its own
  // attribute calls cannot change the pass's pen, brush or mode.
  AttributeLock = false;
  if (Activate()) {
    gl::glEnable(GL_POLYGON_OFFSET_FILL);
    gl::glPolygonOffset(1.5f, 1.0f);
  }
  const TColor brush = BrushColor;
  // The brush is set first and the pen last, so the current colour and emission in the outline
  // pass are the pen colour.
  SetBrushColor(BackgroundColor);
  const TColor pen = PenColor;
  SetPenColor(pen);
  const bool lighting = Lighting;
  SetLighting(false);
  const int32_t polygonMode = PolygonMode;
  SetPolygonMode(GL_LINE);
  AttributeLock = true;
  const bool cull = CullFace;
  // With culling on, back faces neither draw outlines nor hide anything in either pass.
  SetCullFace(true);
  // Puts back what the passes changed, also when a pass fails.
  auto restore = [&]() {
    AttributeLock = lock;
    SetLighting(lighting);
    SetPolygonMode(polygonMode);
    SetBrushColor(brush);
    SetPenColor(pen);
    if (Activate()) gl::glDisable(GL_POLYGON_OFFSET_FILL);
    SetCullFace(cull);
  };
  try {
    TKVDevice::PaintScene();
    AttributeLock = false;
    SetLighting(false);
    SetBrushColor(BackgroundColor);
    AttributeLock = true;
    SetPolygonMode(GL_FILL);
    // The second pass fills the same scene with lighting off in the background colour, overwriting
    // the outline pixels that lie behind faces.
    TKVDevice::PaintScene();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TKvOglCanvas::Invalidate() {
  // A request during painting is ignored; otherwise the picking transforms are dropped and a
  // redraw is requested without clearing.
  if (GetPainting()) return;
  TransformArena.Reset();
  if (WindowHandle != nullptr) InvalidateWindow(nullptr, false);
}

// Draws one face given as a list of rings, the contour first and its holes after it.
void TKvOglCanvas::DrawPolygons(const TlistOFxyzArray &polygons) {
  if (polygons.Count() == 0) return;
  const int32_t mode = GetRenderMode();
  // Modes other than OpenGL's render, feedback and select fall back to the base's drawing.
  if (mode != kRenderModeRender && mode != kRenderModeFeedback && mode != kRenderModeSelect)
    return TKVDevice::DrawPolygons(polygons);
  if (!Activate()) return;
  // The stored transform's index is the outermost name pair, so a selection hit leads back to this
  // polygon's transform in TransformArena for the frame.
  PushNamePair(kTransformNameTag, StoreTransform());
  CheckErrors();
  // The contour's normal is negated when ClockWise is false, following the winding that
  // SetClockWise gives to glFrontFace.
  const double sign = ClockWise ? 1.0 : -1.0;
  const bool fill = PolygonMode == GL_FILL;
  TlistOFxyzArray pieces;
  const TlistOFxyzArray *rings = &polygons;
  TXyzBase textureBase = kIdentityBase;
  if (fill) {
    const TXyz n = XyzArrayNormal(polygons.Arrays(0));
    // A contour without area has no normal, so the face is skipped and only the transform pair
    // pushed so far is popped.
    if (FloatEqual(XyzLength(n), 0)) {
      PopNamePair();
      return;
    }
    const TXyz unit = XyzNormalize(n);
    gl::glNormal3d(sign * unit.x, sign * unit.y, sign * unit.z);
    CheckErrors();
    BaseOfContour(polygons.Arrays(0), textureBase);
    // The face is cut by DecomposeFace into pieces drawn each as one GL_POLYGON; a non-zero
    // TriangleResolution refines those pieces further with that value.
    if (TriangleResolution != 0) {
      TlistOFxyzArray coarse;
      DecomposeFace(polygons, coarse);
      RefinePieces(coarse, pieces, TriangleResolution);
    } else {
      DecomposeFace(polygons, pieces);
    }
    rings = &pieces;
  }
  // Tags 4000, 7000 and 5000 mark the three name pairs: a flag of 1, the list's address cut to 31
  // bits so it stays a non-negative int32, and the ring index.
  PushNamePair(4000, 1);
  PushNamePair(7000, static_cast<int32_t>(reinterpret_cast<uintptr_t>(&polygons) & 0x7FFFFFFF));
  for (int32_t i = 0; i < rings->Count(); ++i) {
    const TGrowArray &ring = rings->Arrays(i);
    PushNamePair(5000, i);
    gl::glBegin(fill ? GL_POLYGON : GL_LINE_LOOP);
    try {
      const TXyz *p = static_cast<const TXyz *>(ring.Items);
      int32_t count = ring.Count;
      // A closing point equal to the first is dropped because GL_LINE_LOOP and GL_POLYGON close
      // themselves: 5 points whose last repeats the first give 4 vertices.
      if (count > 1 && XyzEqual(p[count - 1], p[0])) --count;
      for (int32_t k = 0; k < count; ++k) {
        // Texture coordinates are the x and y of the vertex in the local frame of the contour's
        // plane.
        if (Texture != nullptr) {
          const TXyz t = BaseWorldToLocal(textureBase, p[k]);
          gl::glTexCoord2f(static_cast<GLfloat>(t.x), static_cast<GLfloat>(t.y));
        }
        gl::glVertex3d(p[k].x, p[k].y, p[k].z);
      }
    } catch (...) {
      // On an exception, glEnd and the ring's pop keep OpenGL's begin/end state and the name stack
      // balanced before rethrowing.
      gl::glEnd();
      PopNamePair();
      throw;
    }
    gl::glEnd();
    PopNamePair();
  }
  // Pops the 7000, 4000 and transform pairs, the reverse of their pushes.
  PopNamePair();
  PopNamePair();
  PopNamePair();
}

}  // namespace kv
