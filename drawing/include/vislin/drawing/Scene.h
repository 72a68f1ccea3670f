// A scene as the readers deliver it: planar polygons (face contours, each optionally followed by
// its holes) over a list of mesh vertices, so that edges shared by two faces can be found. The
// polygons are kept flat, all corners of all polygons in one array, so that a scene of millions of
// faces costs a few dozen bytes a face and no allocation of its own per face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "vislin.h"
#include "vislin/drawing/Export.h"

namespace vislin {

// One polygon of a scene: a view into the scene's arrays, valid while the scene is not changed.
struct TScenePolygon {
  const int32_t *vertexIds = nullptr;  // mesh vertex of each corner (index into TScene::vertices)
  const TXyz *vertices = nullptr;      // the scene's vertices
  uint32_t count = 0;                  // corners, not closed (the last differs from the first)
  bool hole = false;
  // Bit k: the edge from corner k to corner k+1 (cyclically) was made by splitting a non-planar
  // face into triangles; it is no edge of the model and is never drawn as a feature. Only the
  // triangles of a split face have such edges.
  uint8_t internalEdges = 0;
  int32_t line = 0;  // line of the file where the polygon starts (1-based; 0 for binary files)
  int32_t face = 0;  // 1-based number of the face in the file (OBJ 'f' statement, STL facet, .arr block)

  size_t size() const { return count; }
  // Corner k as read.
  const TXyz &Point(size_t k) const { return vertices[vertexIds[k]]; }
  bool InternalEdge(size_t k) const { return k < 8 && (internalEdges >> k & 1) != 0; }
};

// The world axis that points up in a file format's convention, which the default view shows
// upwards.
enum class TUpAxis : uint8_t {
  kNone,  // no convention: the contour format, whose scenes come from the demonstration programs
  kY,     // y up: OBJ, glTF, COLLADA, FBX and most mesh formats, and meshes made from arrays
  kZ,     // z up: STL, 3MF, PLY and OFF (CAD, 3D printing and scanning)
};

class TScene {
 public:
  std::vector<TXyz> vertices;  // the mesh vertices; every corner of a polygon is one of them
  // Winding that faces the viewer in this format: OBJ and STL are counter-clockwise seen from
  // outside; the contour format's demonstration scenes are too.
  bool counterClockwiseFront = true;
  bool meshFormat = false;          // OBJ, STL or Assimp's: feature edges are the natural default
  TUpAxis upAxis = TUpAxis::kNone;  // the format's up axis, for the default view (View.h)
  int32_t facesRead = 0;            // faces (or blocks) in the file, before splitting
  // Faces the reader left out as unusable (STL facets without area); they count in facesRead but
  // have no polygons.
  int32_t facesDropped = 0;

  size_t PolygonCount() const { return polygons_.size(); }
  TScenePolygon Polygon(size_t i) const {
    const TEntry &e = polygons_[i];
    const size_t end = i + 1 < polygons_.size() ? polygons_[i + 1].first : corners_.size();
    TScenePolygon p;
    p.vertexIds = corners_.data() + e.first;
    p.vertices = vertices.data();
    p.count = static_cast<uint32_t>(end - e.first);
    p.hole = (e.flags & kHoleFlag) != 0;
    p.internalEdges = static_cast<uint8_t>(e.flags >> 1);
    p.line = e.line;
    p.face = e.face;
    return p;
  }
  bool IsHole(size_t i) const { return (polygons_[i].flags & kHoleFlag) != 0; }
  // Number of corners of polygon i.
  size_t PolygonSize(size_t i) const {
    const size_t end = i + 1 < polygons_.size() ? polygons_[i + 1].first : corners_.size();
    return end - polygons_[i].first;
  }
  // Number of corners of all polygons together.
  size_t CornerCount() const { return corners_.size(); }
  // The mesh vertex of every corner, polygon after polygon (CornerCount of them).
  const int32_t *Corners() const { return corners_.data(); }

  // Appends a polygon of count corners with the given mesh vertices. internalEdges as in
  // TScenePolygon (only for triangles).
  void AddPolygon(const int32_t *vertexIds, size_t count, bool hole, int32_t line, int32_t face,
                  uint8_t internalEdges = 0) {
    if (corners_.size() + count > UINT32_MAX) throw std::length_error("more than 2^32 polygon corners");
    polygons_.push_back(
        {static_cast<uint32_t>(corners_.size()), line, face,
         static_cast<uint8_t>((hole ? kHoleFlag : 0) | (count == 3 ? (internalEdges & 7) << 1 : 0))});
    corners_.insert(corners_.end(), vertexIds, vertexIds + count);
  }
  // Appends count faces in one go: face f has sizes[f] corners, the next that many mesh vertices
  // of vertexIds; polygons without holes or internal edges, on line 0, numbered firstFace,
  // firstFace + 1 and so on.
  void AddFaces(const int32_t *vertexIds, const uint32_t *sizes, size_t count, int32_t firstFace) {
    size_t total = 0;
    for (size_t f = 0; f < count; ++f) total += sizes[f];
    if (corners_.size() + total > UINT32_MAX) throw std::length_error("more than 2^32 polygon corners");
    size_t first = corners_.size();
    const size_t at = polygons_.size();
    corners_.insert(corners_.end(), vertexIds, vertexIds + total);
    try {
      polygons_.resize(at + count);
    } catch (...) {
      corners_.resize(first);  // as it was
      throw;
    }
    for (size_t f = 0; f < count; ++f) {
      polygons_[at + f] = {static_cast<uint32_t>(first), 0,
                           static_cast<int32_t>(firstFace + static_cast<int64_t>(f)), 0};
      first += sizes[f];
    }
  }
  // Room for the polygons and corners still to come, so that the arrays need not grow.
  void Reserve(size_t polygons, size_t corners) {
    polygons_.reserve(polygons);
    corners_.reserve(corners);
  }
  // The vertex that stands for vertex id where edges are matched: vertices whose coordinates are
  // equal but for the sign of a zero are one vertex of the mesh.
  int32_t MeshVertex(int32_t id) const {
    return static_cast<size_t>(id) < sameVertex_.size() ? sameVertex_[static_cast<size_t>(id)] : id;
  }
  // Adds a vertex at p that stands for the existing vertex meshVertex (a corner written with -0
  // where the first one had +0, or the other way), so that the polygon keeps its coordinates bit
  // for bit. Returns its id.
  int32_t AddVertexCopy(const TXyz &p, int32_t meshVertex) {
    const int32_t standsFor = MeshVertex(meshVertex);
    while (sameVertex_.size() < vertices.size())
      sameVertex_.push_back(static_cast<int32_t>(sameVertex_.size()));
    const auto id = static_cast<int32_t>(vertices.size());
    vertices.push_back(p);
    sameVertex_.push_back(standsFor);
    return id;
  }

  // Frees the polygons and vertices (the flags stay readable through IsHole): for when the engine
  // holds its own copy and nothing else will look at the geometry again.
  void ReleaseGeometry() {
    std::vector<TXyz>().swap(vertices);
    std::vector<int32_t>().swap(corners_);
    std::vector<int32_t>().swap(sameVertex_);
    for (TEntry &e : polygons_) e.first = 0;
  }

 private:
  static constexpr uint8_t kHoleFlag = 1;
  struct TEntry {
    uint32_t first;  // index of the first corner in corners_
    int32_t line;
    int32_t face;
    uint8_t flags;  // kHoleFlag, then the internal edges from bit 1 on
  };
  std::vector<int32_t> corners_;     // every polygon's mesh vertices, polygon after polygon
  std::vector<TEntry> polygons_;     // in file order; contours and holes share one numbering
  std::vector<int32_t> sameVertex_;  // see MeshVertex; vertices beyond its end stand for themselves
};

// A fault in an input file, with where it was found.
class VISLIN_DRAWING_API TReadError : public std::runtime_error {
 public:
  TReadError(const std::string &file, int32_t line, int32_t face, const std::string &message)
      : std::runtime_error(Format(file, line, face, message)), file_(file), line_(line), face_(face) {}
  const std::string &file() const { return file_; }
  int32_t line() const { return line_; }
  int32_t face() const { return face_; }

 private:
  // "file:line: message", "file:line: face 3: message", "file: face 3: message" or "file: message".
  static std::string Format(const std::string &file, int32_t line, int32_t face, const std::string &message) {
    std::string s = file;
    if (line > 0) s += ":" + std::to_string(line);
    s += ": ";
    if (face > 0) s += "face " + std::to_string(face) + ": ";
    return s + message;
  }
  std::string file_;
  int32_t line_, face_;
};

}  // namespace vislin
