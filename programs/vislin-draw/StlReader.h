// Reader of STL meshes, binary and ASCII.
#pragma once

#include <string>
#include <string_view>

#include "Scene.h"

namespace vd {

// Reads the STL data; fileName only labels errors. The data is binary when its size is exactly
// 84 + 50 * (the triangle count at offset 80), even if it starts with "solid"; ASCII otherwise.
// Every facet becomes a triangle in the order of its corners (counter-clockwise seen from outside);
// the normal written in the file is ignored. Corners with exactly the same coordinates become one
// mesh vertex, so facets sharing corners share vertex ids. counterClockwiseFront and meshFormat are
// set, facesRead = number of facets; polygons of binary files have line 0.
// Throws TReadError: for ASCII with the line (and face number inside a facet) on a malformed or
// non-finite number, a 'vertex' with fewer than three coordinates, a facet with other than three
// vertices, a misplaced keyword or an unexpected end of file; for binary with the face number on a
// non-finite coordinate. Data that is neither ASCII STL nor binary of the right size (a truncated
// binary file, say) is reported as "not a valid STL file".
TScene ReadStl(std::string_view data, const std::string &fileName);

}  // namespace vd
