// A scene as the readers deliver it: planar polygons (face contours, each optionally followed by
// its holes) with the mesh vertex of every point, so that edges shared by two faces can be found.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "vislin.h"

namespace vd {

// One polygon of the scene, in file order. Contours and holes share one numbering; a hole belongs
// to the nearest contour before it.
struct TScenePolygon {
  bool hole = false;
  std::vector<TXyz> points;        // as read, not closed (the last point differs from the first)
  std::vector<int32_t> vertexIds;  // mesh vertex of each point (index into TScene::vertices)
  // internalEdge[k]: the edge from point k to point k+1 (cyclically) was made by splitting a
  // non-planar face into triangles; it is no edge of the model and is never drawn as a feature.
  std::vector<bool> internalEdge;
  int32_t line = 0;  // line of the file where the polygon starts (1-based; 0 for binary files)
  int32_t face = 0;  // 1-based number of the face in the file (OBJ 'f' statement, STL facet, .arr block)
};

struct TScene {
  std::vector<TScenePolygon> polygons;
  std::vector<TXyz> vertices;  // the distinct mesh vertices
  // Winding that faces the viewer in this format: OBJ and STL are counter-clockwise seen from
  // outside; the contour format's demonstration scenes are too.
  bool counterClockwiseFront = true;
  bool meshFormat = false;  // OBJ or STL: feature edges are the natural default
  int32_t facesRead = 0;    // faces (or blocks) in the file, before splitting
  // Faces the reader left out as unusable (STL facets without area); they count in facesRead but
  // have no polygons.
  int32_t facesDropped = 0;
};

// A fault in an input file, with where it was found.
class TReadError : public std::runtime_error {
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

}  // namespace vd
