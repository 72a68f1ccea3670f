// Reader of OFF meshes (Object File Format, as Geomview, CGAL and many scanners write it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "LineSource.h"
#include "vislin/drawing/Scene.h"

namespace vislin {

// Reads an OFF mesh from lines made with TLineEnds::kAny; fileName only labels errors. The header
// keyword is OFF with the usual prefixes for what each vertex line carries besides its point (ST,
// C, N: texture coordinates, a colour, a normal), followed, on its line or the next, by the counts
// of vertices, faces and (optionally) edges. Then come the vertices, one per line (x y z, the rest
// of the line ignored), and the faces, one per line (n, then n vertex indexes from 0, then
// optionally a colour, ignored). '#' starts a comment anywhere; blank lines are skipped.
// fileBytes, when not 0, is the size of the file: counts that announce more than so many bytes can
// hold are refused before anything is allocated. Faces with fewer than three corners (points and
// lines some files carry) are left out and counted in facesDropped.
// The scene: vertices as listed, one polygon per face (split into triangles when not planar beyond
// what the rounding of the file's numbers explains), counterClockwiseFront and meshFormat set,
// upAxis y (scans and graphics meshes), facesRead = the faces in the file.
// Throws TReadError with the line (and for faces the 1-based face number) on a missing or unknown
// header (4OFF and nOFF, points in other dimensions, are refused), counts that are no numbers or
// too many for the file, a malformed or non-finite coordinate, a vertex index out of range, or a
// file that ends before its counts are met.
TScene ReadOff(TLineSource &lines, const std::string &fileName, uint64_t fileBytes = 0);

// The same for the text of a file in memory.
TScene ReadOff(std::string_view data, const std::string &fileName);

}  // namespace vislin
