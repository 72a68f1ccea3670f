// The device's side of selection and of scene objects: the name stack, the render mode, measuring
// objects on the screen, and what a change of an object asks of the window.
#include <algorithm>
#include <cmath>
#include <exception>

#include "framework/_KVdevice.h"
#include "framework/_KVdeviceGround.h"

namespace kv {

namespace {
// Pixels a measured screen rectangle grows by on every side.
constexpr int32_t kPixelMargin = 2;
}  // namespace

// --- selection names

void TKVDevice::LoadSelectName(int32_t name) {
  // The top name is replaced rather than pushed. With an empty stack there is nothing to replace,
  // so the device's error check runs instead.
  if (HitList.empty()) {
    CheckErrors();
    return;
  }
  HitList.back() = name;
}

void TKVDevice::PushSelectName(int32_t name) {
  // Pushes outside select mode are dropped, and PopSelectName drops its pops in the same modes, so
  // the stack stays balanced across modes.
  if (GetRenderMode() == kRenderModeSelect) HitList.push_back(name);
}

void TKVDevice::PopSelectName() {
  if (GetRenderMode() != kRenderModeSelect) return;
  if (HitList.empty()) {
    CheckErrors();
    return;
  }
  HitList.pop_back();
}

void TKVDevice::PushNamePair(int32_t first, int32_t second) {
  // NamesDisabled skips pushes and pops alike, so the pairs stay matched.
  if (NamesDisabled) return;
  PushSelectName(first);
  PushSelectName(second);
}

void TKVDevice::PopNamePair() {
  if (NamesDisabled) return;
  PopSelectName();
  PopSelectName();
}

void TKVDevice::InsertHit(const std::vector<int32_t> &record) {
  // A hit record is appended whole to HitList, after the names already on it.
  HitList.insert(HitList.end(), record.begin(), record.end());
}

void TKVDevice::SetRenderMode(int32_t mode) {
  RenderMode = mode;
  // Entering select mode starts a fresh pick: the buffer is zeroed and the count and names are
  // cleared. Other modes keep them, so results stay readable after the pick.
  if (mode != kRenderModeSelect) return;
  std::fill(SelectBuffer.begin(), SelectBuffer.end(), 0);
  HitCount = 0;
  HitList.clear();
}

// --- measuring

TXYi TKVDevice::ToWindow(const TXyz &p) const {
  double w = 1;
  TXyz q = TransformPointW(MatrixMultiply(GetModelMatrix(), GetProjectionMatrix()), p, w);
  // Homogeneous divide, skipped when w is near zero. The result maps -1..1 onto the viewport with
  // y flipped: for viewport (0, 0, 200, 100), q = (0, 0) gives (100, 50) and q = (1, 1) gives
  // (200, 0).
  if (std::fabs(w) > 1e-12) q = XyzScale(q, 1 / w);
  const TKvRect v = GetViewport();
  const double x = v.Left + (q.x + 1) / 2 * static_cast<double>(RectWidth(v));
  const double y = v.Top + (1 - q.y) / 2 * static_cast<double>(RectHeight(v));
  return MakeXYi(RoundToInt32(x), RoundToInt32(y));
}

void TKVDevice::DrawPolygons(const TlistOFxyzArray &polygons) {
  const int32_t mode = GetRenderMode();
  // Polygons are used only by picking and measuring passes; render passes return at once.
  if (mode != kRenderModeSelect && mode != kRenderModeScreenRect && mode != kRenderModeExtent) return;
  for (int32_t r = 0; r < polygons.Count(); ++r) {
    const TGrowArray &ring = polygons.Arrays(r);
    const TXyz *points = static_cast<const TXyz *>(ring.Items);
    std::vector<TXYi> screen;
    for (int32_t i = 0; i < ring.Count; ++i) {
      if (mode == kRenderModeExtent) {
        const TXyz q = TransformPoint(GetModelMatrix(), points[i]);
        // Extent mode collects model-space bounds, and the first point seeds both corners. screen
        // stays empty, so the ring is skipped below.
        if (ExtentEmpty) ExtentMin = ExtentMax = q;
        ExtentMin =
            MakeXyz(std::min(ExtentMin.x, q.x), std::min(ExtentMin.y, q.y), std::min(ExtentMin.z, q.z));
        ExtentMax =
            MakeXyz(std::max(ExtentMax.x, q.x), std::max(ExtentMax.y, q.y), std::max(ExtentMax.z, q.z));
        ExtentEmpty = false;
      } else {
        screen.push_back(ToWindow(points[i]));
      }
    }
    if (screen.empty()) continue;
    int32_t left = screen[0].x, right = screen[0].x, top = screen[0].y, bottom = screen[0].y;
    for (const TXYi &p : screen) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    // Example: PickPoint (10, 10) with PickSize 3 touches a box spanning x 12..20, since 13 >= 12.
    // Each touching ring adds one to HitCount.
    if (mode == kRenderModeSelect) {
      // Software hit test: the pick square touches the ring's screen box.
      if (PickPoint.x + PickSize >= left && PickPoint.x - PickSize <= right &&
          PickPoint.y + PickSize >= top && PickPoint.y - PickSize <= bottom)
        ++HitCount;
      continue;
    }
    // The first measured ring seeds MeasuredRect; later rings widen it.
    if (MeasuredEmpty) MeasuredRect = TKvRect{left, top, right, bottom};
    MeasuredRect = TKvRect{std::min(MeasuredRect.Left, left), std::min(MeasuredRect.Top, top),
                           std::max(MeasuredRect.Right, right), std::max(MeasuredRect.Bottom, bottom)};
    MeasuredEmpty = false;
    if (OnPolygonOut) OnPolygonOut(this, screen);
  }
}

TKvRect TKVDevice::ScreenBoundsOf(TKvGrob *obj) {
  const int32_t mode = GetRenderMode();
  const bool painting = GetPainting();
  // A measure started during a paint (a change made while drawing) leaves the paint's flag on.
  SetRenderMode(kRenderModeScreenRect);
  SetPainting(true);
  // If nothing is drawn, MeasuredRect stays (0, 0, 0, 0) and the result is (-2, -2, 2, 2).
  MeasuredRect = TKvRect{};
  MeasuredEmpty = true;
  PushModelMatrix();
  try {
    if (obj != nullptr) {
      // The object is drawn under the view and the frames of its ancestors.
      SetModelMatrix(ViewMatrix());
      if (TKvEntity *parent = obj->GetParentEntity()) MultModelMatrix(parent->GetWorldMatrix());
      obj->PaintWith(this);
    }
  } catch (const std::exception &) {
  }
  // Errors of the measuring paint are swallowed, so the matrix, mode and painting flag are always
  // restored.
  PopModelMatrix();
  SetRenderMode(mode);
  SetPainting(painting);
  // The margin is applied in 64 bits and saturated, so a side at INT32_MIN stays there instead of
  // wrapping.
  return TKvRect{SaturateInt32(int64_t{MeasuredRect.Left} - kPixelMargin),
                 SaturateInt32(int64_t{MeasuredRect.Top} - kPixelMargin),
                 SaturateInt32(int64_t{MeasuredRect.Right} + kPixelMargin),
                 SaturateInt32(int64_t{MeasuredRect.Bottom} + kPixelMargin)};
}

void TKVDevice::InvalidateObject(TKvGrob *obj) {
  const TKvRect rect = ScreenBoundsOf(obj);
  // Without a window control, only the measurement happens.
  if (WinControl != nullptr) InvalidateWindow(&rect, true);
}

bool TKVDevice::IsInTree(const TKvGrob *obj, const TKVground *ground) {
  return obj != nullptr && ground != nullptr && (obj == ground || obj->IsDescendantOf(ground));
}

void TKVDevice::ObjectChanging(TKvGrob *obj) {
  // Nothing happens when the device cannot be activated.
  if (obj == nullptr || !Activate()) return;
  // Quick-ground objects are drawn in XOR overlay, so drawing the old image again before the
  // change erases it, and ObjectChanged draws the new one. Every other object has its area
  // invalidated.
  if (IsInTree(obj, QuickGround)) {
    SetOverlayMode(true);
    obj->Repaint();
    SetOverlayMode(false);
    return;
  }
  InvalidateObject(obj);
}

void TKVDevice::ObjectChanged(TKvGrob *obj) {
  if (obj == nullptr || !Activate()) return;
  if (IsInTree(obj, QuickGround)) {
    SetOverlayMode(true);
    obj->PaintWith(this);
    SetOverlayMode(false);
    return;
  }
  // After a change, only objects under the standard ground are invalidated, at their new bounds.
  if (IsInTree(obj, StdGround)) InvalidateObject(obj);
}

}  // namespace kv
