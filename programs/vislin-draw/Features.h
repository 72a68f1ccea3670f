// The edges a draughtsman draws (boundaries, silhouettes, creases), made from the engine's results:
// projected points and visibility masks.
#pragma once

#include <cstdint>
#include <vector>

#include "Drawing.h"
#include "Scene.h"

namespace vd {

// What the engine computed for one polygon it accepted.
struct TPolygonResult {
  int32_t scenePolygon = 0;   // index into TScene::polygons
  std::vector<TXY> points2d;  // projected points, closed as the engine stores them
  std::vector<double> mask;   // +1/-1, then the positions where visibility flips
  bool front = false;         // its face faces the viewer
};

// Calls piece(from, to, visible) for the stretches of edge k (from point k to point k+1) that the
// mask splits it into, in order, as positions along the polygon; stretches of no length are left out.
template <class TPiece>
void ForEachEdgePiece(const std::vector<double> &mask, int32_t k, TPiece piece) {
  bool visible = mask.empty() || mask[0] > 0;
  size_t t = 1;
  while (t < mask.size() && mask[t] < k) visible = !visible, ++t;
  double from = k;
  for (; t < mask.size() && mask[t] < k + 1; ++t) {
    if (mask[t] > from) piece(from, mask[t], visible);
    from = mask[t];
    visible = !visible;
  }
  if (k + 1 > from) piece(from, static_cast<double>(k + 1), visible);
}

// Only boundary edges (used by one face), silhouettes (between a face towards the viewer and one
// facing away), creases (the faces' normals differ by more than creaseDeg) and edges shared by more
// than two faces (where solids touch) that are a crease or a silhouette of one of the solids there:
// two faces that lie on one another back to back, the wall where two solids touch face to face,
// are no surface, and a surface that goes on flat across such an edge has no line there. Never the
// diagonals of split faces. Each edge is drawn once, from a face that faces the viewer when there
// is one.
TDrawing FeatureDrawing(const TScene &scene, const std::vector<TPolygonResult> &results, double creaseDeg);

}  // namespace vd
