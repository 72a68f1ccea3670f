// Visibility masks. Entry 0 is +1.0 (visible at position 0) or -1.0 (hidden there). Entries 1..n
// are toggles in increasing order of absolute value; the absolute value is a position along the
// polygon (edge index plus fraction) where visibility flips. Inside the engine a toggle is negative
// where a hidden stretch begins and positive where one ends. [+1.0] is fully visible, [-1.0] fully
// hidden.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

using TMask = std::vector<double>;

// Inserts v before the first toggle whose absolute value is not less (by tolerance) than abs(v).
void InsertToggle(TMask &t, double v);
// Adds the hidden stretch of a closed outline of `edges` edges from position from to position to
// (through position 0 when to < from). A stretch end at position 0 is written as position `edges`,
// the same point, since the sign of a toggle at 0 could not tell a start from an end. A stretch
// that does not wrap and is no longer than the tolerance of positions is left out.
void InsertStretch(TMask &t, double from, double to, int32_t edges);
// Sets entry 0 from the last toggle: visible at 0 when the last toggle ends a hidden stretch.
void SetStartState(TMask &t);
// Unites the hidden stretches of t into m. work is scratch space, kept by the caller so that its
// capacity serves the next call; m itself grows only as far as the union needs.
void MergeMask(TMask &m, const TMask &t, TMask &work);
inline void MergeMask(TMask &m, const TMask &t) {
  TMask work;
  MergeMask(m, t, work);
}

}  // namespace kv
