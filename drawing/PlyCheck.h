// A check that a PLY file is well formed and holds all that its header announces. Assimp's PLY
// reader takes a file that ends early (an interrupted copy of a large scan) without a word, with
// whatever it found or made up in place of the rest, and reads on forever after a header without
// its end; the layer refuses such files instead.
#pragma once

#include <cstdio>
#include <string>

namespace vislin {

// Walks the elements of the PLY data in file (from its current position to its end) as its header
// declares them, ASCII or binary, and throws TReadError naming fileName, and for ASCII the line,
// when the data ends before the last of them: "the file ends after 5 of the 6 faces that its
// header announces", for a header that has no end (which Assimp would read on forever) or names
// types or formats that PLY does not have, and for ASCII values that are no numbers (list counts no
// whole numbers). Data that does not start with a line "ply" is no PLY data and passes. Throws
// std::runtime_error when reading fails.
void CheckPlyComplete(std::FILE *file, const std::string &fileName);

}  // namespace vislin
