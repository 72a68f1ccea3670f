// Reader of the contour text format (".arr"): blocks of "x/y/z" point lines between "{" and "}",
// each block a face contour or, after a line "HOLE", a hole of the contour before it.
#pragma once

#include <string>
#include <string_view>

#include "LineSource.h"
#include "vislin/drawing/Scene.h"

namespace vislin {

// Reads the contour text data (LF or CR LF line ends); fileName only labels errors. Lines are
// grouped into blocks by the ContourLines rule of the client module, with strict checking. Each
// block becomes one polygon, in file order: hole as marked; its points as read, with a last point
// equal to the first dropped so that the polygon is not closed; points with equal coordinates are
// one mesh vertex (a point that differs from an earlier one only in the sign of a zero gets a
// vertex of its own that stands for the earlier one, so that every point keeps its bits); no
// internal edges; line = the line holding the block's "{"; face = 1-based block number. counterClockwiseFront
// is set, meshFormat is not, facesRead = number of blocks. Degenerate blocks (fewer than three points, no
// area) are kept: the engine rejects them. Throws TReadError naming the file and the 1-based line of the
// fault for: a malformed number (such as "1,5", "1.5x" or a blank before the next "/"; an empty or missing
// field is 0), a point line with more than 3 fields, a block without "{" (reported at its first non-blank
// line), a "{" inside a block (a missing "}"), and a block that never ends: any non-blank line after the last
// "}" is "unterminated block" at that line, since a file that ends in the middle of a block is most
// likely cut short or mistyped. Ignored as the format says: text before a block's "{" (so a "Hole "
// with a trailing blank is no hole marker), text after the "}" on its line, blank lines, and a
// "HOLE" line with no block after it.
TScene ReadArr(std::string_view data, const std::string &fileName);

// The same for the lines of a source made with TLineEnds::kAny (a file read block by block).
TScene ReadArr(TLineSource &lines, const std::string &fileName);

}  // namespace vislin
