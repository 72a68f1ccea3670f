// A scene handed to the engine in one call (KVSDAddMesh): the polygons' corners as the scene holds
// them, over its vertices made engine points once each, and which polygons the engine took.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vislin.h"
#include "vislin/drawing/Scene.h"
#include "vislin/drawing/View.h"

namespace vislin {

// What the engine took of a scene.
struct TEngineMesh {
  // The scene polygon of each polygon the engine stored, in the engine's order (its numbering).
  std::vector<int32_t> sceneIndex;
  // Polygons the engine refused: degenerate ones, and holes of a refused contour (or of none).
  int32_t skipped = 0;
  // Corners of the polygons the engine judged on their own, the holes of a refused contour left
  // out.
  size_t corners = 0;
  double engineSeconds = 0;  // inside the engine's call
};

// The scene's vertices as the engine gets them (view.ToEngine), written over points, which may be
// the scene's own vertex array (then the scene no longer holds model points).
void ToEnginePoints(const TView &view, const std::vector<TXyz> &vertices, std::vector<TXyz> &points);

// Adds every polygon of the scene to the empty engine buffer of handle in one call, in the scene's
// order, holes after their contours; enginePoints are the scene's vertices as ToEnginePoints makes
// them, index for index. Each polygon is judged as its own KVSDAddContour or KVSDAddHole would
// judge it, and a hole whose contour was refused is refused too. Throws std::runtime_error when the
// engine fails (the reason in its words), std::length_error for a scene of more than 2^31 - 1
// polygons or vertices.
TEngineMesh AddSceneMesh(int32_t handle, const TScene &scene, const TXyz *enginePoints);

}  // namespace vislin
