// Line output: every polygon's projected outline is walked with its mask and turned into pen moves
// and strokes. The hidden pass (only with ShowHiddenLines) comes first, so that visible strokes are
// drawn over hidden ones.
#include <cassert>
#include <cmath>

#include "hidden/HiddenBuffer.h"

namespace kv {

namespace {

// Walks an outline (closed or open) of n projected points with its mask and emits a pen move to
// its first point, then, per point and per toggle, a stroke when the state there belongs to this
// pass and a pen move otherwise.
void WalkOutline(TkvHiddenbuffer &b, const TXY *p, int32_t n, const TMask &mask, bool hiddenPass) {
  bool hidden = !mask.empty() && mask[0] < 0;
  size_t mi = 1;
  auto emit = [&](const TXY &q) {
    if (hidden == hiddenPass) {
      if (b.OnLineTo) b.OnLineTo(b, hidden ? 0 : -1, q.x, q.y);
    } else if (b.OnMoveTo) {
      b.OnMoveTo(b, q.x, q.y);
    }
  };
  for (int32_t k = 0; k <= n - 2; ++k) {
    if (k == 0) {
      if (b.OnMoveTo) b.OnMoveTo(b, p[0].x, p[0].y);
    } else {
      emit(p[k]);
    }
    while (mi < mask.size() && k + 1 > std::fabs(mask[mi])) {
      double f = std::fabs(mask[mi]) - k;
      emit(TXY{p[k].x + (p[k + 1].x - p[k].x) * f, p[k].y + (p[k + 1].y - p[k].y) * f});
      ++mi;
      hidden = !hidden;
    }
  }
  emit(p[n - 1]);
}

}  // namespace

void TkvHiddenbuffer::Draw() {
  struct TDrawingScope {
    int32_t &counter;
    explicit TDrawingScope(int32_t &c) : counter(c) { ++counter; }
    ~TDrawingScope() {
      --counter;
      assert(counter >= 0);
    }
  } scope(Drawing);
  // Each pass draws the polygons, then the lines.
  if (ShowHiddenLines) {
    for (int32_t i = 0; i < Count(); ++i) DrawFace(i, true);
    for (int32_t i = 0; i < LineCount(); ++i) DrawLine(i, true);
  }
  for (int32_t i = 0; i < Count(); ++i) DrawFace(i, false);
  for (int32_t i = 0; i < LineCount(); ++i) DrawLine(i, false);
}

void TkvHiddenbuffer::DrawFace(int32_t i, bool hiddenPass) {
  const THbufferItem &item = Items(i);
  const TGrowArray &points = item.Mask.Points2D;
  if (Busy || points.Count == 0) return;
  WalkOutline(*this, GrowItems<TXY>(points), points.Count, item.Mask.Mask, hiddenPass);
}

void TkvHiddenbuffer::DrawLine(int32_t i, bool hiddenPass) {
  const THbufferLine &line = Lines(i);
  if (Busy || line.Points2D.size() < 2) return;
  WalkOutline(*this, line.Points2D.data(), static_cast<int32_t>(line.Points2D.size()), line.Mask, hiddenPass);
}

}  // namespace kv
