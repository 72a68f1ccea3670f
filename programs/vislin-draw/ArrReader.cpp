// The contour text format read strictly into a scene: the client module groups and parses the
// blocks, this file turns them into polygons with shared vertices.
#include "ArrReader.h"

#include <map>
#include <tuple>

#include "_KVUtils.h"

namespace vd {

TScene ReadArr(std::string_view data, const std::string &fileName) {
  TScene scene;
  scene.counterClockwiseFront = true;
  scene.meshFormat = false;
  std::map<std::tuple<double, double, double>, int32_t> vertexOf;
  auto vertexId = [&](const TXyz &p) {
    const auto inserted =
        vertexOf.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int32_t>(scene.vertices.size()));
    if (inserted.second) scene.vertices.push_back(p);
    return inserted.first->second;
  };
  try {
    ContourLines(
        SplitTextLines(data),
        [&](const TContourBlock &block) {
          TScenePolygon polygon;
          polygon.hole = block.hole;
          polygon.points = block.points;
          if (polygon.points.size() >= 2) {
            const TXyz &a = polygon.points.front(), &b = polygon.points.back();
            if (a.x == b.x && a.y == b.y && a.z == b.z) polygon.points.pop_back();
          }
          for (const TXyz &p : polygon.points) polygon.vertexIds.push_back(vertexId(p));
          polygon.internalEdge.assign(polygon.points.size(), false);
          polygon.line = block.firstLine;
          polygon.face = block.number;
          scene.polygons.push_back(std::move(polygon));
        },
        true);
  } catch (const EContourFormatError &e) {
    throw TReadError(fileName, e.line(), 0, e.what());
  }
  scene.facesRead = static_cast<int32_t>(scene.polygons.size());
  return scene;
}

}  // namespace vd
