// TKvOglCanvas: the device rendered through OpenGL into an X11 window. It creates and owns a GLX
// rendering context on the bound window and turns every state change of the device into the
// matching OpenGL call. Contours are drawn as outlines or as filled, decomposed faces. The
// hidden-line mode draws the scene twice: outlines in the pen colour first, then the faces in the
// background colour, pushed back in depth by a polygon offset, so that the depth buffer erases
// every line behind a face while each face's own outline survives.
//
// Platform: the window handle is an X11 window id (cast to TWindowHandle). The canvases share one
// X display connection of the library's own, opened from DISPLAY on first use (OglCanvasDisplay).
// The window's visual is fixed when the window is created; binding checks it and reports
// "error SetPixelFormat" when it is not RGBA, double-buffered, with 24 colour bits, a depth buffer
// of 24 bits or more and 8 stencil bits. All OpenGL, GLX and Xlib calls go through the run-time
// tables of opengl/kvopengl.h; this header keeps the X11 types out.
//
// The canvas brings two helpers of its own (opengl/_KvOglCanvasLight.h): TKVOglLight, the light a
// fresh canvas adds by default, and TOglDisplayList, its compiled-drawing cache.
#pragma once

#include <cstdint>
#include <string>

#include "framework/_KVdevice.h"

namespace kv {

class TOglDisplayList;

// Texts of the OpenGL error reports.
constexpr const char *kGLErrorUnknownText = "Unbekannter Fehler ";
constexpr const char *kSetPixelFormatErrorText = "error SetPixelFormat";

// The message ReportGLError shows for code; empty for 0.
std::string GLErrorText(uint32_t code);

// The X display connection the canvases share, opened from DISPLAY on first use; nullptr when no
// X server or no Xlib is reachable. The result is a Display*.
void *OglCanvasDisplay();
// Closes the shared connection when no canvas has a window bound; returns whether it is closed.
bool CloseOglCanvasDisplay();

class TKvOglCanvas : public TKVDevice {
  KV_DECLARE_CLASS(TKvOglCanvas)
 public:
  // An unbound canvas with the OpenGL display list and the material hook installed.
  explicit TKvOglCanvas(TComponent *owner = nullptr);

  // --- window binding
  // Device behaviour; then, when active, the default light, culling, shading, depth function,
  // select buffer and selection initialisation.
  void HandleCreated() override;
  // Releases the rendering context, then the device behaviour.
  void HandleDestroyed() override;
  // Binds the window's drawable and context first, then the device behaviour.
  void SetWindowHandle(TWindowHandle handle) override;
  // Makes the canvas's context current when needed; whether a rendering context exists.
  bool Activate() override;

  // --- attributes
  // Locked; stores, sets the material emission, then the OpenGL colour.
  void SetBrushColor(TColor color) override;
  // Locked; stores, sets the material emission, then the OpenGL colour.
  void SetPenColor(TColor color) override;
  // Locked; accepts solid and hollow only; hollow makes faces transparent.
  void SetBrushStyle(TBrushStyle style) override;
  // Locked; sets the line stipple of the style.
  void SetPenStyle(TPenStyle style) override;
  // Locked; glLineWidth.
  void SetLineWidth(int32_t width) override;
  // glPolygonMode for both faces, then stores (not locked).
  void SetPolygonMode(int32_t mode) override;
  // Locked; stores the texture and switches texturing off without one.
  void SetTexture(Tkvbitmap *texture) override;
  // Reports the pending OpenGL error while a context exists.
  void CheckErrors() override;
  // glEnable / glDisable(GL_DEPTH_TEST).
  void SetDepthTest(bool on) override;
  // glEnable / glDisable(GL_LIGHTING); switching on with no lights adds the default light.
  void SetLighting(bool on) override;
  // When active, glEnable / glDisable(GL_CULL_FACE).
  void SetCullFace(bool on) override;
  // XOR overlay on or off; off swaps the buffers when not painting.
  void SetOverlayMode(bool on) override;

  // --- matrices and view
  // Stores; when active loads the matrix into GL_PROJECTION.
  void SetProjectionMatrix(const TXyzMatrix &matrix) override;
  // Stores; when active loads the matrix into GL_MODELVIEW.
  void SetModelMatrix(const TXyzMatrix &matrix) override;
  // glMultMatrixd, then reads the OpenGL model-view matrix back as the device's model matrix.
  void MultModelMatrix(const TXyzMatrix &matrix) override;
  // Pushes the software copy (in GL_MODELVIEW mode) and the OpenGL matrix.
  void PushModelMatrix() override;
  // Pops the software copy (in GL_MODELVIEW mode) and the OpenGL matrix.
  void PopModelMatrix() override;
  // The device behaviour, only when active.
  void SetScale(const TXyz &scale) override;
  // Device behaviour, then glViewport(left, top, width, height) when active.
  void SetViewport(const TKvRect &viewport) override;
  // Stores and sets the front face winding.
  void SetClockWise(bool clockWise) override;

  // --- render mode and names
  // glRenderMode for the OpenGL modes when active, then the device behaviour.
  void SetRenderMode(int32_t mode) override;
  // When active, glInitNames.
  void InitNames() override;
  // Hands the device's select buffer to OpenGL.
  void PrepareSelectBuffer() override;
  // Device behaviour, then two glPushName (nothing while names are disabled).
  void PushNamePair(int32_t first, int32_t second) override;
  // Device behaviour, then two glPopName (nothing while names are disabled).
  void PopNamePair() override;

  // --- lights
  // Device behaviour; numbers the light and attaches an unattached OpenGL light to the canvas.
  void AddLight(Tlight *light) override;

  // --- draw cycle
  // Resets the texture, installs the view, clears colour and depth, pushes the model matrix.
  void BeginPaint() override;
  // The device's scene paint, or the two-pass hidden-line paint when the mode is on.
  void PaintScene() override;
  // Ends painting, swaps the buffers and pops the model matrix.
  void EndPaint() override;
  // Resets the transform arena and asks for a repaint without erasing (nothing while painting).
  void Invalidate() override;
  // Draws a contour list (ring 0 outer, further rings holes) as outlines or decomposed faces.
  void DrawPolygons(const TlistOFxyzArray &polygons) override;

  // --- canvas operations
  // Releases the current drawable and context and binds window (nullptr: none).
  void BindDeviceContext(TWindowHandle window);
  // Checks the visual of window; reports "error SetPixelFormat" when it falls short. Returns
  // whether the visual supports OpenGL at all.
  bool SetupPixelFormat(TWindowHandle window);
  // Locked; the OpenGL colour of color with the canvas's alpha.
  void SetColor(TColor color);
  // Locked, only when active; stores the opacity and switches blending.
  void SetAlpha(double alpha);
  double GetAlpha() const { return Alpha; }
  // Sends the device material to OpenGL (only when active).
  void ApplyMaterial();
  // Creates, adds and enables an OpenGL light placed left of and before the view.
  void AddDefaultLight();
  // Gives every OpenGL light the number GL_LIGHT0 + its index (only when active).
  void RenumberLights();
  // Reads glGetError once and shows the message of a non-zero code.
  void ReportGLError();
  // Distance of the eye from the projection base's origin along its z axis: 0, as the canvas
  // projects in parallel.
  double EyeDistance() const { return 0.0; }
  // Frees the text display lists (none are built yet).
  void DeleteFontLists() {}
  // Stores the refinement size of filled pieces (0: no refinement).
  void SetTriangleResolution(double value);
  double GetTriangleResolution() const { return TriangleResolution; }
  // Stores the value and makes it the triangle resolution when it differs.
  void SetDefaultTriangleResolution(double value);
  double GetDefaultTriangleResolution() const { return DefaultTriangleResolution; }
  // The display list's AutoCompile flag.
  bool GetAutoCompile() const;
  void SetAutoCompile(bool on);
  // The bound drawable (X window id, 0 for none) and whether a rendering context exists.
  unsigned long GetDrawable() const { return Drawable; }
  bool HasRenderingContext() const { return Context != nullptr; }

 protected:
  // Unbinds the window, detaches the lights and the display list, then the device destructor.
  ~TKvOglCanvas() override;
  // Clears the window area with exposures (erase) or sends it an Expose event (no erase).
  void InvalidateWindow(const TKvRect *rect, bool erase) override;
  // Flushes the requests to the X server.
  void UpdateWindow() override;
  // The size of the bound X window; the base rectangle without one.
  TKvRect GetWindowClientRect() const override;

 private:
  unsigned long Drawable = 0;  // the X window of the device context
  void *Context = nullptr;     // the GLXContext
  bool BoundForPaint = false;  // the context was made current for the frame being painted
  double Alpha = 1.0;
  double TriangleResolution = 0.0;
  double DefaultTriangleResolution = 2.0;
  TColor LastColor = kColorBlack;
};

}  // namespace kv
