// HPGL output: pen moves for pen plotters and the cutters and engravers that read plotter files.
#pragma once

#include <string>

#include "ByteSink.h"
#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Style.h"

namespace vislin {

// Plotter units per millimetre (of 0.025 mm each, HPGL's own).
constexpr int kHpglUnitsPerMm = 40;

// The drawing as HPGL laid out by MakePageLayout: "IN;", then for each layer of LayersOf that has
// strokes its pen ("SP1;" visible, "SP2;" hidden, or TLayer::Pen by kind) and each polyline as
// "PU x,y;" to its start and "PD x,y,...;" through its points (at most kHpglPointsPerPd a
// command), integer plotter units with y up from the bottom left corner of the page; the end is
// "PU;SP0;". Points that round to the one before are left out (a polyline that rounds to a single
// point is a dot, "PD" to where the pen is). Hidden lines are drawn with their own pen, solid: a
// plotter draws what its pen holds. Each command ends its line. Throws std::runtime_error for an
// invalid style, as RenderSvg does.
std::string RenderHpgl(const TDrawing &drawing, const TStyle &style);

// Most points of one PD command, within what the buffers of old plotters take.
constexpr size_t kHpglPointsPerPd = 32;

// The same file written to out (flushed at the end). The style is checked before anything is
// written.
void WriteHpgl(const TDrawing &drawing, const TStyle &style, TByteSink &out);

// Throws what RenderHpgl throws for the drawing and style, without writing anything.
void CheckHpgl(const TDrawing &drawing, const TStyle &style);

}  // namespace vislin
