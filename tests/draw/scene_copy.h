// The polygons of a scene copied out of its flat arrays, for tests that look at them one by one.
#pragma once

#include <cstdint>
#include <vector>

#include "vislin/drawing/Scene.h"

namespace scene_copy {

struct TPolygonCopy {
  bool hole = false;
  std::vector<TXyz> points;
  std::vector<int32_t> vertexIds;
  std::vector<bool> internalEdge;
  int32_t line = 0;
  int32_t face = 0;
};

inline TPolygonCopy Copy(const vislin::TScenePolygon &p) {
  TPolygonCopy c;
  c.hole = p.hole;
  for (size_t k = 0; k < p.size(); ++k) {
    c.points.push_back(p.Point(k));
    c.vertexIds.push_back(p.vertexIds[k]);
    c.internalEdge.push_back(p.InternalEdge(k));
  }
  c.line = p.line;
  c.face = p.face;
  return c;
}

inline std::vector<TPolygonCopy> Polygons(const vislin::TScene &scene) {
  std::vector<TPolygonCopy> polygons;
  for (size_t i = 0; i < scene.PolygonCount(); ++i) polygons.push_back(Copy(scene.Polygon(i)));
  return polygons;
}

}  // namespace scene_copy
