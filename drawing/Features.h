// The edges a draughtsman draws (boundaries, silhouettes, creases), or every edge, made from the engine's
// results: projected points and visibility masks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Scene.h"
#include "vislin/drawing/Style.h"
#include "vislin/drawing/View.h"

namespace vislin {

// Only boundary edges (used by one face), silhouettes (between a face towards the viewer and one
// facing away), creases (the faces' normals differ by more than creaseDeg) and edges shared by more
// than two faces (where solids touch) that are a crease or a silhouette of one of the solids there:
// two faces that lie on one another back to back, the wall where two solids touch face to face,
// are no surface, and a surface that goes on flat across such an edge has no line there. Never the
// diagonals of split faces. Each edge is drawn once, from a face that faces the viewer when there
// is one. The hidden stretches are left out unless withHidden. Each piece has the kind that made it
// drawn: kBoundary, kSilhouette or kCrease; at an edge of more than two faces a silhouette of one
// of the solids there wins over a crease of another. With view3d the points get their 3D points
// (model units). With cutEnds, the points where a drawn edge's visibility changes inside it are
// appended (see AddEdgePieces), whether or not the hidden stretches are drawn.
TDrawing FeatureDrawing(const TScene &scene, const TPolygonResults &results, double creaseDeg,
                        bool withHidden = true, const TView *view3d = nullptr,
                        std::vector<TXY> *cutEnds = nullptr);

// Every edge of every polygon (diagonals of split faces too, as the engine's own drawing has them)
// as pieces of kind kEdge, from the engine's masks; the hidden stretches only withHidden. With
// view3d the points get their 3D points (model units).
TDrawing AllEdgeDrawing(const TScene &scene, const TPolygonResults &results, bool withHidden,
                        const TView *view3d = nullptr);

}  // namespace vislin
