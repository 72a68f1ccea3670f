// Line output: every polygon's projected outline is walked with its mask and turned into pen moves
// and strokes. The hidden pass (only with ShowHiddenLines) comes first, so that visible strokes are
// drawn over hidden ones.
#include <cassert>
#include <cmath>
#include <vector>

#include "hidden/HiddenBuffer.h"

namespace kv {

namespace {

// Walks an outline (closed or open) of n projected points with its mask and emits a pen move to
// its first point, then, per point and per toggle, a stroke when the state there belongs to this
// pass and a pen move otherwise.
void WalkOutline(TkvHiddenbuffer &b, const TXY *p, int32_t n, const double *mask, size_t maskSize,
                 bool hiddenPass) {
  bool hidden = maskSize > 0 && mask[0] < 0;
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
    while (mi < maskSize && k + 1 > std::fabs(mask[mi])) {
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
  if (Busy || !store_.Projected(i)) return;
  size_t maskSize = 0;
  const double *mask = store_.Mask(i, maskSize);
  const int32_t n = store_.CornerCount(i);
  // A polygon whose corners are consecutive points is walked in place; another's points are
  // gathered (on the stack for the usual few).
  if (store_.Consecutive(i)) {
    WalkOutline(*this, store_.Points2D() + store_.Corners(i)[0], n, mask, maskSize, hiddenPass);
    return;
  }
  constexpr int32_t kOnStack = 16;
  TXY onStack[kOnStack];
  std::vector<TXY> onHeap;
  TXY *p = onStack;
  if (n > kOnStack) {
    onHeap.resize(static_cast<size_t>(n));
    p = onHeap.data();
  }
  for (int32_t k = 0; k < n; ++k) p[k] = store_.Point2D(i, k);
  WalkOutline(*this, p, n, mask, maskSize, hiddenPass);
}

void TkvHiddenbuffer::DrawLine(int32_t i, bool hiddenPass) {
  const THbufferLine &line = Lines(i);
  if (Busy || line.Points2D.size() < 2) return;
  WalkOutline(*this, line.Points2D.data(), static_cast<int32_t>(line.Points2D.size()), line.Mask.data(),
              line.Mask.size(), hiddenPass);
}

}  // namespace kv
