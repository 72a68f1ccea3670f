// Synthetic scenes for the benchmarks: lists of planar polygons, each given by its points (not
// closed). Every outline runs counter-clockwise when seen from outside its solid (right-handed
// normal pointing outwards), so a buffer showing them needs ClockWise false. Every scene fits in
// the cube [-halfSize, halfSize]^3.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "vislin.h"

namespace bench {

using Polygon = std::vector<TXyz>;
using Scene = std::vector<Polygon>;

// A cubic grid of ceil(polygons / 6) separated cubes, 6 quads each.
Scene CubeGrid(int32_t polygons, double halfSize);

// Two partly overlapping UV spheres of about polygons / 2 faces each: quads between the stacks and
// triangles around the poles.
Scene UvSpheres(int32_t polygons, double halfSize);

// polygons random convex quads of random size, position and orientation. Their size shrinks as
// their number grows, so that the depth complexity of the picture stays about the same.
Scene RandomQuads(int32_t polygons, double halfSize, uint32_t seed);

// polygons / 6 boxes of random size and orientation whose neighbours pass through each other: the
// scene of parts that overlap, with many intersection lines.
Scene OverlappingBoxes(int32_t polygons, double halfSize, uint32_t seed);

// Detail in one place or spread out: 20 quads that span the scene, staggered in depth at its back,
// and polygons - 20 small random quads in front of them. Spread, the small quads fill the scene's
// width; clustered, they fill 0.1 % of it, shrunk with it, so that both scenes have about the same
// pairs of overlapping boxes.
Scene DetailScene(int32_t polygons, double halfSize, bool clustered, uint32_t seed);

// The height of the generated terrains over the point (x, y) of the square [-1, 1]^2.
inline double TerrainHeight(double x, double y) {
  return 0.15 * std::sin(3.1 * x) * std::cos(2.3 * y) + 0.05 * std::sin(11.0 * x + 7.0 * y);
}

// A height-field terrain of about triangles triangles over [-halfSize, halfSize]^2: a grid of cells
// of two triangles each, counter-clockwise seen from above, as make_terrain writes it.
Scene Terrain(int32_t triangles, double halfSize);

}  // namespace bench
