// DXF output: an AutoCAD R12 ASCII drawing in millimetres, for CAD programs (LibreCAD, QCAD,
// FreeCAD and AutoCAD itself).
#pragma once

#include <string>

#include "ByteSink.h"
#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Style.h"

namespace vislin {

// The drawing as an R12 DXF file laid out by MakePageLayout, coordinates in millimetres with y up
// from the bottom left corner of the page ($INSUNITS 4; $LIMMIN/$LIMMAX and $EXTMIN/$EXTMAX span
// the page). The tables define the linetypes CONTINUOUS and HIDDEN (dashed as the other formats
// dash hidden lines) and a layer for each of LayersOf: VISIBLE and HIDDEN, or VISIBLE_SILHOUETTE,
// HIDDEN_CREASE and so on, plus the layer 0 every DXF drawing has. Hidden layers have the
// linetype HIDDEN (CONTINUOUS when style.dashHidden is off); layer colours are the AutoCAD colours
// 1 to 9 nearest to the style's (black and white are colour 7). A polyline of two points is a
// LINE, a longer one a POLYLINE with its VERTEX entities and SEQEND (split where a point is not
// finite). Throws std::runtime_error for an invalid style, as RenderSvg does.
std::string RenderDxf(const TDrawing &drawing, const TStyle &style);

// The same file written to out (flushed at the end). The style is checked before anything is
// written.
void WriteDxf(const TDrawing &drawing, const TStyle &style, TByteSink &out);

// Throws what RenderDxf throws for the drawing and style, without writing anything.
void CheckDxf(const TDrawing &drawing, const TStyle &style);

// The AutoCAD colour index (1 to 9) nearest to "#rrggbb"; black and white give 7, the colour that
// CAD programs show in contrast to their background.
int NearestAci(const std::string &color);

}  // namespace vislin
