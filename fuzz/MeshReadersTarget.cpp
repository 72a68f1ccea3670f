#include <string>
#include <string_view>

#include "ArrReader.h"
#include "FuzzTargets.h"
#include "LinesReader.h"
#include "ObjReader.h"
#include "Scene.h"
#include "StlReader.h"

namespace vislin_fuzz {

int MeshReaders(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
  try {
    vd::TScene scene;
    switch (data[0] % 4) {
      case 0:
        scene = vd::ReadArr(text, "f.arr");
        break;
      case 1:
        scene = vd::ReadObj(text, "f.obj");
        break;
      case 2:
        scene = vd::ReadStl(text, "f.stl");
        break;
      default: {
        for (const auto &line : vd::ReadLines(text, "f.txt"))
          FuzzCheck(line.size() >= 2, "lines of 2 points");
        return 0;
      }
    }
    for (const vd::TScenePolygon &p : scene.polygons) {
      FuzzCheck(p.points.size() == p.vertexIds.size(), "a vertex per point");
      for (int32_t id : p.vertexIds)
        FuzzCheck(id >= 0 && static_cast<size_t>(id) < scene.vertices.size(), "vertex ids valid");
    }
  } catch (const vd::TReadError &) {
  }
  return 0;
}

}  // namespace vislin_fuzz
