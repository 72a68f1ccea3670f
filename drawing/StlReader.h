// Reader of STL meshes, binary and ASCII.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "vislin/drawing/Scene.h"

namespace vislin {

// Reads the STL data; fileName only labels errors. The data is binary when its size is exactly
// 84 + 50 * (the triangle count at offset 80), even if it starts with "solid"; ASCII otherwise.
// Every facet becomes a triangle in the order of its corners (counter-clockwise seen from outside);
// the normal written in the file is ignored. Degenerate facets (two equal corners, or all three on
// one line) are left out and counted in facesDropped. Corners with exactly the same coordinates become one
// mesh vertex, so facets sharing corners share vertex ids. counterClockwiseFront and meshFormat are
// set, upAxis is z (the CAD convention), facesRead = number of facets (dropped ones included);
// polygons of binary files have line 0.
// Throws TReadError: for ASCII with the line (and face number inside a facet) on a malformed or
// non-finite number, a 'vertex' with fewer than three coordinates, a facet with other than three
// vertices, a misplaced keyword or an unexpected end of file; for binary with the face number on a
// non-finite coordinate. Data that is neither ASCII STL nor binary of the right size (a truncated
// binary file, say) is reported as "not a valid STL file". Running out of memory while reading a
// binary file is the TReadError "not enough memory to read N facets".
TScene ReadStl(std::string_view data, const std::string &fileName);

// Reads STL from an open file: size is the number of bytes from its position to its end, or -1 when
// that is not known (a pipe). A binary file of the right size is read in blocks straight into the
// scene, so memory goes to the usable facets only, not to the file; anything else is read whole
// and handed to ReadStl. Same results and errors as ReadStl, and TReadError "cannot read: ..." when
// reading fails or the file ends before its size. The file is not closed.
TScene ReadStlFile(std::FILE *file, int64_t size, const std::string &fileName);

}  // namespace vislin
