// A mesh scene from the caller's arrays, made as the OBJ reader makes one from a file.
#include <cmath>
#include <stdexcept>
#include <string>

#include "FaceSplit.h"
#include "vislin/drawing.h"

namespace vislin {

TScene MeshScene(const TXyz *vertices, size_t vertexCount, const int32_t *corners, const uint32_t *faceSizes,
                 size_t faceCount) {
  if (vertexCount > 0 && !vertices)
    throw std::invalid_argument("no vertex array for " + std::to_string(vertexCount) + " vertices");
  if (faceCount > 0 && (!faceSizes || !corners))
    throw std::invalid_argument("no corner arrays for " + std::to_string(faceCount) + " faces");
  if (vertexCount > static_cast<size_t>(INT32_MAX))
    throw std::invalid_argument("more than 2^31 - 1 vertices");
  TScene scene;
  for (size_t i = 0; i < vertexCount; ++i) {
    const TXyz &p = vertices[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      throw std::invalid_argument("vertex " + std::to_string(i) + " is not finite");
  }
  // Every face checked first, then all of them go into the scene's arrays in one go.
  size_t cornerCount = 0;
  for (size_t f = 0; f < faceCount; ++f) {
    const size_t size = faceSizes[f];
    // Faces are numbered from 1, as faces of files are.
    const auto face = [f] { return "face " + std::to_string(f + 1); };
    if (size < 3)
      throw std::invalid_argument(face() + ": " + std::to_string(size) + " corners (at least 3 needed)");
    for (size_t k = 0; k < size; ++k) {
      const int32_t id = corners[cornerCount + k];
      if (id < 0 || static_cast<size_t>(id) >= vertexCount)
        throw std::invalid_argument(face() + ": vertex index " + std::to_string(id) + " out of range (" +
                                    std::to_string(vertexCount) + " vertices)");
    }
    cornerCount += size;
  }
  scene.vertices.assign(vertices, vertices + vertexCount);
  scene.AddFaces(corners, faceSizes, faceCount, 1);
  scene.counterClockwiseFront = true;
  scene.meshFormat = true;
  scene.upAxis = TUpAxis::kY;
  scene.facesRead = static_cast<int32_t>(faceCount);
  // The same splitting of faces that are not planar as for OBJ files, the coordinates taken as exact.
  SplitNonPlanarFaces(scene, TPlanarity(PlanarityTolerance(scene.vertices)));
  return scene;
}

}  // namespace vislin
