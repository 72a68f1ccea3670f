// Faces of mesh files as scene polygons. The engine takes planar polygons only, while OBJ faces
// with more than three corners need not be planar; such faces are split into triangles here, with
// the new diagonals marked so that they are never drawn as edges of the model.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CoordinatePrecision.h"
#include "vislin.h"
#include "vislin/drawing/Scene.h"

namespace vislin {

// How far (in model units) the points of a face of exact coordinates may lie off its plane before
// the face is split: 2e-9 times the diagonal of the bounding box of the vertices; 0 when there are
// none.
double PlanarityTolerance(const std::vector<TXyz> &vertices);

// How far the points of a face may lie off its plane before the face is split.
class TPlanarity {
 public:
  // The same bound for every face.
  explicit TPlanarity(double tolerance) : floor_(tolerance), cap_(tolerance) {}
  // For the vertices of a scene whose file gave them with the precision: a face is planar when its
  // points lie within what rounding its coordinates to that precision explains, kRoundingUnits
  // units of the last place at the magnitude of the face's largest coordinate; but always within
  // PlanarityTolerance(vertices), and never beyond 1e-5 of the diagonal of the vertices' bounding
  // box, where the engine's own tolerance would no longer hold such a face together.
  TPlanarity(const std::vector<TXyz> &vertices, const TCoordinatePrecision &precision);

  // The bound for the face of these points.
  double Of(const std::vector<TXyz> &points) const;

  // Rounding moves each coordinate by up to half a unit, a point off the plane by up to 0.87 unit
  // (half the sum of the unit normal's components) and the plane fitted to the points by as much
  // again.
  static constexpr double kRoundingUnits = 2;

 private:
  double floor_, cap_;
  TCoordinatePrecision precision_;
};

// Newell normal of the polygon (implicitly closed): twice its vector area, pointing to the side
// from which the points run counter-clockwise. Zero for a polygon without area.
TXyz NewellNormal(const std::vector<TXyz> &points);

// Largest distance of a point from the plane through the centroid of the points with the Newell
// normal. 0 for fewer than four points and for polygons whose Newell normal is zero.
double PlaneDeviation(const std::vector<TXyz> &points);

// Triangles covering the polygon, as index triples into points, each running in the polygon's
// winding. Ear clipping in the plane of the Newell normal, so concave polygons are covered
// correctly; a fan from point 0 when no ear can be found (an outline that crosses itself in that
// plane, or no area). Empty for fewer than three points.
std::vector<std::array<int32_t, 3>> Triangulate(const std::vector<TXyz> &points);

// Appends the face with the given mesh vertices (count indices into scene.vertices) to the scene's
// polygons. Triangles and faces with PlaneDeviation within the planarity's bound go in whole
// without internal edges; other faces go in as the triangles of Triangulate, with the diagonals
// (the edges that are not edges of the face) marked internal. Every piece gets line and face.
void AddFace(TScene &scene, const int32_t *vertexIds, size_t count, int32_t line, int32_t face,
             const TPlanarity &planarity);
inline void AddFace(TScene &scene, const int32_t *vertexIds, size_t count, int32_t line, int32_t face,
                    double tolerance) {
  AddFace(scene, vertexIds, count, line, face, TPlanarity(tolerance));
}

// Replaces every polygon of a scene of faces with at least three corners and no holes (a mesh) by
// what AddFace makes of it, in order: faces that are not planar within the planarity's bound
// become triangles. The scene is left as it is when every face is planar.
void SplitNonPlanarFaces(TScene &scene, const TPlanarity &planarity);

}  // namespace vislin
