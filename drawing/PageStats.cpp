// What a plotter does with a drawing's layers on the page: how far it draws and how far it moves
// with the pen up.
#include <cmath>

#include "PageLayout.h"
#include "vislin/drawing/Plotter.h"

namespace vislin {
namespace {

TLayerStats LayerStats(const TPolylines &lines, const TPageLayout &layout) {
  TLayerStats s;
  s.strokes = lines.size();
  double drawn = 0;
  for (const TPolyline &l : lines) {
    ForEachFiniteRun(l, [&](const TXY *p, size_t count) {
      for (size_t i = 1; i < count; ++i) drawn += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    });
  }
  s.drawnMm = drawn * layout.mmPerUnit;
  s.travelMm = PenUpTravel(lines, PageCorner(layout)) * layout.mmPerUnit;
  return s;
}

}  // namespace

TPageStats PageStats(const TDrawing &drawing, const TStyle &style) {
  const TPageLayout layout = MakePageLayout(drawing, style);
  return {LayerStats(drawing.visible, layout), LayerStats(drawing.hidden, layout)};
}

}  // namespace vislin
