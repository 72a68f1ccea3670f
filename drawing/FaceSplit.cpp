#include "FaceSplit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/VectorMath.h"

namespace vislin {
namespace {

using vec::Cross;
using vec::Dot;
using vec::Sub;
constexpr auto Scaled = vec::Scale;

TXyz Centroid(const std::vector<TXyz> &points) {
  TXyz sum{0, 0, 0};
  for (const TXyz &p : points) sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
  return Scaled(sum, 1.0 / static_cast<double>(points.size()));
}

struct TPoint2 {
  double x, y;
};

// z of the cross product of (b - a) and (c - a): positive when a, b, c run counter-clockwise.
double Turn(const TPoint2 &a, const TPoint2 &b, const TPoint2 &c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Inside the counter-clockwise triangle a, b, c or on its border.
bool InTriangle(const TPoint2 &p, const TPoint2 &a, const TPoint2 &b, const TPoint2 &c) {
  return Turn(a, b, p) >= 0 && Turn(b, c, p) >= 0 && Turn(c, a, p) >= 0;
}

bool SamePoint(const TPoint2 &a, const TPoint2 &b) {
  return a.x == b.x && a.y == b.y;
}

std::vector<std::array<int32_t, 3>> Fan(int32_t count) {
  std::vector<std::array<int32_t, 3>> triangles;
  for (int32_t i = 1; i + 1 < count; ++i) triangles.push_back({0, i, i + 1});
  return triangles;
}

// The diagonal of the bounding box of the vertices; 0 when there are none.
double Diagonal(const std::vector<TXyz> &vertices) {
  if (vertices.empty()) return 0;
  TXyz low = vertices[0], high = vertices[0];
  for (const TXyz &p : vertices) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  const TXyz d = Sub(high, low);
  return std::sqrt(Dot(d, d));
}

}  // namespace

// The engine decides depths with a tolerance of 1e-8 of the scene's extent: 1e-5 once vislin-draw
// has scaled the scene so that the half diagonal of its bounding box is 1000 (kSceneRadius). A face
// whose points lie off its plane by a good part of that makes the engine see its own corners in
// front of or behind it. With 2e-9 times the diagonal, a face kept whole has all its points within
// 4e-6 engine units of its plane, well inside the engine's tolerance, while faces that are planar up
// to the rounding of double arithmetic (about 1e-16 relative) are never split.
double PlanarityTolerance(const std::vector<TXyz> &vertices) {
  return 2e-9 * Diagonal(vertices);
}

// Faces of a file are planar only up to the rounding of its numbers: a quad of a torus written
// with six decimals lies off its plane by up to a few 1e-7. Such a face, kept whole, is off its
// plane by a few times the engine's tolerance at most, which the engine's rules for faces that
// meet along an edge absorb; splitting it would draw its diagonals with --edges all. The bound
// stops at 1e-5 of the diagonal, far below anything a drawing shows.
TPlanarity::TPlanarity(const std::vector<TXyz> &vertices, const TCoordinatePrecision &precision)
    : floor_(PlanarityTolerance(vertices)), cap_(1e-5 * Diagonal(vertices)), precision_(precision) {}

double TPlanarity::Of(const std::vector<TXyz> &points) const {
  if (precision_.decimalUnit <= 0 && precision_.significantUnit <= 0) return floor_;
  double magnitude = 0;
  for (const TXyz &p : points)
    magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  return std::max(floor_, std::min(cap_, kRoundingUnits * precision_.UnitAt(magnitude)));
}

TXyz NewellNormal(const std::vector<TXyz> &points) {
  if (points.size() < 3) return {0, 0, 0};
  // Relative to the first point, so that faces far from the origin lose no precision.
  const TXyz origin = points[0];
  TXyz n{0, 0, 0};
  for (size_t i = 0; i < points.size(); ++i) {
    const TXyz a = Sub(points[i], origin);
    const TXyz b = Sub(points[(i + 1) % points.size()], origin);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

double PlaneDeviation(const std::vector<TXyz> &points) {
  if (points.size() < 4) return 0;
  const TXyz n = NewellNormal(points);
  const double length = std::sqrt(Dot(n, n));
  if (!(length > 0)) return 0;
  const TXyz unit = Scaled(n, 1 / length);
  const TXyz center = Centroid(points);
  double deviation = 0;
  for (const TXyz &p : points) deviation = std::max(deviation, std::fabs(Dot(Sub(p, center), unit)));
  return deviation;
}

std::vector<std::array<int32_t, 3>> Triangulate(const std::vector<TXyz> &points) {
  const auto count = static_cast<int32_t>(points.size());
  if (count < 3) return {};
  if (count == 3) return {{0, 1, 2}};
  const TXyz n = NewellNormal(points);
  const double length = std::sqrt(Dot(n, n));
  if (!(length > 0)) return Fan(count);

  // An orthonormal frame u, v of the plane with u x v = w: the polygon runs counter-clockwise in it.
  const TXyz w = Scaled(n, 1 / length);
  const TXyz axis = (std::fabs(w.x) <= std::fabs(w.y) && std::fabs(w.x) <= std::fabs(w.z)) ? TXyz{1, 0, 0}
                    : std::fabs(w.y) <= std::fabs(w.z)                                     ? TXyz{0, 1, 0}
                                                                                           : TXyz{0, 0, 1};
  TXyz u = Cross(axis, w);
  u = Scaled(u, 1 / std::sqrt(Dot(u, u)));
  const TXyz v = Cross(w, u);
  const TXyz center = Centroid(points);
  std::vector<TPoint2> flat(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const TXyz d = Sub(points[i], center);
    flat[i] = {Dot(d, u), Dot(d, v)};
  }

  // The remaining outline as a ring of indices.
  std::vector<int32_t> next(points.size()), prev(points.size());
  for (int32_t i = 0; i < count; ++i) {
    next[i] = (i + 1) % count;
    prev[i] = (i + count - 1) % count;
  }
  // b with its neighbours is an ear when it turns strictly left and no other remaining point lies
  // in the triangle (points on the triangle's corners excepted: outlines may touch themselves).
  const auto isEar = [&](int32_t b) {
    const int32_t a = prev[b], c = next[b];
    if (!(Turn(flat[a], flat[b], flat[c]) > 0)) return false;
    for (int32_t j = next[c]; j != a; j = next[j]) {
      const TPoint2 &p = flat[j];
      if (SamePoint(p, flat[a]) || SamePoint(p, flat[b]) || SamePoint(p, flat[c])) continue;
      if (InTriangle(p, flat[a], flat[b], flat[c])) return false;
    }
    return true;
  };

  std::vector<std::array<int32_t, 3>> triangles;
  triangles.reserve(points.size() - 2);
  int32_t remaining = count;
  int32_t b = 0;
  int32_t triedSinceEar = 0;
  while (remaining > 3) {
    if (isEar(b)) {
      triangles.push_back({prev[b], b, next[b]});
      next[prev[b]] = next[b];
      prev[next[b]] = prev[b];
      b = next[b];
      --remaining;
      triedSinceEar = 0;
    } else {
      b = next[b];
      if (++triedSinceEar > remaining) return Fan(count);
    }
  }
  triangles.push_back({prev[b], b, next[b]});
  return triangles;
}

namespace {

// AddFace with the face's points gathered into scratch.
void AddFaceWith(TScene &scene, const std::vector<TXyz> &vertices, const int32_t *vertexIds, size_t count,
                 int32_t line, int32_t face, const TPlanarity &planarity, std::vector<TXyz> &scratch) {
  if (count > 3) {
    scratch.resize(count);
    for (size_t i = 0; i < count; ++i) scratch[i] = vertices[static_cast<size_t>(vertexIds[i])];
  }
  if (count <= 3 || PlaneDeviation(scratch) <= planarity.Of(scratch)) {
    scene.AddPolygon(vertexIds, count, false, line, face);
    return;
  }
  const auto n = static_cast<int32_t>(count);
  for (const std::array<int32_t, 3> &t : Triangulate(scratch)) {
    int32_t ids[3];
    uint8_t internal = 0;
    for (int32_t k = 0; k < 3; ++k) {
      ids[k] = vertexIds[t[static_cast<size_t>(k)]];
      // An edge of the face joins neighbours in the face's order; any other edge is a diagonal.
      if (t[static_cast<size_t>((k + 1) % 3)] != (t[static_cast<size_t>(k)] + 1) % n)
        internal = static_cast<uint8_t>(internal | 1 << k);
    }
    scene.AddPolygon(ids, 3, false, line, face, internal);
  }
}

}  // namespace

void AddFace(TScene &scene, const int32_t *vertexIds, size_t count, int32_t line, int32_t face,
             const TPlanarity &planarity) {
  std::vector<TXyz> scratch;
  AddFaceWith(scene, scene.vertices, vertexIds, count, line, face, planarity, scratch);
}

void SplitNonPlanarFaces(TScene &scene, const TPlanarity &planarity) {
  std::vector<TXyz> scratch;
  const size_t polygons = scene.PolygonCount();
  // Most meshes have none: then nothing is copied.
  size_t first = polygons;
  for (size_t i = 0; i < polygons && first == polygons; ++i) {
    const TScenePolygon p = scene.Polygon(i);
    if (p.size() <= 3) continue;
    scratch.resize(p.size());
    for (size_t k = 0; k < p.size(); ++k) scratch[k] = p.Point(k);
    if (PlaneDeviation(scratch) > planarity.Of(scratch)) first = i;
  }
  if (first == polygons) return;
  TScene split;
  // A face of n corners gives at most n - 2 triangles.
  const size_t most = scene.CornerCount() - 2 * polygons;
  split.Reserve(most, 3 * most);
  for (size_t i = 0; i < polygons; ++i) {
    const TScenePolygon p = scene.Polygon(i);
    if (i < first)
      split.AddPolygon(p.vertexIds, p.size(), p.hole, p.line, p.face, p.internalEdges);
    else
      AddFaceWith(split, scene.vertices, p.vertexIds, p.size(), p.line, p.face, planarity, scratch);
  }
  split.vertices = std::move(scene.vertices);
  split.counterClockwiseFront = scene.counterClockwiseFront;
  split.meshFormat = scene.meshFormat;
  split.upAxis = scene.upAxis;
  split.facesRead = scene.facesRead;
  split.facesDropped = scene.facesDropped;
  scene = std::move(split);
}

}  // namespace vislin
