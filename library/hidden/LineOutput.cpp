// Line output: every polygon's projected outline is walked with its mask and turned into pen moves
// and strokes. The hidden pass (only with ShowHiddenLines) comes first, so that visible strokes are
// drawn over hidden ones.
#include <cmath>

#include "hidden/HiddenBuffer.h"

namespace kv {

void TkvHiddenbuffer::Draw() {
  struct TDrawingScope {
    int32_t &counter;
    explicit TDrawingScope(int32_t &c) : counter(c) { ++counter; }
    ~TDrawingScope() { --counter; }
  } scope(Drawing);
  if (ShowHiddenLines)
    for (int32_t i = 0; i < Count(); ++i) DrawFace(i, true);
  for (int32_t i = 0; i < Count(); ++i) DrawFace(i, false);
}

void TkvHiddenbuffer::DrawFace(int32_t i, bool hiddenPass) {
  const THbufferItem &item = Items(i);
  const TGrowArray &points = item.Mask.Points2D;
  if (Busy || points.Count == 0) return;
  const TXY *p = GrowItems<TXY>(points);
  const TMask &mask = item.Mask.Mask;
  const int32_t n = points.Count;
  bool hidden = !mask.empty() && mask[0] < 0;
  size_t mi = 1;
  // A stroke when the current state belongs to this pass, otherwise a pen move.
  auto emit = [&](const TXY &q) {
    if (hidden == hiddenPass) {
      if (OnLineTo) OnLineTo(*this, hidden ? 0 : -1, q.x, q.y);
    } else if (OnMoveTo) {
      OnMoveTo(*this, q.x, q.y);
    }
  };
  for (int32_t k = 0; k <= n - 2; ++k) {
    if (k == 0) {
      if (OnMoveTo) OnMoveTo(*this, p[0].x, p[0].y);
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

}  // namespace kv
