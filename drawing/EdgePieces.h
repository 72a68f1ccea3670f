// The visible and hidden stretches of one polygon edge as drawing pieces, with their 3D points when
// asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Scene.h"
#include "vislin/drawing/View.h"

namespace vislin {

// Adds the stretches of edge k (from corner k to corner k + 1) of the polygon with engine result r
// and scene polygon poly to the drawing as two-point pieces of the kind, the hidden ones only
// withHidden. With view3d each point gets its 3D point in model units: the point of the polygon's
// edge that the view projects onto it. With cutEnds, the points where the edge's visibility changes
// inside it (farther than kStrokeTolerance from both its ends on the drawing) are appended: there
// a face in front cuts the line off, and it goes on hidden (or visible again).
void AddEdgePieces(const TPolygonResult &r, const TScenePolygon &poly, int32_t k, TStrokeKind kind,
                   bool withHidden, const TView *view3d, TDrawing &out, std::vector<TXY> *cutEnds = nullptr);

}  // namespace vislin
