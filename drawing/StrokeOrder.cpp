// The order in which a pen plotter draws the strokes of a layer: greedy nearest neighbour, then
// 2-opt and Or-opt moves on the sequence of strokes, each with the strokes turned as needed.
// (The path is open: it starts at a given point and ends wherever the last stroke ends.)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "PointTree.h"
#include "geometry/VectorMath.h"
#include "vislin/drawing/Plotter.h"

namespace vislin {
namespace {

using vec::Distance;
using vec::Finite;

// Nearest ends asked for each end of a stroke when looking for improving moves.
constexpr size_t kNeighbours = 6;
// Passes of improving moves at most; a pass that gains less than kMinPassGain of the travel is the last.
constexpr int kMaxPasses = 2;
constexpr double kMinPassGain = 1e-3;
// Strokes moved or turned by all improving moves together, at most, per stroke (and in any case
// kBaseWork), so that the improvement stays linear in the number of strokes.
constexpr size_t kWorkPerStroke = 24;
constexpr size_t kBaseWork = size_t{1} << 20;
// Layers of more strokes than this are ordered by nearest neighbour alone: the moves cost several
// microseconds a stroke, which on millions of strokes would outweigh the drawing itself.
constexpr size_t kMaxImproved = 250000;
// Strokes one move may shift or turn at most: long moves gain as much as short ones near them but
// would eat the budget.
constexpr size_t kMaxMove = 1000;

// A place where the pen may start a stroke: an end of an open stroke, any point of a closed one.
struct TEntry {
  uint32_t stroke;  // index into the orderable strokes
  uint32_t vertex;  // point of the polyline
};

// A stroke in the sequence: drawn from an end (reversed: from its last point), or a closed one
// drawn round from one of its points.
struct TVisit {
  uint32_t stroke;
  uint32_t vertex;  // closed strokes: the point it starts and ends at
  bool reversed;
};

class TOrderer {
 public:
  TOrderer(const TPolylines &lines, const TXY &start) : lines_(lines), start_(start) {
    for (uint32_t i = 0; i < lines.size(); ++i) {
      const TPointSpan p = lines[i].points;
      if (p.empty() || !Finite(p.front()) || !Finite(p.back())) {
        rest_.push_back(i);
        continue;
      }
      const auto s = static_cast<uint32_t>(strokes_.size());
      strokes_.push_back(i);
      const bool closed = p.size() >= 3 && p.front().x == p.back().x && p.front().y == p.back().y;
      closed_.push_back(closed);
      entryStart_.push_back(static_cast<uint32_t>(entries_.size()));
      if (closed) {
        for (uint32_t v = 0; v + 1 < p.size(); ++v)
          if (Finite(p[v])) AddEntry(s, v, p[v]);
      } else {
        AddEntry(s, 0, p.front());
        if (p.size() > 1) AddEntry(s, static_cast<uint32_t>(p.size() - 1), p.back());
      }
    }
    entryStart_.push_back(static_cast<uint32_t>(entries_.size()));
    double extent = 0;
    for (const TXY &q : points_)
      extent = std::max({extent, std::fabs(q.x - start.x), std::fabs(q.y - start.y)});
    minGain_ = extent * 1e-12;
  }

  TPolylines Order() {
    if (strokes_.empty()) return lines_;
    {
      TPointTree tree(points_);
      Greedy(tree);
    }
    if (strokes_.size() <= kMaxImproved) Improve();
    TPolylines result;
    if (Travel() < FileTravel()) {
      Emit(result);
    } else {
      result = lines_;
    }
    return result;
  }

 private:
  void AddEntry(uint32_t stroke, uint32_t vertex, const TXY &p) {
    entries_.push_back({stroke, vertex});
    points_.push_back(p);
  }

  TPointSpan Points(uint32_t stroke) const { return lines_[strokes_[stroke]].points; }
  uint32_t Last(uint32_t stroke) const { return static_cast<uint32_t>(Points(stroke).size() - 1); }

  // Where the stroke at position p starts and ends; the end before position 0 is the start point,
  // the start after the last position none (IsLast).
  TXY StartOf(size_t p) const { return ends_[p].first; }
  TXY EndOf(ptrdiff_t p) const { return p < 0 ? start_ : ends_[static_cast<size_t>(p)].second; }
  // Where the visit starts and ends, from its stroke's points.
  std::pair<TXY, TXY> EndsOf(const TVisit &v) const {
    const TPointSpan points = Points(v.stroke);
    if (closed_[v.stroke]) return {points[v.vertex], points[v.vertex]};
    return v.reversed ? std::make_pair(points.back(), points.front())
                      : std::make_pair(points.front(), points.back());
  }
  // Travel into position p (from the end of p - 1); nothing after the last.
  double Link(ptrdiff_t p) const {
    if (p >= static_cast<ptrdiff_t>(seq_.size())) return 0;
    return Distance(EndOf(p - 1), StartOf(static_cast<size_t>(p)));
  }
  // Whether entry e is where the stroke at position p starts (or ends) now.
  bool IsStart(size_t p, const TEntry &e) const {
    const TVisit &v = seq_[p];
    if (closed_[v.stroke]) return e.vertex == v.vertex;
    return e.vertex == (v.reversed ? Last(v.stroke) : 0);
  }
  bool IsEnd(size_t p, const TEntry &e) const {
    const TVisit &v = seq_[p];
    if (closed_[v.stroke]) return e.vertex == v.vertex;
    return e.vertex == (v.reversed ? 0 : Last(v.stroke));
  }

  void Greedy(TPointTree &tree) {
    seq_.reserve(strokes_.size());
    ends_.reserve(strokes_.size());
    TXY at = start_;
    uint32_t left = TPointTree::kNone;  // the entry the pen left the last stroke at
    for (size_t step = 0; step < strokes_.size(); ++step) {
      const uint32_t e = left == TPointTree::kNone ? tree.Nearest(at) : tree.Nearest(at, left);
      const TEntry entry = entries_[e];
      const uint32_t first = entryStart_[entry.stroke], last = entryStart_[entry.stroke + 1];
      for (uint32_t k = first; k < last; ++k) tree.Remove(k);
      const bool closed = closed_[entry.stroke];
      seq_.push_back({entry.stroke, entry.vertex, !closed && entry.vertex != 0});
      ends_.push_back(EndsOf(seq_.back()));
      at = ends_.back().second;
      // An open stroke is left at its other end (its other entry, if it has two).
      left = closed || last - first == 1 ? e : (e == first ? first + 1 : first);
    }
    position_.resize(strokes_.size());
    for (size_t p = 0; p < seq_.size(); ++p) position_[seq_[p].stroke] = static_cast<uint32_t>(p);
  }

  void Renumber(size_t first, size_t last) {
    for (size_t p = first; p <= last; ++p) {
      position_[seq_[p].stroke] = static_cast<uint32_t>(p);
      ends_[p] = EndsOf(seq_[p]);
    }
  }

  // Draws positions a..b the other way round, in the other order.
  void Reverse(size_t a, size_t b) {
    std::reverse(seq_.begin() + static_cast<ptrdiff_t>(a), seq_.begin() + static_cast<ptrdiff_t>(b) + 1);
    for (size_t p = a; p <= b; ++p) seq_[p].reversed = !seq_[p].reversed;
    Renumber(a, b);
    work_ += b - a + 1;
  }

  // 2-opt: gain of drawing positions a..b the other way round (none for runs longer than
  // kMaxMove).
  double ReverseGain(size_t a, size_t b) const {
    if (b - a >= kMaxMove) return 0;
    const auto ia = static_cast<ptrdiff_t>(a), ib = static_cast<ptrdiff_t>(b);
    const double before = Link(ia) + Link(ib + 1);
    double after = Distance(EndOf(ia - 1), EndOf(ib));
    if (b + 1 < seq_.size()) after += Distance(StartOf(a), StartOf(b + 1));
    return before - after;
  }

  // Or-opt: gain of taking positions a..b out and putting them after position c (-1: first),
  // turned round when reversed (none when that shifts more than kMaxMove strokes). c must lie
  // outside a - 1 .. b.
  double MoveGain(size_t a, size_t b, ptrdiff_t c, bool reversed) const {
    const auto ia = static_cast<ptrdiff_t>(a), ib = static_cast<ptrdiff_t>(b);
    if (static_cast<size_t>(std::abs(c - ia)) > kMaxMove) return 0;
    const bool cLast = c + 1 >= static_cast<ptrdiff_t>(seq_.size());
    const double before = Link(ia) + Link(ib + 1) + Link(c + 1);
    double after = b + 1 < seq_.size() ? Distance(EndOf(ia - 1), StartOf(b + 1)) : 0;
    const TXY in = reversed ? EndOf(ib) : StartOf(a), out = reversed ? StartOf(a) : EndOf(ib);
    after += Distance(EndOf(c), in);
    if (!cLast) after += Distance(out, StartOf(static_cast<size_t>(c + 1)));
    return before - after;
  }

  void Move(size_t a, size_t b, ptrdiff_t c, bool reversed) {
    const auto begin = seq_.begin();
    size_t first, last;  // the positions that change, and where the moved run lands
    size_t landed;
    if (c > static_cast<ptrdiff_t>(b)) {
      const auto uc = static_cast<size_t>(c);
      std::rotate(begin + static_cast<ptrdiff_t>(a), begin + static_cast<ptrdiff_t>(b) + 1,
                  begin + static_cast<ptrdiff_t>(uc) + 1);
      first = a, last = uc, landed = uc - (b - a);
    } else {
      const auto uc = static_cast<size_t>(c + 1);
      std::rotate(begin + static_cast<ptrdiff_t>(uc), begin + static_cast<ptrdiff_t>(a),
                  begin + static_cast<ptrdiff_t>(b) + 1);
      first = uc, last = b, landed = uc;
    }
    Renumber(first, last);
    work_ += last - first + 1;
    if (reversed) Reverse(landed, landed + (b - a));
  }

  // The entry of the improvement's tree where the stroke at position p starts (or ends) now.
  uint32_t EndEntry(size_t p, bool start) const {
    const TVisit &v = seq_[p];
    if (closed_[v.stroke]) return firstEnd_[v.stroke];
    return firstEnd_[v.stroke] + (start == v.reversed ? 1 : 0);
  }

  // Looks for one improving move that involves position i and makes it; true when it did.
  bool ImproveAt(size_t i, TPointTree &tree) {
    const size_t n = seq_.size();
    // The rest of the sequence drawn backwards: the pen goes on where the last stroke ended.
    if (ReverseGain(i, n - 1) > minGain_) {
      Reverse(i, n - 1);
      return true;
    }
    // Ends near the start of i: 2-opt with a start before it, Or-opt of a run from i.
    tree.Nearest(StartOf(i), kNeighbours, near_, EndEntry(i, true));
    for (const uint32_t e : near_) {
      const TEntry &q = entries_[e];
      const size_t j = position_[q.stroke];
      if (j < i && IsStart(j, q) && ReverseGain(j, i - 1) > minGain_) {
        Reverse(j, i - 1);
        return true;
      }
      for (size_t b = i; b < i + 3 && b < n; ++b) {
        // Forward after j when q ends j; turned round before j when q starts j.
        if (IsEnd(j, q) && (j + 1 < i || j > b) &&
            MoveGain(i, b, static_cast<ptrdiff_t>(j), false) > minGain_) {
          Move(i, b, static_cast<ptrdiff_t>(j), false);
          return true;
        }
        const ptrdiff_t c = static_cast<ptrdiff_t>(j) - 1;
        if (IsStart(j, q) && (c + 1 < static_cast<ptrdiff_t>(i) || c > static_cast<ptrdiff_t>(b)) &&
            MoveGain(i, b, c, true) > minGain_) {
          Move(i, b, c, true);
          return true;
        }
      }
    }
    // Ends near the end of i: 2-opt with an end after it, Or-opt of a run ending at i.
    tree.Nearest(EndOf(static_cast<ptrdiff_t>(i)), kNeighbours, near_, EndEntry(i, false));
    for (const uint32_t e : near_) {
      const TEntry &q = entries_[e];
      const size_t j = position_[q.stroke];
      if (j > i && IsEnd(j, q) && ReverseGain(i + 1, j) > minGain_) {
        Reverse(i + 1, j);
        return true;
      }
      for (size_t a = i + 1; a-- > 0 && a + 3 > i;) {
        // Forward before j when q starts j; turned round after j when q ends j.
        const ptrdiff_t c = static_cast<ptrdiff_t>(j) - 1;
        if (IsStart(j, q) && (c + 1 < static_cast<ptrdiff_t>(a) || c > static_cast<ptrdiff_t>(i)) &&
            MoveGain(a, i, c, false) > minGain_) {
          Move(a, i, c, false);
          return true;
        }
        if (IsEnd(j, q) && (j + 1 < a || j > i) &&
            MoveGain(a, i, static_cast<ptrdiff_t>(j), true) > minGain_) {
          Move(a, i, static_cast<ptrdiff_t>(j), true);
          return true;
        }
      }
    }
    return false;
  }

  // The moves keep where closed strokes start, so only the ends strokes have now are looked at:
  // both ends of an open stroke, the starting point of a closed one.
  void Improve() {
    std::vector<TXY> ends;
    std::vector<TEntry> endEntries;
    firstEnd_.assign(strokes_.size(), 0);
    for (size_t p = 0; p < seq_.size(); ++p) {
      const TVisit &v = seq_[p];
      const TPointSpan points = Points(v.stroke);
      firstEnd_[v.stroke] = static_cast<uint32_t>(endEntries.size());
      if (closed_[v.stroke]) {
        endEntries.push_back({v.stroke, v.vertex});
        ends.push_back(points[v.vertex]);
      } else {
        endEntries.push_back({v.stroke, 0});
        ends.push_back(points.front());
        endEntries.push_back({v.stroke, Last(v.stroke)});
        ends.push_back(points.back());
      }
    }
    entries_.swap(endEntries);
    TPointTree tree(ends);
    const size_t budget = kWorkPerStroke * seq_.size() + kBaseWork;
    for (int pass = 0; pass < kMaxPasses && work_ < budget; ++pass) {
      const double before = Travel();
      for (size_t i = 0; i < seq_.size() && work_ < budget; ++i) ImproveAt(i, tree);
      const double after = Travel();
      if (!(before - after > kMinPassGain * before)) break;
    }
  }

  double Travel() const {
    double t = 0;
    for (size_t p = 0; p < seq_.size(); ++p) t += Link(static_cast<ptrdiff_t>(p));
    return t;
  }

  double FileTravel() const { return PenUpTravel(lines_, start_); }

  void Emit(TPolylines &out) const {
    const bool with3d = lines_.Has3d();
    out.Reserve(lines_.size(), lines_.AllPoints().size(), with3d);
    const auto push = [&](const TPolyline &l, size_t k) {
      if (with3d)
        out.Push(l.points[k], l.points3d[k]);
      else
        out.Push(l.points[k]);
    };
    for (const TVisit &v : seq_) {
      const TPolyline l = lines_[strokes_[v.stroke]];
      const size_t n = l.points.size();
      if (closed_[v.stroke]) {
        // Round from the starting point back to it; the closing point is the first one again.
        for (size_t k = v.vertex; k + 1 < n; ++k) push(l, k);
        for (size_t k = 0; k <= v.vertex; ++k) push(l, k);
      } else if (v.reversed) {
        for (size_t k = n; k-- > 0;) push(l, k);
      } else {
        for (size_t k = 0; k < n; ++k) push(l, k);
      }
      out.Close(l.kind);
    }
    for (const uint32_t i : rest_) {
      const TPolyline l = lines_[i];
      out.Add(l.points.data(), l.points.size(), l.kind, with3d ? l.points3d.data() : nullptr);
    }
  }

  const TPolylines &lines_;
  const TXY start_;
  std::vector<uint32_t> strokes_;     // index into lines_ of each orderable stroke
  std::vector<bool> closed_;          // per orderable stroke
  std::vector<uint32_t> entryStart_;  // per orderable stroke, and one past the last
  std::vector<TEntry> entries_;
  std::vector<TXY> points_;     // per entry
  std::vector<uint32_t> rest_;  // the strokes that are not ordered
  std::vector<TVisit> seq_;
  std::vector<std::pair<TXY, TXY>> ends_;  // per position: where the pen starts and ends the stroke
  std::vector<uint32_t> position_;         // per orderable stroke: its place in seq_
  std::vector<uint32_t> near_;
  std::vector<uint32_t> firstEnd_;  // per orderable stroke: its first entry in the improvement's tree
  double minGain_ = 0;
  size_t work_ = 0;
};

}  // namespace

TPolylines OrderStrokes(const TPolylines &lines, const TXY &start) {
  if (!Finite(start)) return lines;
  return TOrderer(lines, start).Order();
}

double PenUpTravel(const TPolylines &lines, const TXY &start) {
  double travel = 0;
  TXY at = start;
  bool have = Finite(at);
  for (const TPolyline &l : lines) {
    size_t first = 0, last = l.points.size();
    while (first < l.points.size() && !Finite(l.points[first])) ++first;
    while (last > first && !Finite(l.points[last - 1])) --last;
    if (first == last) continue;
    if (have) travel += Distance(at, l.points[first]);
    at = l.points[last - 1];
    have = true;
  }
  return travel;
}

}  // namespace vislin
