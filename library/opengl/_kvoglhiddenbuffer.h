// TOglhiddenbuffer: the OpenGL engine's contour buffer. It keeps planar 3D contours with their
// holes and draws them into a window through an OpenGL canvas in hidden-line mode: every ring as
// an outline in the pen colour, every face pushed slightly back and filled in the background
// colour, so the depth buffer erases each stretch of an edge that lies behind a front face.
//
// The buffer owns its canvas, the canvas's display list and its contours. The contours reach the
// canvas through Tmygrob, a scene object hung below the canvas's StdGround that draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/_KVdeviceGrob.h"
#include "geometry/PointLists.h"

namespace kv {

class TKvOglCanvas;
class TOglDisplayList;
class TOglhiddenbuffer;

// The scene object that paints a buffer's contours.
class Tmygrob : public TKvGrob {
  KV_DECLARE_CLASS(Tmygrob)
 public:
  explicit Tmygrob(TComponent *owner = nullptr) : TKvGrob(owner) {}
  // The buffer whose contours are drawn (nullptr: nothing is drawn).
  TOglhiddenbuffer *Buffer = nullptr;
  // Draws every contour of the buffer on the canvas, in the buffer's order.
  void PaintContent() override;

 protected:
  ~Tmygrob() override = default;
};

class TOglhiddenbuffer {
 public:
  // Creates the canvas on window (an X window id; nullptr binds nothing), hangs the scene object
  // below it, and sets the buffer's defaults: white background, black pen, hidden-line mode on,
  // one extra light, the first light disabled at (1, 1, 5), AutoCompile off.
  explicit TOglhiddenbuffer(TWindowHandle window);
  // Clears, then frees the display list, the canvas (with its context and lights) and the scene
  // object.
  virtual ~TOglhiddenbuffer();
  TOglhiddenbuffer(const TOglhiddenbuffer &) = delete;
  TOglhiddenbuffer &operator=(const TOglhiddenbuffer &) = delete;

  // Removes every contour (each freed once) and marks the display list invalid.
  virtual void Clear();
  // Copies n points into a new contour, which becomes the current one. Returns the running
  // number of this call among all adds since the last Clear. Requests no redraw.
  int32_t AddContour(int32_t n, const TXyz *points);
  // Copies n points into a new hole of the current contour and returns the running number as
  // AddContour. Without a current contour nothing is stored and the result is -1.
  int32_t AddHole(int32_t n, const TXyz *points);

  // Opens (true) or closes (false) a change bracket; a redraw is requested when the count
  // returns to 0.
  void SetChanging(bool changing);
  int32_t GetChangeCount() const { return ChangeCount; }
  // Requests a redraw: the window is invalidated without erasing.
  void Changed();
  // Takes the view, inside a change bracket.
  void ProjectionBaseChanged(const TXyzBase &base);
  // The canvas's viewport (and with it the OpenGL viewport and the scale).
  void SetViewPort(const TKvRect &rect);
  // One complete frame into the window.
  void Draw();

  bool GetClockWise() const;
  // A different value marks the display list invalid, sets the front-face winding and redraws.
  void SetClockWise(bool clockWise);
  // Whether hidden lines are removed; true on a new buffer.
  bool GetHiddenLineRemoval() const { return HiddenLineFlag; }
  // Stores the flag, switches the canvas's hidden-line mode and redraws. Switching on is
  // ignored when OpenGL offers no polygon offset.
  void SetHiddenLineRemoval(bool on);
  double GetUnitsPerCM() const;
  void SetUnitsPerCM(double value);
  TColor GetPenColor() const;
  void SetPenColor(TColor color);

  TKvOglCanvas *Canvas() const { return Canvas_; }
  // The drawing order: one entry per add; a hole's entry refers to its contour again.
  const std::vector<TlistOFxyzArray *> &ContourList() const { return List; }

 private:
  Tmygrob *Grob = nullptr;
  int32_t ChangeCount = 0;
  bool LastChange = false;
  bool HiddenLineFlag = false;
  TlistOFxyzArray *Current = nullptr;
  std::vector<TlistOFxyzArray *> List;
  std::vector<std::unique_ptr<TlistOFxyzArray>> Owned;  // each contour once
  std::unique_ptr<TOglDisplayList> DisplayList;
  TKvOglCanvas *Canvas_ = nullptr;
};

}  // namespace kv
