#include "Scenes.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "geometry/VectorMath.h"

namespace bench {
namespace {

const double kPi = 3.14159265358979323846;

using vislin::vec::Add;
using vislin::vec::Cross;
using vislin::vec::Scale;
using vislin::vec::Unit;

// The parallelogram o, o+u, o+u+v, o+v; its normal is u x v.
Polygon Quad(const TXyz &o, const TXyz &u, const TXyz &v) {
  return {o, Add(o, u), Add(Add(o, u), v), Add(o, v)};
}

void AddCube(Scene &scene, const TXyz &lo, double size) {
  const TXyz x{size, 0, 0}, y{0, size, 0}, z{0, 0, size};
  const TXyz hi = Add(lo, TXyz{size, size, size});
  scene.push_back(Quad(TXyz{hi.x, lo.y, lo.z}, y, z));  // +x
  scene.push_back(Quad(lo, z, y));                      // -x
  scene.push_back(Quad(TXyz{lo.x, hi.y, lo.z}, z, x));  // +y
  scene.push_back(Quad(lo, x, z));                      // -y
  scene.push_back(Quad(TXyz{lo.x, lo.y, hi.z}, x, y));  // +z
  scene.push_back(Quad(lo, y, x));                      // -z
}

// The box with corner o and edges x, y, z (a right-handed set), outlines counter-clockwise seen
// from outside.
void AddBox(Scene &scene, const TXyz &o, const TXyz &x, const TXyz &y, const TXyz &z) {
  scene.push_back(Quad(Add(o, x), y, z));
  scene.push_back(Quad(o, z, y));
  scene.push_back(Quad(Add(o, y), z, x));
  scene.push_back(Quad(o, x, z));
  scene.push_back(Quad(Add(o, z), x, y));
  scene.push_back(Quad(o, y, x));
}

void AddUvSphere(Scene &scene, const TXyz &centre, double radius, int32_t slices, int32_t stacks) {
  // Point of stack line i (0 at the north pole, stacks at the south pole) and slice line j.
  auto at = [&](int32_t i, int32_t j) {
    double theta = kPi * i / stacks, phi = 2 * kPi * j / slices;
    return Add(centre,
               Scale(TXyz{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)},
                     radius));
  };
  for (int32_t i = 0; i < stacks; ++i) {
    for (int32_t j = 0; j < slices; ++j) {
      if (i == 0)
        scene.push_back({at(0, 0), at(1, j), at(1, j + 1)});
      else if (i == stacks - 1)
        scene.push_back({at(i, j), at(stacks, 0), at(i, j + 1)});
      else
        scene.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
}

}  // namespace

Scene CubeGrid(int32_t polygons, double halfSize) {
  const int32_t cubes = (polygons + 5) / 6;
  int32_t side = 1;
  while (side * side * side < cubes) ++side;
  const double spacing = 2 * halfSize / side;
  Scene scene;
  scene.reserve(static_cast<size_t>(cubes) * 6);
  for (int32_t c = 0; c < cubes; ++c) {
    TXyz lo{-halfSize + spacing * (c % side), -halfSize + spacing * (c / side % side),
            -halfSize + spacing * (c / (side * side))};
    AddCube(scene, lo, 0.6 * spacing);
  }
  return scene;
}

Scene UvSpheres(int32_t polygons, double halfSize) {
  // A sphere of s slices and s / 2 stacks has s * s / 2 faces.
  const int32_t slices = std::max(4, static_cast<int32_t>(std::lround(std::sqrt(polygons))));
  const int32_t stacks = std::max(3, (polygons / 2 + slices / 2) / slices);
  Scene scene;
  const double r = 0.6 * halfSize, d = 0.4 * halfSize;
  AddUvSphere(scene, TXyz{-d, -d, -d}, r, slices, stacks);
  AddUvSphere(scene, TXyz{d, d, d}, r, slices, stacks);
  return scene;
}

Scene RandomQuads(int32_t polygons, double halfSize, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  // The quads together cover about 4 times the area of a face of the box.
  const double meanSize = 2 * halfSize * std::sqrt(4.0 / polygons);
  Scene scene;
  scene.reserve(static_cast<size_t>(polygons));
  for (int32_t q = 0; q < polygons; ++q) {
    const double c = halfSize - meanSize;
    const TXyz centre{c * unit(rng), c * unit(rng), c * unit(rng)};
    TXyz normal;
    do normal = TXyz{unit(rng), unit(rng), unit(rng)};
    while (normal.x * normal.x + normal.y * normal.y + normal.z * normal.z < 0.01);
    normal = Unit(normal);
    const TXyz helper = std::fabs(normal.x) < 0.9 ? TXyz{1, 0, 0} : TXyz{0, 1, 0};
    const TXyz u = Unit(Cross(helper, normal)), v = Cross(normal, u);
    const double size = meanSize * (0.5 + fraction(rng));
    // Four corners at increasing angles around the centre: a star-shaped, hence simple, outline.
    Polygon quad;
    for (int32_t k = 0; k < 4; ++k) {
      double angle = kPi / 2 * (k + 0.3 * unit(rng));
      double radius = size * (0.6 + 0.4 * fraction(rng)) / std::sqrt(2.0);
      quad.push_back(
          Add(centre, Add(Scale(u, radius * std::cos(angle)), Scale(v, radius * std::sin(angle)))));
    }
    scene.push_back(quad);
  }
  return scene;
}

Scene DetailScene(int32_t polygons, double halfSize, bool clustered, uint32_t seed) {
  constexpr int32_t kSpanning = 20;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  Scene scene;
  scene.reserve(static_cast<size_t>(std::max(polygons, kSpanning)));
  // The spanning quads: each a little tilted, in the back half of the box, wound counter-clockwise
  // seen from +z.
  for (int32_t q = 0; q < kSpanning; ++q) {
    const double z = -halfSize * (0.5 + 0.45 * q / kSpanning);
    const double tx = 0.05 * unit(rng), ty = 0.05 * unit(rng);
    Polygon quad;
    for (const auto &c : {std::pair<double, double>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
      quad.push_back(
          TXyz{c.first * halfSize, c.second * halfSize, z + halfSize * 0.4 * (tx * c.first + ty * c.second)});
    scene.push_back(quad);
  }
  // The small quads, made in a box of half size 1, flattened in depth and scaled uniformly into
  // their region in front, so that both scenes look alike at their own scale.
  const double width = clustered ? halfSize * 1e-3 : halfSize;
  const TXyz centre =
      clustered ? TXyz{0.3 * halfSize, -0.2 * halfSize, 0.3 * halfSize} : TXyz{0, 0, 0.3 * halfSize};
  for (Polygon quad : RandomQuads(std::max(0, polygons - kSpanning), 1.0, seed + 1)) {
    for (TXyz &p : quad)
      p = TXyz{centre.x + p.x * width, centre.y + p.y * width, centre.z + 0.3 * p.z * width};
    scene.push_back(quad);
  }
  return scene;
}

Scene Terrain(int32_t triangles, double halfSize) {
  const int32_t n = std::max(1, static_cast<int32_t>(std::lround(std::sqrt(triangles / 2.0))));
  auto at = [&](int32_t i, int32_t j) {
    const double x = 2.0 * i / n - 1, y = 2.0 * j / n - 1;
    return TXyz{x * halfSize, y * halfSize, TerrainHeight(x, y) * halfSize};
  };
  Scene scene;
  scene.reserve(2 * static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      const TXyz a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      scene.push_back({a, b, c});
      scene.push_back({a, c, d});
    }
  return scene;
}

Scene OverlappingBoxes(int32_t polygons, double halfSize, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  const int32_t boxes = (polygons + 5) / 6;
  // Edges of 0.4 to 1.1 times the mean spacing of the boxes' centres: most boxes overlap a few others.
  const double spacing = 2 * halfSize / std::cbrt(static_cast<double>(boxes));
  Scene scene;
  scene.reserve(static_cast<size_t>(boxes) * 6);
  for (int32_t b = 0; b < boxes; ++b) {
    TXyz axis;
    do axis = TXyz{unit(rng), unit(rng), unit(rng)};
    while (axis.x * axis.x + axis.y * axis.y + axis.z * axis.z < 0.01);
    const TXyz w = Unit(axis);
    const TXyz helper = std::fabs(w.x) < 0.9 ? TXyz{1, 0, 0} : TXyz{0, 1, 0};
    const TXyz u = Unit(Cross(helper, w)), v = Cross(w, u);
    const TXyz x = Scale(u, spacing * (0.4 + 0.7 * fraction(rng)));
    const TXyz y = Scale(v, spacing * (0.4 + 0.7 * fraction(rng)));
    const TXyz z = Scale(w, spacing * (0.4 + 0.7 * fraction(rng)));
    const double c = halfSize - 1.5 * spacing;
    const TXyz centre{c * unit(rng), c * unit(rng), c * unit(rng)};
    const TXyz o = Add(centre, Scale(Add(Add(x, y), z), -0.5));
    AddBox(scene, o, x, y, z);
  }
  return scene;
}

}  // namespace bench
