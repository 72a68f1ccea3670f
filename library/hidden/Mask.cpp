#include "hidden/Mask.h"

#include <cassert>
#include <cmath>

#include "geometry/Tolerance.h"

namespace kv {

void InsertToggle(TMask &t, double v) {
  size_t i = 1;
  while (i < t.size() && std::fabs(t[i]) < std::fabs(v)) ++i;
  t.insert(t.begin() + static_cast<std::ptrdiff_t>(i), v);
}

void InsertStretch(TMask &t, double from, double to, int32_t edges) {
  // A stretch that starts at position 0 is held as starting at the end, so that no toggle is 0 and
  // every toggle's sign is that of its own number.
  const double start = from > 0 ? from : edges, end = to > 0 ? to : edges;
  // A stretch of no length: its two toggles would read as a stretch all the way round.
  if (start == end) return;
  InsertToggle(t, -start);
  InsertToggle(t, +end);
}

void SetStartState(TMask &t) {
  if (t.size() > 1) t[0] = t.back() > 0 ? 1.0 : -1.0;
}

namespace {
// One step of the union sweep: level counts the masks that are visible at the current position.
// A toggle is never 0 (see InsertStretch), so its sign is exact.
void HandleToggle(double x, int &level, TMask &r) {
  const bool positive = x > 0;
  level += positive ? 1 : -1;
  if ((level == 2 && positive) || (level == 1 && !positive)) r.push_back(x);
}

// Removes pairs of neighbouring toggles at the same position from r[from ..]: such a pair is a
// stretch of no length, which would leave the positions handed out not strictly increasing.
void DropEmptyStretches(TMask &r, size_t from) {
  size_t w = from;
  for (size_t k = from; k < r.size(); ++k) {
    const double x = r[k];
    if (w > from && std::fabs(r[w - 1]) == std::fabs(x) && (r[w - 1] < 0) != (x < 0)) {
      --w;
    } else {
      r[w++] = x;
    }
  }
  r.resize(w);
}
}  // namespace

void MergeMask(TMask &m, const TMask &t, TMask &work) {
  if (t.size() <= 1) {
    if (!t.empty() && t[0] == -1.0) m.assign(1, -1.0);
    return;
  }
  if (m.empty()) m.assign(1, 1.0);
  int level = (std::lround(m[0]) > 0 ? 1 : 0) + (std::lround(t[0]) > 0 ? 1 : 0);
  // The union's toggles go to r[1 ..]; r[0] is its start state, set at the end.
  TMask &r = work;
  r.clear();
  r.reserve(m.size() + t.size());
  r.push_back(0);
  size_t mi = 1;
  for (size_t ti = 1; ti < t.size(); ++ti) {
    double x = t[ti];
    while (mi < m.size() && std::fabs(m[mi]) < std::fabs(x)) HandleToggle(m[mi++], level, r);
    HandleToggle(x, level, r);
  }
  while (mi < m.size()) HandleToggle(m[mi++], level, r);
  DropEmptyStretches(r, 1);
  if (r.size() > 1) {
    r[0] = r.back() < 0 ? -1.0 : 1.0;
  } else {
    r[0] = (t[0] == -1.0 || m[0] == -1.0) ? -1.0 : 1.0;
  }
  m.assign(r.begin(), r.end());
  // The toggles of the union run in increasing order of position.
  for (size_t k = 2; k < m.size(); ++k) assert(std::fabs(m[k]) >= std::fabs(m[k - 1]));
}

}  // namespace kv
