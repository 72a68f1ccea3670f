#include "Features.h"

#include <cmath>
#include <unordered_map>

namespace vd {
namespace {

TXY At(const std::vector<TXY> &p, double pos) {
  size_t k = static_cast<size_t>(pos);
  if (k + 1 >= p.size()) return p.back();
  double f = pos - static_cast<double>(k);
  return {p[k].x + (p[k + 1].x - p[k].x) * f, p[k].y + (p[k + 1].y - p[k].y) * f};
}

// Adds the stretches of edge k of a polygon to the drawing.
void AddEdge(const TPolygonResult &r, int32_t k, TDrawing &out) {
  ForEachEdgePiece(r.mask, k, [&](double from, double to, bool visible) {
    TPolyline line;
    line.points = {At(r.points2d, from), At(r.points2d, to)};
    (visible ? out.visible : out.hidden).push_back(std::move(line));
  });
}

// Unit normal of a polygon (Newell), or zero for a polygon without area.
TXyz NormalOf(const std::vector<TXyz> &p) {
  TXyz n{0, 0, 0};
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    n.x += (p[j].y - p[i].y) * (p[j].z + p[i].z);
    n.y += (p[j].z - p[i].z) * (p[j].x + p[i].x);
    n.z += (p[j].x - p[i].x) * (p[j].y + p[i].y);
  }
  double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  return len > 0 ? TXyz{n.x / len, n.y / len, n.z / len} : n;
}

struct TEdgeUse {
  int32_t result;  // index into the results
  int32_t edge;    // edge index within the polygon
};

// Calls edge(k, key) for every model edge of a polygon: edge k from point k to point k+1, keyed by
// its two mesh vertices (smaller first). Diagonals of split faces and edges between one vertex and
// itself are left out.
template <class TEdge>
void ForEachModelEdge(const TScenePolygon &poly, const TPolygonResult &result, TEdge edge) {
  const int32_t n = static_cast<int32_t>(poly.points.size());
  const int32_t edges = static_cast<int32_t>(result.points2d.size()) - 1;
  for (int32_t k = 0; k < edges && k < n; ++k) {
    if (k < static_cast<int32_t>(poly.internalEdge.size()) && poly.internalEdge[static_cast<size_t>(k)])
      continue;
    uint32_t a = static_cast<uint32_t>(poly.vertexIds[static_cast<size_t>(k)]);
    uint32_t b = static_cast<uint32_t>(poly.vertexIds[static_cast<size_t>((k + 1) % n)]);
    if (a != b) edge(k, a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a));
  }
}

}  // namespace

TDrawing FeatureDrawing(const TScene &scene, const std::vector<TPolygonResult> &results, double creaseDeg) {
  // The uses of every model edge, keyed by its two vertices.
  std::unordered_map<uint64_t, std::vector<TEdgeUse>> uses;
  uses.reserve(results.size() * 4);
  std::vector<TXyz> normals(results.size());
  for (size_t r = 0; r < results.size(); ++r) {
    const TScenePolygon &poly = scene.polygons[static_cast<size_t>(results[r].scenePolygon)];
    normals[r] = NormalOf(poly.points);
    ForEachModelEdge(poly, results[r], [&](int32_t k, uint64_t key) {
      uses[key].push_back({static_cast<int32_t>(r), k});
    });
  }
  const double creaseCos = std::cos(creaseDeg * M_PI / 180);
  TDrawing out;
  // Walk the polygons' edges in order, so that the drawing does not depend on hashing.
  for (size_t r = 0; r < results.size(); ++r) {
    const TScenePolygon &poly = scene.polygons[static_cast<size_t>(results[r].scenePolygon)];
    ForEachModelEdge(poly, results[r], [&](int32_t k, uint64_t key) {
      const std::vector<TEdgeUse> &u = uses.at(key);
      // The edge is drawn by its first use on a face towards the viewer, else by its first use.
      const TEdgeUse *owner = &u[0];
      for (const TEdgeUse &e : u) {
        if (results[static_cast<size_t>(e.result)].front) {
          owner = &e;
          break;
        }
      }
      if (owner->result != static_cast<int32_t>(r) || owner->edge != k) return;
      bool feature = u.size() != 2;  // a boundary, or an edge of more than two faces
      if (!feature) {
        const TPolygonResult &f = results[static_cast<size_t>(u[0].result)];
        const TPolygonResult &g = results[static_cast<size_t>(u[1].result)];
        const TXyz &nf = normals[static_cast<size_t>(u[0].result)];
        const TXyz &ng = normals[static_cast<size_t>(u[1].result)];
        feature = f.front != g.front || nf.x * ng.x + nf.y * ng.y + nf.z * ng.z < creaseCos;
      }
      if (feature) AddEdge(results[r], k, out);
    });
  }
  return out;
}

}  // namespace vd
