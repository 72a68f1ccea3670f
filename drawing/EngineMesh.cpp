#include "EngineMesh.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace vislin {

void ToEnginePoints(const TView &view, const std::vector<TXyz> &vertices, std::vector<TXyz> &points) {
  if (&points != &vertices) points.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) points[i] = view.ToEngine(vertices[i]);
}

TEngineMesh AddSceneMesh(int32_t handle, const TScene &scene, const TXyz *enginePoints) {
  const size_t faces = scene.PolygonCount();
  if (faces > static_cast<size_t>(INT32_MAX) || scene.vertices.size() > static_cast<size_t>(INT32_MAX))
    throw std::length_error("more than 2^31 - 1 polygons or vertices for the engine");
  // The engine reads a size per face, negative for a hole; a mesh of triangles alone needs none.
  std::vector<int32_t> sizes;
  bool triangles = scene.CornerCount() == 3 * faces;
  for (size_t f = 0; f < faces && triangles; ++f) triangles = !scene.IsHole(f);
  if (!triangles) {
    sizes.resize(faces);
    for (size_t f = 0; f < faces; ++f) {
      const auto size = static_cast<int32_t>(scene.PolygonSize(f));
      sizes[f] = scene.IsHole(f) ? -size : size;
    }
  }
  TEngineMesh mesh;
  // Each face's polygon index or refusal; then, in place, the scene polygon of each index.
  std::vector<int32_t> &polygons = mesh.sceneIndex;
  polygons.resize(faces);
  const auto start = std::chrono::steady_clock::now();
  const int32_t stored = KVSDAddMesh(handle, static_cast<int32_t>(scene.vertices.size()), enginePoints,
                                     static_cast<int32_t>(faces), triangles ? nullptr : sizes.data(),
                                     scene.Corners(), polygons.data());
  mesh.engineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (stored < 0) throw std::runtime_error(std::string("the engine failed: ") + KVLastError());
  std::vector<int32_t>().swap(sizes);
  bool contourStored = false;
  int32_t accepted = 0;
  for (size_t f = 0; f < faces; ++f) {
    const int32_t index = polygons[f];
    const bool hole = scene.IsHole(f);
    if (!hole || contourStored) mesh.corners += scene.PolygonSize(f);
    if (!hole) contourStored = index >= 0;
    if (index < 0) {
      ++mesh.skipped;
      continue;
    }
    // A fresh buffer numbers the polygons it stores from 0 in the order given; index <= f, so the
    // entry written has been read.
    if (index != accepted) throw std::runtime_error("the engine numbered the polygons out of order");
    polygons[static_cast<size_t>(accepted++)] = static_cast<int32_t>(f);
  }
  if (accepted != stored) throw std::runtime_error("the engine stored other polygons than it reported");
  polygons.resize(static_cast<size_t>(accepted));
  polygons.shrink_to_fit();
  return mesh;
}

}  // namespace vislin
