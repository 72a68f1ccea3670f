// Reader of Wavefront OBJ meshes: the 'v' and 'f' statements make the scene.
#pragma once

#include <string>
#include <string_view>

#include "LineSource.h"
#include "vislin/drawing/Scene.h"

namespace vislin {

// Reads the OBJ text data; fileName only labels errors. Reads 'v x y z' (further values on the line,
// such as a weight or the colour some exporters add, are ignored) and 'f' with vertex references
// v, v/vt, v//vn or v/vt/vn, 1-based or negative (relative to the last vertex read so far). A
// trailing backslash continues a statement on the next line (not a comment). Everything else
// (vt, vn, o, g, s, usemtl, mtllib, l, p, '#' comments, ...) is ignored.
// The scene: vertices as listed, one polygon per 'f' (split into triangles when not planar beyond
// what the rounding of the file's numbers explains: see TDigitCounter, TPlanarity and
// AddFace), counterClockwiseFront and meshFormat set, upAxis y (the convention of modelling
// programs), facesRead = number of 'f' statements.
// Throws TReadError with the line (and for faces the 1-based face number) on a malformed or
// non-finite number, a 'v' with fewer than three coordinates, a vertex index 0 or out of range, or
// a face with fewer than three vertices.
TScene ReadObj(std::string_view data, const std::string &fileName);

// The same for the lines of a source made with TLineEnds::kLf (a file read block by block).
TScene ReadObj(TLineSource &lines, const std::string &fileName);

}  // namespace vislin
