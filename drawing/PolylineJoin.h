// Joining of drawn pieces into long polylines, so that a pen plotter lifts its pen as rarely as
// possible.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Style.h"

namespace vislin {

// Joins pieces of the same kind whose end points lie within tolerance of each other (a negative
// tolerance counts as 0, which joins only equal points); the 3D points, when the pieces carry them,
// go along with their points. First each piece loses consecutive points within tolerance of
// the point kept before them (its last point stays, replacing the previous one if need be); pieces
// left with fewer than two points or shorter than tolerance are dropped. Then, greedily: the
// lowest-numbered unused piece starts a polyline, which grows at its end, then at its start, by
// the lowest-numbered unused piece with an end point near the polyline's end point, reversed when
// needed; the shared point is kept once (the polyline's). A polyline whose ends meet within
// tolerance ends exactly on its first point. Each kind is joined on its own this way; the output
// order follows the starting pieces; the result
// depends only on the input. Runs in about linear time (a hash grid on the end points).
TPolylines JoinPolylines(const TPolylines &pieces, double tolerance);

// Segments drawn once: a segment whose ends (in either direction) match those of one already in
// the set within about tolerance is refused. Both ends are rounded to a grid of the tolerance
// (1e-12 when it is not positive) for the comparison. The set keeps the ends of the segments it
// holds, as they were added, so that they can serve as the drawing of them.
class TSegmentSet {
 public:
  // expected: about how many segments the set will hold (it grows as needed).
  explicit TSegmentSet(double tolerance, size_t expected = 0);
  // Adds the segment a-b unless a matching one is in the set; true when it was added.
  bool Insert(const TXY &a, const TXY &b);
  // Insert for count segments ends[2 i] - ends[2 i + 1], in order (a segment may match one before
  // it in the same call); added[i] tells which were added. Faster than one at a time, as the table
  // is looked up for many segments at once.
  void InsertAll(const TXY *ends, size_t count, bool *added);
  // Number of segments in the set.
  size_t size() const { return ends_.size() / 2; }
  // The ends of the segments in the set, in the order added: segment i from ends[2 i] to
  // ends[2 i + 1]. Taking them empties the set.
  std::vector<TXY> TakeEnds();

 private:
  using TKey = std::array<long long, 4>;
  struct TSlot {
    uint32_t index;  // segment of the set, plus 1; 0 for an empty slot
    uint32_t tag;    // high bits of the key's hash
  };
  TKey Key(const TXY &a, const TXY &b) const;
  void Grow(size_t size);

  double cell_;
  std::vector<TXY> ends_;     // of the segments in the set, in the order added
  std::vector<TSlot> slots_;  // open-addressing hash of their keys
};

// The drawing cut into single segments, each drawn once: a segment whose ends (in either
// direction) match those of an earlier one within about tolerance is dropped, and so is a hidden
// segment that a visible one already draws (TSegmentSet over the visible segments, then the hidden
// ones); the kept segments keep their kind and 3D points. Two faces that share an edge both report it; a
// plotter should draw it once.
TDrawing WithoutDuplicateSegments(const TDrawing &drawing, double tolerance);

}  // namespace vislin
