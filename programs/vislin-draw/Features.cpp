#include "Features.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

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

// The vector scaled to length 1, or zero.
TXyz Unit(const TXyz &v) {
  const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return len > 0 ? TXyz{v.x / len, v.y / len, v.z / len} : v;
}

// Unit normal of a polygon (Newell), or zero for a polygon without area.
TXyz NormalOf(const std::vector<TXyz> &p) {
  TXyz n{0, 0, 0};
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    n.x += (p[j].y - p[i].y) * (p[j].z + p[i].z);
    n.y += (p[j].z - p[i].z) * (p[j].x + p[i].x);
    n.z += (p[j].x - p[i].x) * (p[j].y + p[i].y);
  }
  return Unit(n);
}

double Dot(const TXyz &a, const TXyz &b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

TXyz Cross(const TXyz &a, const TXyz &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct TEdgeUse {
  int32_t result;  // index into the results
  int32_t edge;    // edge index within the polygon
};

// One face at an edge that more than two faces share, seen along the edge.
struct TFaceAtEdge {
  double angle;  // direction in which the face leaves the edge, in radians in [0, 2 pi) about it
  int turn;      // +1: the face's outside looks towards larger angles; -1: towards smaller ones
  TXyz normal;   // unit normal on its outside
  bool front;    // the face faces the viewer
};

// Faces whose directions from the edge differ by less than this (radians) lie on one another.
constexpr double kSameDirection = 1e-3;

// Whether the edge is an edge of one of the solids that meet there. Around an edge of solids that
// touch, the faces divide the space into wedges that lie alternately inside a solid and outside all
// of them. Two faces that lie on one another with nothing between them are the wall where two solids
// touch face to face; such walls are left out, and the solids on both sides of one count as one.
// Every wedge inside a solid is then bounded by two faces, and the edge is drawn when, for one of
// them, those two meet at a crease (normals more than the crease angle apart) or at an outline
// (one faces the viewer, the other does not), as an edge of two faces is. Faces whose outsides do
// not alternate around the edge (a sheet of faces ending on it, faces written twice) make it an
// edge too.
bool SomeSolidHasAnEdge(std::vector<TFaceAtEdge> faces, double creaseCos) {
  std::sort(faces.begin(), faces.end(),
            [](const TFaceAtEdge &a, const TFaceAtEdge &b) { return a.angle < b.angle; });
  const size_t n = faces.size();
  // 1. Groups of faces that lie on one another, in order round the edge; group[i] is the group of
  // faces[i]. A group may run through angle 0.
  std::vector<size_t> group(n, 0);
  for (size_t i = 1; i < n; ++i)
    group[i] = group[i - 1] + (faces[i].angle - faces[i - 1].angle >= kSameDirection);
  const size_t last = group[n - 1];
  if (last > 0 && faces[0].angle + 2 * M_PI - faces[n - 1].angle < kSameDirection) {
    for (size_t i = n; i-- > 0 && group[i] == last;) group[i] = 0;
  }
  const size_t groups = *std::max_element(group.begin(), group.end()) + 1;
  std::vector<std::vector<size_t>> members(groups);
  for (size_t i = 0; i < n; ++i) members[group[i]].push_back(i);
  // 2. The faces in order round the edge, those of a group so that outsides alternate. The order
  // starts at a face that lies on no other; when every face lies on another, each group starts
  // with a face whose outside looks towards larger angles: the groups are walls between solids
  // rather than sheets without thickness.
  size_t first = 0;
  while (first < groups && members[first].size() != 1) ++first;
  if (first == groups) first = 0;
  int next = members[first].size() == 1 ? faces[members[first][0]].turn : +1;
  std::vector<size_t> order;  // indices into faces
  order.reserve(n);
  for (size_t g = 0; g < groups; ++g) {
    std::vector<size_t> left = members[(first + g) % groups];
    while (!left.empty()) {
      auto it = std::find_if(left.begin(), left.end(), [&](size_t f) { return faces[f].turn == next; });
      if (it == left.end()) return true;
      order.push_back(*it);
      left.erase(it);
      next = -next;
    }
  }
  if (next != faces[order[0]].turn) return true;
  // 3. Walls between solids: a face whose outside looks at a face lying on it.
  for (bool removed = true; removed && !order.empty();) {
    removed = false;
    for (size_t k = 0; k < order.size(); ++k) {
      const size_t k1 = (k + 1) % order.size();
      const size_t f = order[k], g = order[k1];
      if (f != g && faces[f].turn > 0 && group[f] == group[g]) {
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(std::max(k, k1)));
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(std::min(k, k1)));
        removed = true;
        break;
      }
    }
  }
  // 4. The wedges inside solids: from a face whose outside looks towards smaller angles to the next.
  for (size_t k = 0; k < order.size(); ++k) {
    const TFaceAtEdge &f = faces[order[k]], &g = faces[order[(k + 1) % order.size()]];
    if (f.turn > 0) continue;
    if (f.front != g.front || Dot(f.normal, g.normal) < creaseCos) return true;
  }
  return false;
}

// The faces of the uses u of one edge, seen along the edge as the first use runs it, with angles
// counted from the direction in which that face leaves the edge. Empty when a face has no area.
std::vector<TFaceAtEdge> FacesAtEdge(const TScene &scene, const std::vector<TPolygonResult> &results,
                                     const std::vector<TXyz> &normals, const std::vector<TEdgeUse> &u) {
  std::vector<TFaceAtEdge> faces;
  TXyz axis{0, 0, 0}, x{0, 0, 0}, y{0, 0, 0};
  for (const TEdgeUse &e : u) {
    const size_t r = static_cast<size_t>(e.result);
    const TScenePolygon &poly = scene.polygons[static_cast<size_t>(results[r].scenePolygon)];
    const TXyz &a = poly.points[static_cast<size_t>(e.edge)];
    const TXyz &b = poly.points[(static_cast<size_t>(e.edge) + 1) % poly.points.size()];
    const TXyz along = Unit({b.x - a.x, b.y - a.y, b.z - a.z});
    // A hole runs round its face the other way than the contour.
    const TXyz normal = poly.hole ? TXyz{-normals[r].x, -normals[r].y, -normals[r].z} : normals[r];
    const TXyz inward = Cross(normal, along);  // perpendicular to the edge, into the face
    if (Dot(inward, inward) == 0) return {};
    if (faces.empty()) axis = along, x = inward, y = Cross(axis, x);
    double angle = std::atan2(Dot(inward, y), Dot(inward, x));
    if (angle < 0) angle += 2 * M_PI;
    faces.push_back({angle, Dot(normal, Cross(axis, inward)) > 0 ? +1 : -1, normal, results[r].front});
  }
  return faces;
}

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
      bool feature = u.size() == 1;  // a boundary
      if (u.size() == 2) {
        const TPolygonResult &f = results[static_cast<size_t>(u[0].result)];
        const TPolygonResult &g = results[static_cast<size_t>(u[1].result)];
        const TXyz &nf = normals[static_cast<size_t>(u[0].result)];
        const TXyz &ng = normals[static_cast<size_t>(u[1].result)];
        feature = f.front != g.front || nf.x * ng.x + nf.y * ng.y + nf.z * ng.z < creaseCos;
      } else if (u.size() > 2) {
        // Where solids touch, more than two faces share an edge.
        std::vector<TFaceAtEdge> faces = FacesAtEdge(scene, results, normals, u);
        feature = faces.empty() || SomeSolidHasAnEdge(std::move(faces), creaseCos);
      }
      if (feature) AddEdge(results[r], k, out);
    });
  }
  return out;
}

}  // namespace vd
