// The contour text format read strictly into a scene: the client module groups and parses the
// blocks, this file turns them into polygons with shared vertices.
#include "ArrReader.h"

#include <map>
#include <tuple>

#include "MeshText.h"
#include "_KVUtils.h"

namespace vd {
namespace {

// The client module's message for the user's terminal: a malformed number is shown as the other
// readers show a token (shortened, control characters as '?'), and no other control character of
// the file gets through either.
std::string ShownMessage(const std::string &message) {
  const std::string prefix = "malformed number \"";
  if (message.size() > prefix.size() && message.compare(0, prefix.size(), prefix) == 0 &&
      message.back() == '"') {
    const std::string_view number(message.data() + prefix.size(), message.size() - prefix.size() - 1);
    return "malformed number " + Quoted(number, '"');
  }
  return Printable(message);
}

}  // namespace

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
    throw TReadError(fileName, e.line(), 0, ShownMessage(e.what()));
  }
  scene.facesRead = static_cast<int32_t>(scene.polygons.size());
  return scene;
}

}  // namespace vd
