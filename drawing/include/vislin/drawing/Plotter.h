// Strokes made ready for a pen plotter: drawn in an order that keeps pen-up travel short, without
// strokes too short to plot, hidden lines dashed as real strokes; and the lengths a plotter user
// compares (drawn length, pen-up travel).
#pragma once

#include <cstddef>

#include "vislin.h"
#include "vislin/drawing/Export.h"
#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Style.h"

namespace vislin {

// The polylines in an order a pen plotter draws with little pen-up travel, starting at start:
// greedy nearest neighbour (the nearest end of a polyline not yet drawn, which is then drawn from
// that end; a closed polyline may be entered at any of its points and is then drawn round from
// there), then 2-opt moves (a run of polylines drawn backwards) and Or-opt moves (one to three
// polylines taken elsewhere, either way round) while they shorten the travel, in at most two
// passes and within a budget of work that grows linearly with the number of polylines (layers of
// more than 250,000 polylines get nearest neighbour alone). The result never has more travel than
// the given order, which is kept when it is as good. Points, 3D points and kinds go with their
// polylines; polylines with a missing or non-finite end come last, in their order. The result
// depends only on the input.
VISLIN_DRAWING_API TPolylines OrderStrokes(const TPolylines &lines, const TXY &start);

// Pen-up travel of drawing the polylines in their order: from start to the first polyline, then
// from the end of each to the start of the next (non-finite points are skipped), in drawing units.
VISLIN_DRAWING_API double PenUpTravel(const TPolylines &lines, const TXY &start);

// The polylines cut into dashes: along each polyline, onLength drawn, offLength left out, and so
// on, the pattern going on round its corners (a dash that turns a corner is one polyline with the
// corner in it) and starting afresh at each polyline; the last dash is what is left of the
// polyline. Kinds are kept, 3D points interpolated along their segments. Lengths in drawing units;
// they must be positive and finite (std::invalid_argument otherwise).
VISLIN_DRAWING_API TPolylines DashStrokes(const TPolylines &lines, double onLength, double offLength);

// How a drawing's strokes are made ready for the page (PlotterDrawing).
enum class TStrokeOrder {
  kNone,     // as the drawing has them
  kPlotter,  // OrderStrokes, per layer, from the page's top left corner
};

enum class TDashes {
  kStyle,     // the writers dash hidden lines by the line style (SVG stroke-dasharray, cairo dashes)
  kGeometry,  // hidden lines cut into real dash strokes, which every format and plotter shows
};

struct TPlotterOptions {
  TStrokeOrder order = TStrokeOrder::kPlotter;
  double minLengthMm = 0;  // strokes shorter than this on the page are left out
  TDashes dashes = TDashes::kStyle;
};

// The drawing as it goes onto the page of style (laid out as the writers lay it out): strokes
// shorter than options.minLengthMm on the page dropped, each layer ordered, and with kGeometry
// and style.showHidden and style.dashHidden the hidden lines cut into dashes of kDashOnMm and
// kDashOffMm on the page (write the result with style.dashHidden false then, so that they are not
// dashed twice). Dropping strokes can only make the page's scale larger, so what is kept is at
// least minLengthMm long on the final page. Pass the drawing with std::move when it is not needed
// afterwards, so that its memory is given back as the page's drawing is made; a drawing passed as
// it is stays unchanged and is not copied. Throws std::invalid_argument for a negative or
// non-finite minLengthMm, std::runtime_error for a style that leaves no room for a drawing.
VISLIN_DRAWING_API TDrawing PlotterDrawing(TDrawing &&drawing, const TStyle &style,
                                           const TPlotterOptions &options);
VISLIN_DRAWING_API TDrawing PlotterDrawing(const TDrawing &drawing, const TStyle &style,
                                           const TPlotterOptions &options);

// Lengths of one layer on the page, in millimetres.
struct TLayerStats {
  size_t strokes = 0;
  double drawnMm = 0;   // pen down
  double travelMm = 0;  // pen up: from the page's top left corner to the first stroke, and between strokes
};

struct TPageStats {
  TLayerStats visible, hidden;
};

// The lengths of the drawing's layers on the page of style, as a plotter draws them in their
// order (the hidden layer counted whether or not style.showHidden). Throws std::runtime_error for a
// style that leaves no room for a drawing.
VISLIN_DRAWING_API TPageStats PageStats(const TDrawing &drawing, const TStyle &style);

}  // namespace vislin
