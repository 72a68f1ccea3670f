#include "Features.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "EdgePieces.h"
#include "geometry/VectorMath.h"

namespace vislin {
namespace {

using vec::Cross;
using vec::Dot;
using vec::UnitOrZero;

// Unit normal of a polygon (Newell), or zero for a polygon without area.
TXyz NormalOf(const TScenePolygon &poly) {
  TXyz n{0, 0, 0};
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const TXyz &pi = poly.Point(i), &pj = poly.Point(j);
    n.x += (pj.y - pi.y) * (pj.z + pi.z);
    n.y += (pj.z - pi.z) * (pj.x + pi.x);
    n.z += (pj.x - pi.x) * (pj.y + pi.y);
  }
  return UnitOrZero(n);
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
bool SomeSolidHasAnEdge(std::vector<TFaceAtEdge> faces, double creaseCos, TStrokeKind &kind) {
  // Faces that do not alternate round the edge end there, as at a boundary.
  kind = TStrokeKind::kBoundary;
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
  // An outline of one of them makes the edge a silhouette, else a crease of one makes it a crease.
  bool crease = false;
  for (size_t k = 0; k < order.size(); ++k) {
    const TFaceAtEdge &f = faces[order[k]], &g = faces[order[(k + 1) % order.size()]];
    if (f.turn > 0) continue;
    if (f.front != g.front) {
      kind = TStrokeKind::kSilhouette;
      return true;
    }
    crease = crease || Dot(f.normal, g.normal) < creaseCos;
  }
  kind = TStrokeKind::kCrease;
  return crease;
}

// The faces of the uses u of one edge, seen along the edge as the first use runs it, with angles
// counted from the direction in which that face leaves the edge. Empty when a face has no area.
std::vector<TFaceAtEdge> FacesAtEdge(const TScene &scene, const TPolygonResults &results,
                                     const std::vector<TXyz> &normals, const TEdgeUse *u, size_t count) {
  std::vector<TFaceAtEdge> faces;
  TXyz axis{0, 0, 0}, x{0, 0, 0}, y{0, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    const TEdgeUse &e = u[i];
    const size_t r = static_cast<size_t>(e.result);
    const TPolygonResult result = results[r];
    const TScenePolygon poly = scene.Polygon(static_cast<size_t>(result.scenePolygon));
    const TXyz &a = poly.Point(static_cast<size_t>(e.edge));
    const TXyz &b = poly.Point((static_cast<size_t>(e.edge) + 1) % poly.size());
    const TXyz along = UnitOrZero({b.x - a.x, b.y - a.y, b.z - a.z});
    // A hole runs round its face the other way than the contour.
    const TXyz normal = poly.hole ? TXyz{-normals[r].x, -normals[r].y, -normals[r].z} : normals[r];
    const TXyz inward = Cross(normal, along);  // perpendicular to the edge, into the face
    if (Dot(inward, inward) == 0) return {};
    if (faces.empty()) axis = along, x = inward, y = Cross(axis, x);
    double angle = std::atan2(Dot(inward, y), Dot(inward, x));
    if (angle < 0) angle += 2 * M_PI;
    faces.push_back({angle, Dot(normal, Cross(axis, inward)) > 0 ? +1 : -1, normal, result.front});
  }
  return faces;
}

// Calls edge(k, key) for every model edge of a polygon: edge k from point k to point k+1, keyed by
// its two mesh vertices (smaller first). Diagonals of split faces and edges between one vertex and
// itself are left out.
template <class TEdge>
void ForEachModelEdge(const TScene &scene, const TScenePolygon &poly, const TPolygonResult &result,
                      TEdge edge) {
  const int32_t n = static_cast<int32_t>(poly.size());
  const int32_t edges = static_cast<int32_t>(result.points2d.size()) - 1;
  for (int32_t k = 0; k < edges && k < n; ++k) {
    if (poly.InternalEdge(static_cast<size_t>(k))) continue;
    uint32_t a = static_cast<uint32_t>(scene.MeshVertex(poly.vertexIds[k]));
    uint32_t b = static_cast<uint32_t>(scene.MeshVertex(poly.vertexIds[(k + 1) % n]));
    if (a != b) edge(k, a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a));
  }
}

// Edges by their key: each distinct key gets a group number, in the order the keys first come.
class TEdgeGroups {
 public:
  explicit TEdgeGroups(size_t expected) {
    size_t size = 1024;
    while (size < 2 * expected) size *= 2;
    slots_.assign(size, kEmpty);
  }
  uint32_t GroupOf(uint64_t key) {
    if (2 * (keys_.size() + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == kEmpty) {
        slots_[i] = static_cast<uint32_t>(keys_.size());
        keys_.push_back(key);
        return slots_[i];
      }
      if (keys_[slots_[i]] == key) return slots_[i];
    }
  }
  size_t size() const { return keys_.size(); }
  // The key of group g: its two vertices, smaller first, in the high and low halves.
  uint64_t Key(size_t g) const { return keys_[g]; }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  static size_t Hash(uint64_t h) {
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 29;
    return static_cast<size_t>(h);
  }
  void Grow() {
    slots_.assign(slots_.size() * 2, kEmpty);
    const size_t mask = slots_.size() - 1;
    for (size_t g = 0; g < keys_.size(); ++g) {
      size_t i = Hash(keys_[g]) & mask;
      while (slots_[i] != kEmpty) i = (i + 1) & mask;
      slots_[i] = static_cast<uint32_t>(g);
    }
  }
  std::vector<uint64_t> keys_;  // per group
  std::vector<uint32_t> slots_;
};

// The grades of an edge between two faces that both face the viewer or both face away.
enum : uint8_t { kSmooth = 0, kWeakCrease = 1, kCrease = 2, kCreaseContinued = 3 };

// Creases with hysteresis, as edge detectors draw edges: an edge whose faces meet at more than the
// crease angle is a crease, and the crease goes on along the chain of edges past its ends while
// their faces still meet at more than half that angle, taking at each vertex the edge that goes on
// most nearly straight (and none that turns by more than 60 degrees). A seam whose angle wavers
// about the threshold is then drawn whole, not in fragments, while smooth surfaces, whose edges
// stay below half the angle, gain nothing. grade holds every edge group's grade; continued ones
// become kCreaseContinued.
void ContinueCreases(const TScene &scene, const TEdgeGroups &groups, std::vector<uint8_t> &grade) {
  auto ends = [&](size_t g) {
    const uint64_t key = groups.Key(g);
    return std::pair<uint32_t, uint32_t>{static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)};
  };
  // The weak creases at each vertex.
  std::vector<std::pair<uint32_t, uint32_t>> at;  // (vertex, group)
  for (size_t g = 0; g < grade.size(); ++g) {
    if (grade[g] != kWeakCrease) continue;
    at.emplace_back(ends(g).first, static_cast<uint32_t>(g));
    at.emplace_back(ends(g).second, static_cast<uint32_t>(g));
  }
  if (at.empty()) return;
  std::sort(at.begin(), at.end());
  auto weakAt = [&](uint32_t v) {
    auto first = std::lower_bound(at.begin(), at.end(), std::pair<uint32_t, uint32_t>{v, 0});
    auto last = std::upper_bound(at.begin(), at.end(), std::pair<uint32_t, uint32_t>{v, UINT32_MAX});
    return std::make_pair(first, last);
  };
  const double minTurnCos = 0.5;
  for (size_t g = 0; g < grade.size(); ++g) {
    if (grade[g] != kCrease) continue;
    for (int side = 0; side < 2; ++side) {
      uint32_t from = side == 0 ? ends(g).second : ends(g).first;
      uint32_t v = side == 0 ? ends(g).first : ends(g).second;
      TXyz dir = UnitOrZero(vec::Sub(scene.vertices[v], scene.vertices[from]));
      for (;;) {
        size_t best = SIZE_MAX;
        double bestCos = minTurnCos;
        uint32_t bestEnd = 0;
        TXyz bestDir{0, 0, 0};
        const auto range = weakAt(v);
        for (auto it = range.first; it != range.second; ++it) {
          const size_t h = it->second;
          if (grade[h] != kWeakCrease) continue;
          const uint32_t w = ends(h).first == v ? ends(h).second : ends(h).first;
          const TXyz d = UnitOrZero(vec::Sub(scene.vertices[w], scene.vertices[v]));
          const double c = Dot(dir, d);
          if (c > bestCos) best = h, bestCos = c, bestEnd = w, bestDir = d;
        }
        if (best == SIZE_MAX) break;
        grade[best] = kCreaseContinued;
        v = bestEnd;
        dir = bestDir;
      }
    }
  }
}

}  // namespace

TDrawing FeatureDrawing(const TScene &scene, const TPolygonResults &results, double creaseDeg,
                        bool withHidden, const TView *view3d, std::vector<TXY> *cutEnds) {
  // The uses of every model edge, grouped by its two vertices: first the group of each use in the
  // order the edges are walked, then the uses sorted by group, in that order within a group.
  std::vector<TXyz> normals(results.size());
  std::vector<uint32_t> useGroup;
  useGroup.reserve(scene.CornerCount());
  TEdgeGroups groups(scene.CornerCount() / 2);
  for (size_t r = 0; r < results.size(); ++r) {
    const TPolygonResult result = results[r];
    const TScenePolygon poly = scene.Polygon(static_cast<size_t>(result.scenePolygon));
    normals[r] = NormalOf(poly);
    ForEachModelEdge(scene, poly, result,
                     [&](int32_t, uint64_t key) { useGroup.push_back(groups.GroupOf(key)); });
  }
  std::vector<uint32_t> groupStart(groups.size() + 1, 0);
  for (const uint32_t g : useGroup) ++groupStart[g + 1];
  for (size_t g = 1; g < groupStart.size(); ++g) groupStart[g] += groupStart[g - 1];
  std::vector<TEdgeUse> uses(useGroup.size());
  {
    std::vector<uint32_t> next(groupStart.begin(), groupStart.end() - 1);
    size_t u = 0;
    for (size_t r = 0; r < results.size(); ++r) {
      const TPolygonResult result = results[r];
      const TScenePolygon poly = scene.Polygon(static_cast<size_t>(result.scenePolygon));
      ForEachModelEdge(scene, poly, result, [&](int32_t k, uint64_t) {
        uses[next[useGroup[u++]]++] = {static_cast<int32_t>(r), k};
      });
    }
  }

  const double creaseCos = std::cos(creaseDeg * M_PI / 180);
  const double weakCos = std::cos(creaseDeg / 2 * M_PI / 180);
  // The grade of every edge of two faces seen from one side, then the creases continued.
  std::vector<uint8_t> grade(groups.size(), kSmooth);
  for (size_t g = 0; g < groups.size(); ++g) {
    if (groupStart[g + 1] - groupStart[g] != 2) continue;
    const TEdgeUse *first = uses.data() + groupStart[g];
    if (results[static_cast<size_t>(first[0].result)].front !=
        results[static_cast<size_t>(first[1].result)].front)
      continue;
    const double c =
        Dot(normals[static_cast<size_t>(first[0].result)], normals[static_cast<size_t>(first[1].result)]);
    grade[g] = c < creaseCos ? kCrease : (c < weakCos ? kWeakCrease : kSmooth);
  }
  ContinueCreases(scene, groups, grade);
  TDrawing out;
  // Walk the polygons' edges in order, so that the drawing does not depend on hashing.
  size_t u = 0;
  for (size_t r = 0; r < results.size(); ++r) {
    const TPolygonResult result = results[r];
    const TScenePolygon poly = scene.Polygon(static_cast<size_t>(result.scenePolygon));
    ForEachModelEdge(scene, poly, result, [&](int32_t k, uint64_t) {
      const uint32_t g = useGroup[u++];
      const TEdgeUse *first = uses.data() + groupStart[g];
      const size_t count = groupStart[g + 1] - groupStart[g];
      // The edge is drawn by its first use on a face towards the viewer, else by its first use.
      const TEdgeUse *owner = first;
      for (size_t i = 0; i < count; ++i) {
        if (results[static_cast<size_t>(first[i].result)].front) {
          owner = first + i;
          break;
        }
      }
      if (owner->result != static_cast<int32_t>(r) || owner->edge != k) return;
      bool feature = count == 1;
      TStrokeKind kind = TStrokeKind::kBoundary;
      if (count == 2) {
        const bool frontF = results[static_cast<size_t>(first[0].result)].front;
        const bool frontG = results[static_cast<size_t>(first[1].result)].front;
        kind = frontF != frontG ? TStrokeKind::kSilhouette : TStrokeKind::kCrease;
        feature = frontF != frontG || grade[g] == kCrease || grade[g] == kCreaseContinued;
      } else if (count > 2) {
        // Where solids touch, more than two faces share an edge.
        std::vector<TFaceAtEdge> faces = FacesAtEdge(scene, results, normals, first, count);
        // A face without area leaves the edge's surroundings unknown: it is drawn as a boundary.
        feature = faces.empty() || SomeSolidHasAnEdge(std::move(faces), creaseCos, kind);
      }
      if (feature) AddEdgePieces(result, poly, k, kind, withHidden, view3d, out, cutEnds);
    });
  }
  return out;
}

TDrawing AllEdgeDrawing(const TScene &scene, const TPolygonResults &results, bool withHidden,
                        const TView *view3d) {
  TDrawing out;
  for (size_t r = 0; r < results.size(); ++r) {
    const TPolygonResult result = results[r];
    const TScenePolygon poly = scene.Polygon(static_cast<size_t>(result.scenePolygon));
    const int32_t edges = static_cast<int32_t>(std::min<size_t>(result.points2d.size() - 1, poly.size()));
    for (int32_t k = 0; k < edges; ++k)
      AddEdgePieces(result, poly, k, TStrokeKind::kEdge, withHidden, view3d, out);
  }
  return out;
}

}  // namespace vislin
