// SVG output: a plain SVG 1.1 document in millimetres whose Inkscape layers hold the hidden and
// the visible lines (by kind too, on request).
#pragma once

#include <string>

#include "ByteSink.h"
#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Style.h"

namespace vislin {

// The drawing as an SVG 1.1 document laid out by MakePageLayout: width and height in mm, a viewBox
// in mm, y flipped so the drawing is upright. A <title> holds style.title (XML-escaped, invalid
// UTF-8 replaced). Layers are <g> elements with ids and Inkscape labels "hidden" (first, under the
// other, present only when style.showHidden; dashed when style.dashHidden) and "visible", or
// with TLayers::kKind those of LayersOf ("hidden crease", id "hidden-crease", ...); each polyline
// is one <polyline> (split where a point is not finite). Throws std::runtime_error for an
// invalid style (colors not #rrggbb, negative strokes, no room between the margins).
std::string RenderSvg(const TDrawing &drawing, const TStyle &style);

// The same document written to out (flushed at the end). The style is checked before anything is
// written.
void WriteSvg(const TDrawing &drawing, const TStyle &style, TByteSink &out);

// Throws what RenderSvg throws for the drawing and style, without writing anything.
void CheckSvg(const TDrawing &drawing, const TStyle &style);

// CleanText(text) with &, <, >, " and ' escaped for XML character data and attribute values.
std::string EscapeXml(const std::string &text);

}  // namespace vislin
