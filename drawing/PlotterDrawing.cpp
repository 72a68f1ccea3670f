// A drawing made ready for its page and a pen plotter: strokes too short to plot left out, each
// layer in plotting order, hidden lines dashed as strokes when asked.
#include <cmath>
#include <stdexcept>
#include <utility>

#include "PageLayout.h"
#include "vislin/drawing/Plotter.h"

namespace vislin {
namespace {

// Length of the polyline's runs of finite points, in drawing units.
double FiniteLength(const TPolyline &line) {
  double length = 0;
  ForEachFiniteRun(line, [&](const TXY *p, size_t count) {
    for (size_t i = 1; i < count; ++i) length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  });
  return length;
}

TPolylines WithoutShort(const TPolylines &lines, double minLength) {
  TPolylines kept;
  for (const TPolyline &l : lines)
    if (!(FiniteLength(l) < minLength))
      kept.Add(l.points.data(), l.points.size(), l.kind, l.points3d.empty() ? nullptr : l.points3d.data());
  return kept;
}

}  // namespace

TXY PageCorner(const TPageLayout &layout) {
  return {layout.originX - layout.offsetXMm / layout.mmPerUnit,
          layout.originY + layout.offsetYMm / layout.mmPerUnit};
}

namespace {

// in: the drawing; own: the same drawing when it may be taken apart, else null.
TDrawing MakePlotterDrawing(const TDrawing &in, TDrawing *own, const TStyle &style,
                            const TPlotterOptions &options) {
  if (!(options.minLengthMm >= 0 && std::isfinite(options.minLengthMm)))
    throw std::invalid_argument("the least stroke length must be a finite number of millimetres, 0 or more");
  TPageLayout layout = MakePageLayout(in, style);
  const TDrawing *from = &in;
  TDrawing kept;
  if (options.minLengthMm > 0) {
    const double minLength = options.minLengthMm / layout.mmPerUnit;
    kept.visible = WithoutShort(in.visible, minLength);
    kept.hidden = WithoutShort(in.hidden, minLength);
    from = own = &kept;
    layout = MakePageLayout(kept, style);
  }
  // Each layer ordered into the result, or taken over (copied when it is not the drawing's own).
  const auto layer = [&](TPolylines TDrawing::*lines, bool order) {
    if (order) {
      TPolylines ordered = OrderStrokes(from->*lines, PageCorner(layout));
      if (own) own->*lines = TPolylines();
      return ordered;
    }
    if (own) return TPolylines(std::move(own->*lines));
    return TPolylines(from->*lines);
  };
  TDrawing out;
  const bool order = options.order == TStrokeOrder::kPlotter;
  out.visible = layer(&TDrawing::visible, order);
  out.hidden = layer(&TDrawing::hidden, order && style.showHidden);
  if (options.dashes == TDashes::kGeometry && style.showHidden && style.dashHidden) {
    // Hidden lines lie within the outline of the visible ones, so their dashes mostly leave the
    // page as it is; when a gap takes away a point that bounds the page, the dashes are cut again
    // for the page they give, so that they have their lengths on the page that is written.
    TPolylines whole = std::move(out.hidden);
    out.hidden = DashStrokes(whole, kDashOnMm / layout.mmPerUnit, kDashOffMm / layout.mmPerUnit);
    const TPageLayout dashed = MakePageLayout(out, style);
    if (dashed.mmPerUnit != layout.mmPerUnit)
      out.hidden = DashStrokes(whole, kDashOnMm / dashed.mmPerUnit, kDashOffMm / dashed.mmPerUnit);
  }
  return out;
}

}  // namespace

TDrawing PlotterDrawing(TDrawing &&drawing, const TStyle &style, const TPlotterOptions &options) {
  TDrawing own = std::move(drawing);
  return MakePlotterDrawing(own, &own, style, options);
}

TDrawing PlotterDrawing(const TDrawing &drawing, const TStyle &style, const TPlotterOptions &options) {
  return MakePlotterDrawing(drawing, nullptr, style, options);
}

}  // namespace vislin
