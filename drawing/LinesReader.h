// Reader of the user's own 3D polylines (--lines FILE), drawn with the scene and hidden where its
// faces cover them. The format, plain text:
//   - one point per line: x y z (spaces, tabs or commas between the numbers), in the scene's units;
//   - an empty line (or a line holding only "-") ends the current polyline;
//   - '#' starts a comment that runs to the end of the line.
// A polyline needs at least 2 points.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "LineSource.h"
#include "vislin.h"
#include "vislin/drawing.h"

namespace vislin {

// Reads the polylines of data (the file name is for messages). Raises TReadError naming the line
// of a malformed point or of a polyline with fewer than 2 points.
TUserLines ReadLines(std::string_view data, const std::string &name);

// The same for the lines of a source made with TLineEnds::kLf (a file read block by block).
TUserLines ReadLines(TLineSource &lines, const std::string &name);

}  // namespace vislin
