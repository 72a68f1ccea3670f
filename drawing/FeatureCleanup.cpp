#include "FeatureCleanup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "PointTree.h"
#include "SegmentGrid.h"
#include "StopCheck.h"
#include "geometry/VectorMath.h"

namespace vislin {
namespace {

using vec::Distance;
using vec::Finite;

constexpr uint32_t kNoEnd = std::numeric_limits<uint32_t>::max();
// Largest turns (degrees) at which pieces are joined: of different kinds where two meet, and
// where more than two meet.
constexpr double kKindChangeTurnDeg = 30;
constexpr double kJunctionTurnDeg = 60;
// Largest turn (degrees) from one piece into another across a gap, and the longest gap bridged as a
// fraction of the tick length.
constexpr double kGapTurnDeg = 30;
constexpr double kGapFraction = 0.25;
// Widest distance, as a fraction of the tick length, at which a piece running beside a longer line
// counts as a doubled strand of it (with the default tick length of two edge lengths: a quarter
// of an edge).
constexpr double kDoubledFraction = 0.125;
// Widest distance between a doubled strand and the line it runs beside, as a fraction of the
// strand's length: strands run side by side, much longer than they are apart.
constexpr double kDoubledSpread = 0.125;
// Largest angle (degrees) between a doubled strand and the line it runs beside.
constexpr double kDoubledTurnDeg = 30;

bool AllFinite(const TPointSpan &p) {
  return std::all_of(p.begin(), p.end(), Finite);
}

// The kinds a draughtsman draws as one line where they run on into each other.
bool FeatureKind(TStrokeKind kind) {
  return kind == TStrokeKind::kBoundary || kind == TStrokeKind::kSilhouette || kind == TStrokeKind::kCrease;
}

TXyz Lerp(const TXyz &a, const TXyz &b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// Where a stroke is cut: inside segment (from point segment to point segment + 1) at fraction t,
// at the point (the end of another stroke) that lies there.
struct TCut {
  uint32_t stroke, segment;
  double t;
  TXY point;
  bool operator<(const TCut &o) const {
    return std::tie(stroke, segment, t) < std::tie(o.stroke, o.segment, o.t);
  }
};

// 1. The strokes cut wherever the end of a stroke lies inside one.
// Returns nothing when stop asks for a stop.
TPolylines CutAtJunctions(const TPolylines &lines, const std::vector<uint32_t> &strokes, double tolerance,
                          const TView *view3d, TStopCheck &stop) {
  const TSegmentGrid grid(lines, strokes, tolerance, &stop);
  if (stop.Stopped()) return {};
  std::vector<TCut> cuts;
  for (const uint32_t s : strokes) {
    const TPointSpan p = lines[s].points;
    for (const TXY &end : {p.front(), p.back()}) {
      const size_t first = cuts.size();
      const size_t looked = grid.Inside(end, [&](uint32_t k, uint32_t segment, double t) {
        cuts.push_back({k, segment, t, end});
      });
      // Sorted by stroke and segment, an end's cuts come in an order that depends on the strokes
      // alone, not on the levels of the grid that held their segments; so does the order in which
      // the sort below leaves cuts that tie.
      if (cuts.size() - first > 1) std::sort(cuts.begin() + static_cast<std::ptrdiff_t>(first), cuts.end());
      if (stop.Add(1 + looked)) return {};
    }
  }
  std::sort(cuts.begin(), cuts.end());
  TPolylines pieces;
  const bool with3d = lines.Has3d();
  size_t next = 0;
  for (uint32_t k = 0; k < strokes.size(); ++k) {
    const TPolyline l = lines[strokes[k]];
    if (stop.Add(l.points.size())) return {};
    const auto push = [&](const TXY &q, const TXyz &q3d) {
      if (with3d)
        pieces.Push(q, q3d);
      else
        pieces.Push(q);
    };
    const TXyz none{0, 0, 0};
    for (uint32_t i = 0; i < l.points.size(); ++i) {
      push(l.points[i], with3d ? l.points3d[i] : none);
      for (; next < cuts.size() && cuts[next].stroke == k && cuts[next].segment == i; ++next) {
        const TCut &c = cuts[next];
        // Two ends at one place cut the stroke once.
        if (next > 0 && cuts[next - 1].stroke == k && Distance(cuts[next - 1].point, c.point) <= tolerance)
          continue;
        // The 3D point the cut shows: under perspective the fraction along the 3D segment
        // differs from the one along the projected segment.
        TXyz c3d = none;
        if (with3d) {
          const TXyz &a = l.points3d[i], &b = l.points3d[i + 1];
          c3d =
              Lerp(a, b, view3d ? view3d->SpaceFraction(view3d->ToEngine(a), view3d->ToEngine(b), c.t) : c.t);
        }
        push(c.point, c3d);
        pieces.Close(l.kind);
        push(c.point, c3d);
      }
    }
    pieces.Close(l.kind);
  }
  return pieces;
}

double LengthOf(const TPointSpan &p) {
  double s = 0;
  for (size_t i = 1; i < p.size(); ++i) s += Distance(p[i - 1], p[i]);
  return s;
}

// The pieces' ends and the points where they meet. End e is end e % 2 (0: first point, 1: last)
// of piece e / 2.
class TEnds {
 public:
  TEnds(const TPolylines &pieces, double tolerance) : pieces_(pieces), tolerance_(tolerance) {
    const size_t ends = 2 * pieces.size();
    std::vector<std::pair<std::pair<long long, long long>, uint32_t>> keyed(ends);
    const double cell = tolerance > 0 ? tolerance : 1e-300;
    for (uint32_t e = 0; e < ends; ++e) {
      const TXY p = Point(e);
      keyed[e] = {{std::llround(p.x / cell), std::llround(p.y / cell)}, e};
    }
    std::sort(keyed.begin(), keyed.end());
    nodeOf_.assign(ends, 0);
    for (size_t i = 0; i < keyed.size(); ++i) {
      if (i == 0 || keyed[i].first != keyed[i - 1].first) nodeStart_.push_back(static_cast<uint32_t>(i));
      nodeOf_[keyed[i].second] = static_cast<uint32_t>(nodeStart_.size() - 1);
      nodeEnds_.push_back(keyed[i].second);
    }
    nodeStart_.push_back(static_cast<uint32_t>(keyed.size()));
    degree_.resize(nodeStart_.size() - 1);
    held_.assign(degree_.size(), false);
    for (size_t n = 0; n + 1 < nodeStart_.size(); ++n) degree_[n] = nodeStart_[n + 1] - nodeStart_[n];
  }

  TXY Point(uint32_t e) const {
    const TPointSpan p = pieces_[e / 2].points;
    return e % 2 == 0 ? p.front() : p.back();
  }
  // Unit direction from end e into its piece (towards the first point farther than the tolerance),
  // or zero.
  TXY Direction(uint32_t e) const {
    const TPointSpan p = pieces_[e / 2].points;
    const TXY from = Point(e);
    for (size_t j = 1; j < p.size(); ++j) {
      const TXY q = e % 2 == 0 ? p[j] : p[p.size() - 1 - j];
      const double d = Distance(from, q);
      if (d > tolerance_) return {(q.x - from.x) / d, (q.y - from.y) / d};
    }
    return {0, 0};
  }
  uint32_t Node(uint32_t e) const { return nodeOf_[e]; }
  size_t Nodes() const { return degree_.size(); }
  // Ends of pieces still there at the node, and two for each line of the layer passing it.
  uint32_t Degree(uint32_t node) const { return degree_[node]; }
  // Whether an end at the node is free: no other line of the drawing there, nothing cutting it off.
  bool Free(uint32_t node) const { return degree_[node] == 1 && !held_[node]; }
  // A line of the layer passes the node (a corner inside a stroke): it goes on both ways.
  void AddPassingLine(uint32_t node) { degree_[node] += 2; }
  // The line goes on there in the other layer, or is cut off: its ends there are not free, though
  // no more pieces of the layer meet.
  void Hold(uint32_t node) { held_[node] = true; }
  bool Held(uint32_t node) const { return held_[node]; }
  void RemovePiece(uint32_t piece) {
    --degree_[nodeOf_[2 * piece]];
    --degree_[nodeOf_[2 * piece + 1]];
  }
  // Every end at the node, removed pieces' too.
  TSpan<uint32_t> EndsAt(uint32_t node) const {
    return {nodeEnds_.data() + nodeStart_[node], nodeStart_[node + 1] - nodeStart_[node]};
  }

 private:
  const TPolylines &pieces_;
  double tolerance_;
  std::vector<uint32_t> nodeOf_;     // per end
  std::vector<uint32_t> nodeStart_;  // the ends of node n are nodeEnds_[nodeStart_[n] .. nodeStart_[n + 1])
  std::vector<uint32_t> nodeEnds_;
  std::vector<uint32_t> degree_;
  std::vector<bool> held_;
};

// 2. The ticks, shortest first; removed[piece] is set for each.
void RemoveTicks(const TPolylines &pieces, const std::vector<double> &lengths, double tickLength, TEnds &ends,
                 std::vector<bool> &removed) {
  std::vector<uint32_t> candidates;
  for (uint32_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].kind == TStrokeKind::kSilhouette && lengths[i] < tickLength) candidates.push_back(i);
  std::sort(candidates.begin(), candidates.end(), [&](uint32_t a, uint32_t b) {
    return lengths[a] < lengths[b] || (lengths[a] == lengths[b] && a < b);
  });
  for (const uint32_t i : candidates) {
    const uint32_t n0 = ends.Node(2 * i), n1 = ends.Node(2 * i + 1);
    if (n0 == n1) continue;  // a closed piece: a small loop of its own
    const uint32_t others0 = ends.Degree(n0) - 1, others1 = ends.Degree(n1) - 1;
    const bool free0 = ends.Free(n0), free1 = ends.Free(n1);
    if ((free0 && (free1 || others1 >= 2)) || (free1 && others0 >= 2)) {
      removed[i] = true;
      ends.RemovePiece(i);
    }
  }
}

// 2b. Gaps of at most gapLength between two free ends (no other stroke of the layer at either)
// of pieces of the same kind that go on into each other (turning by at most kGapTurnDeg from one
// piece into the other, the gap going forwards from both): pieces bridging them are appended to
// pieces. Nothing in the drawing explains such a gap (a line passing behind an outline ends on
// that outline, so its end is not free): the mesh's silhouette ducks behind its own folds there.
// Bridges nothing when stop asks for a stop.
void BridgeGaps(TPolylines &pieces, const std::vector<bool> &removed, const TEnds &ends, double gapLength,
                TStopCheck &stop) {
  const double turnCos = std::cos(kGapTurnDeg * M_PI / 180);
  std::vector<uint32_t> free;
  std::vector<TXY> points;
  for (uint32_t e = 0; e < 2 * pieces.size(); ++e) {
    if (removed[e / 2] || !ends.Free(ends.Node(e))) continue;
    free.push_back(e);
    points.push_back(ends.Point(e));
  }
  if (free.size() < 2) return;
  struct TGap {
    double length;
    uint32_t a, b;  // indexes into free
  };
  std::vector<TGap> gaps;
  const TPointTree tree(points);
  std::vector<uint32_t> near;
  for (uint32_t a = 0; a < free.size(); ++a) {
    if (stop.Add()) return;
    tree.Nearest(points[a], 4, near);
    for (const uint32_t b : near) {
      if (b <= a || free[b] / 2 == free[a] / 2) continue;
      const double length = Distance(points[a], points[b]);
      if (length > gapLength || length == 0) continue;
      if (pieces[free[a] / 2].kind != pieces[free[b] / 2].kind) continue;
      const TXY da = ends.Direction(free[a]), db = ends.Direction(free[b]);
      const TXY across{(points[b].x - points[a].x) / length, (points[b].y - points[a].y) / length};
      // From piece a into piece b the line turns little, and the bridge goes on forwards (it may
      // step sideways: the mesh's silhouette runs in strands side by side).
      if (-(da.x * db.x + da.y * db.y) < turnCos) continue;
      if (-(da.x * across.x + da.y * across.y) <= 0 || db.x * across.x + db.y * across.y <= 0) continue;
      gaps.push_back({length, a, b});
    }
  }
  std::sort(gaps.begin(), gaps.end(), [](const TGap &x, const TGap &y) {
    return std::tie(x.length, x.a, x.b) < std::tie(y.length, y.a, y.b);
  });
  std::vector<bool> used(free.size(), false);
  const bool with3d = pieces.Has3d();
  for (const TGap &g : gaps) {
    if (used[g.a] || used[g.b]) continue;
    used[g.a] = used[g.b] = true;
    const uint32_t ea = free[g.a], eb = free[g.b];
    const TXY p[2] = {points[g.a], points[g.b]};
    if (with3d) {
      const TPolyline la = pieces[ea / 2], lb = pieces[eb / 2];
      const TXyz q[2] = {ea % 2 == 0 ? la.points3d.front() : la.points3d.back(),
                         eb % 2 == 0 ? lb.points3d.front() : lb.points3d.back()};
      pieces.Add(p, 2, la.kind, q);
    } else {
      pieces.Add(p, 2, pieces[ea / 2].kind);
    }
  }
}

// Segments of the pieces by grid cell, for finding the pieces that pass near a point. A segment
// is entered in every cell it passes through, and a point is looked for in its own cell and the
// eight around it, so that every segment within one cell width of the point is met, at a cost
// that grows with the segment's length, not with its bounding box. The cells are found through a
// hash table and hold their entries side by side.
class TNearGrid {
 public:
  // Cells of width cell, the farthest a point can be looked for. stop counts each cell entered and
  // each entry looked at by Near as a unit of work; when it asks for a stop the grid is left
  // incomplete, and the caller is to stop too.
  TNearGrid(const TPolylines &pieces, const std::vector<bool> &removed, double cell, TStopCheck &stop)
      : pieces_(pieces), stop_(stop) {
    double extent = 0;
    for (const TXY &p : pieces.AllPoints()) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    cell_ = std::max({cell, extent * 0x1p-40, 1e-300});
    std::vector<TRef> refs;        // the entries in the order made
    std::vector<uint32_t> cellOf;  // the cell of each
    // The segment last entered in each cell (numbered from 1 as they come), so that a segment is
    // entered in a cell once however many of its points lie near it.
    std::vector<uint32_t> lastIn;
    uint32_t segmentNumber = 0;
    const auto add = [&](int64_t x, int64_t y, uint32_t piece, uint32_t segment) {
      const uint32_t c = CellId(x, y);
      if (c >= lastIn.size()) lastIn.resize(std::max<size_t>(2 * lastIn.size(), c + 1), 0);
      if (lastIn[c] == segmentNumber) return;
      lastIn[c] = segmentNumber;
      cellOf.push_back(c);
      refs.push_back({piece, segment});
    };
    // Every segment entered, or those of the pieces till stop asks for a stop.
    for (uint32_t k = 0; k < pieces.size() && !stop.Stopped(); ++k) {
      if (removed[k]) continue;
      const TPointSpan p = pieces[k].points;
      // Counted a piece at a time, and within a long piece every 4096 units.
      size_t work = 0;
      for (uint32_t i = 0; i + 1 < p.size(); ++i) {
        if (work >= 4096) {
          if (stop.Add(work)) break;
          work = 0;
        }
        ++segmentNumber;
        // Points of the segment at steps of at most half a cell pass through every cell it
        // crosses; they lie between its ends as computed here.
        const double dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
        const int64_t ax = Cell(p[i].x), ay = Cell(p[i].y);
        const int64_t bx = Cell(p[i].x + 1.0 * dx), by = Cell(p[i].y + 1.0 * dy);
        const int64_t x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = std::min(ay, by),
                      y1 = std::max(ay, by);
        if ((x1 - x0) + (y1 - y0) <= 1) {
          // Within a cell or two side by side: the cells of its ends.
          add(ax, ay, k, i);
          add(bx, by, k, i);
          work += 2;
          continue;
        }
        const double length = Distance(p[i], p[i + 1]);
        const size_t steps = static_cast<size_t>(std::ceil(2 * length / cell_)) + 1;
        work += steps + 1;
        for (size_t j = 0; j <= steps; ++j) {
          const double t = static_cast<double>(j) / static_cast<double>(steps);
          add(Cell(p[i].x + t * dx), Cell(p[i].y + t * dy), k, i);
        }
      }
      stop.Add(work);
    }
    // The entries grouped by cell (a counting sort), each cell's in the order made.
    start_.assign(keys_.size() + 1, 0);
    for (const uint32_t c : cellOf) ++start_[c + 1];
    for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    entries_.resize(refs.size());
    std::vector<uint32_t> next(start_.begin(), start_.end() - 1);
    for (size_t e = 0; e < refs.size(); ++e) entries_[next[cellOf[e]]++] = refs[e];
  }

  // Whether a segment of a piece that accept(piece) takes passes within reach (at most the
  // grid's cell width) of q, running along the unit direction, when there is one, either way
  // (turned by at most kDoubledTurnDeg).
  template <class TAccept>
  bool Near(const TXY &q, const TXY *direction, double reach, TAccept accept) const {
    const double parallelCos = std::cos(kDoubledTurnDeg * M_PI / 180);
    const int64_t qx = Cell(q.x), qy = Cell(q.y);
    size_t looked = 1;  // units of work: the look-up and the entries looked at
    bool near = false;
    for (int64_t ox = -1; ox <= 1 && !near; ++ox) {
      for (int64_t oy = -1; oy <= 1 && !near; ++oy) {
        const uint32_t cell = FindCell(qx + ox, qy + oy);
        if (cell == kNoCell) continue;
        looked += start_[cell + 1] - start_[cell];
        near = NearIn(cell, q, direction, reach, parallelCos, accept);
      }
    }
    stop_.Add(looked);
    return near;
  }

 private:
  // Near for the segments entered in one cell.
  template <class TAccept>
  bool NearIn(uint32_t cell, const TXY &q, const TXY *direction, double reach, double parallelCos,
              TAccept &accept) const {
    for (uint32_t e = start_[cell]; e < start_[cell + 1]; ++e) {
      const TRef &ref = entries_[e];
      if (!accept(ref.piece)) continue;
      const TPointSpan p = pieces_[ref.piece].points;
      const TXY a = p[ref.segment], b = p[ref.segment + 1];
      // Most segments of a cell lie farther than reach from q even along one axis: they are
      // passed over without measuring.
      if (q.x < std::min(a.x, b.x) - reach || q.x > std::max(a.x, b.x) + reach ||
          q.y < std::min(a.y, b.y) - reach || q.y > std::max(a.y, b.y) + reach)
        continue;
      const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
      if (!(length2 > 0)) {
        if (Distance(q, a) <= reach && !direction) return true;
        continue;
      }
      const double t = std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / length2, 0.0, 1.0);
      if (direction && std::fabs(direction->x * dx + direction->y * dy) / std::sqrt(length2) < parallelCos)
        continue;
      if (Distance(q, {a.x + t * dx, a.y + t * dy}) <= reach) return true;
    }
    return false;
  }

  struct TRef {
    uint32_t piece, segment;
  };
  struct TKey {
    int64_t x, y;
  };
  static constexpr uint32_t kNoCell = UINT32_MAX;
  int64_t Cell(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }
  static size_t Hash(int64_t x, int64_t y) {
    uint64_t h =
        static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 31));
  }
  // The number of cell (x, y), made when it is new.
  uint32_t CellId(int64_t x, int64_t y) {
    if (2 * (keys_.size() + 1) > table_.size()) {
      // Twice the room, the cells entered again.
      table_.assign(std::max<size_t>(64, 2 * table_.size()), kNoCell);
      for (uint32_t c = 0; c < keys_.size(); ++c) table_[Slot(keys_[c].x, keys_[c].y)] = c;
    }
    const size_t s = Slot(x, y);
    if (table_[s] == kNoCell) {
      table_[s] = static_cast<uint32_t>(keys_.size());
      keys_.push_back({x, y});
    }
    return table_[s];
  }
  // The slot of cell (x, y) in the table: where it is, or the empty one where it would go.
  size_t Slot(int64_t x, int64_t y) const {
    const size_t mask = table_.size() - 1;
    size_t s = Hash(x, y) & mask;
    while (table_[s] != kNoCell && !(keys_[table_[s]].x == x && keys_[table_[s]].y == y)) s = (s + 1) & mask;
    return s;
  }
  uint32_t FindCell(int64_t x, int64_t y) const { return table_.empty() ? kNoCell : table_[Slot(x, y)]; }

  const TPolylines &pieces_;
  TStopCheck &stop_;
  double cell_ = 1;
  std::vector<TKey> keys_;       // of each cell
  std::vector<uint32_t> table_;  // open-addressing hash of keys_: cell numbers, kNoCell where empty
  std::vector<uint32_t> start_;  // the entries of cell c are entries_[start_[c] .. start_[c + 1])
  std::vector<TRef> entries_;
};

// Ends of the pieces that lie on another line of the drawing count as not free: on a line of the
// layer passing there (the corner of a box, where one edge ends at a point inside the stroke two
// others were joined into; it counts as two pieces meeting there), on a line of the other layer (a
// hidden line where it comes out from behind a face and goes on visible), or at one of cutEnds
// (cutTree holds them), where a face in front or the edge of the field of view cuts a line off.
void AddPassingLines(const TPolylines &pieces, const std::vector<bool> &removed, const TNearGrid &own,
                     const TNearGrid *other, const std::vector<TXY> &cutEnds, const TPointTree *cutTree,
                     double tolerance, TEnds &ends, TStopCheck &stop) {
  std::vector<bool> done(ends.Nodes(), false);
  for (uint32_t e = 0; e < 2 * pieces.size(); ++e) {
    const uint32_t node = ends.Node(e);
    if (removed[e / 2] || done[node]) continue;
    if (stop.Stopped()) return;
    done[node] = true;
    const TSpan<uint32_t> at = ends.EndsAt(node);
    const auto passing = [&](uint32_t k) {
      if (removed[k]) return false;
      for (const uint32_t f : at)
        if (f / 2 == k) return false;
      return true;
    };
    const TXY q = ends.Point(e);
    const auto cut = [&] {
      const uint32_t c = cutTree ? cutTree->Nearest(q) : TPointTree::kNone;
      return c != TPointTree::kNone && Distance(cutEnds[c], q) <= tolerance;
    };
    if (own.Near(q, nullptr, tolerance, passing)) ends.AddPassingLine(node);
    if ((other && other->Near(q, nullptr, tolerance, [](uint32_t) { return true; })) || cut())
      ends.Hold(node);
  }
}

// Cells of about a segment's length for a TNearGrid of the lines, at least tolerance wide: where
// many lines lie over each other (the hidden lines of a whole mesh under its visible ones), wider
// cells would hold many segments for each one near.
double CellFor(const TPolylines &lines, double tolerance) {
  double length = 0;
  for (const TPolyline &l : lines) length += LengthOf(l.points);
  const size_t points = lines.AllPoints().size();
  return std::max(tolerance, points > 0 ? length / static_cast<double>(points) : 0.0);
}

// 2c. Doubled strands, the longest pieces first: a feature piece each of whose points (its own
// and points at most reach / 2 apart along it) lies within reach of longer pieces of the layer
// that stay, running the same way there (turning by at most kDoubledTurnDeg), adds nothing on
// paper; it is removed when each of its ends is free or lies where it branches off a longer line
// at a shallow angle (turning by at most kDoubledTurnDeg), that line going on there. Where a noisy
// mesh's silhouette runs in strands side by side a hair apart, the longer strand stays; a line
// that joins two others (a small crease at a corner), or one that meets other lines at a wide angle
// (an edge of a box running close to the edge of a box behind it), is kept however near it lies.
void RemoveDoubled(const TPolylines &pieces, const std::vector<double> &lengths, double reach, TEnds &ends,
                   std::vector<bool> &removed, TStopCheck &stop) {
  std::vector<uint32_t> order;
  for (uint32_t i = 0; i < pieces.size(); ++i)
    if (!removed[i]) order.push_back(i);
  // Longer first; of two as long, the one with the lower index counts as the longer.
  const auto longer = [&](uint32_t a, uint32_t b) {
    return lengths[a] > lengths[b] || (lengths[a] == lengths[b] && a < b);
  };
  std::sort(order.begin(), order.end(), longer);
  // Cells as wide as the reach, but not narrower than an eighth of the segments' mean length: with
  // a reach far shorter than the lines, the cells the lines pass through would grow with the
  // lines' length over the reach rather than with their number.
  const TNearGrid grid(pieces, removed, std::max(reach, CellFor(pieces, 0) / 8), stop);
  const double parallelCos = std::cos(kDoubledTurnDeg * M_PI / 180);
  for (const uint32_t i : order) {
    if (stop.Stopped()) return;
    if (!FeatureKind(pieces[i].kind)) continue;
    const auto beside = [&](uint32_t k) { return k != i && !removed[k] && longer(k, i); };
    // Each end free, or where the piece branches off a longer line at a shallow angle with that
    // line going on.
    const auto branches = [&](uint32_t e) {
      const uint32_t node = ends.Node(e);
      if (ends.Free(node)) return true;
      if (ends.Degree(node) < 3) return false;
      const TXY d = ends.Direction(e);
      for (const uint32_t f : ends.EndsAt(node)) {
        if (f / 2 == i || !beside(f / 2)) continue;
        const TXY g = ends.Direction(f);
        if (d.x * g.x + d.y * g.y >= parallelCos) return true;
      }
      return false;
    };
    if (ends.Node(2 * i) == ends.Node(2 * i + 1) || !branches(2 * i) || !branches(2 * i + 1)) continue;
    const TPointSpan p = pieces[i].points;
    const double near = std::min(reach, kDoubledSpread * lengths[i]);
    bool doubled = true;
    for (size_t j = 1; doubled && j < p.size(); ++j) {
      const double length = Distance(p[j - 1], p[j]);
      if (!(length > 0)) continue;
      const TXY direction{(p[j].x - p[j - 1].x) / length, (p[j].y - p[j - 1].y) / length};
      const size_t steps = static_cast<size_t>(std::ceil(2 * length / reach));
      for (size_t s = j == 1 ? 0 : 1; doubled && s <= steps; ++s) {
        const double t = static_cast<double>(s) / static_cast<double>(steps);
        doubled = grid.Near({p[j - 1].x + t * (p[j].x - p[j - 1].x), p[j - 1].y + t * (p[j].y - p[j - 1].y)},
                            &direction, near, beside);
      }
    }
    if (doubled) {
      removed[i] = true;
      ends.RemovePiece(i);
    }
  }
}

// 2d. Isolated specks: a feature piece shorter than tickLength with both ends free (no other
// piece of the layer at either) is a fragment of noise, not a line a draughtsman would draw; so is
// a loop of pieces meeting only each other that is shorter than speck (it would draw as a dot).
void RemoveIsolated(const TPolylines &pieces, const std::vector<double> &lengths, double tickLength,
                    double speck, TEnds &ends, std::vector<bool> &removed) {
  std::vector<bool> seen(pieces.size(), false);
  std::vector<uint32_t> loop;
  for (uint32_t i = 0; i < pieces.size(); ++i) {
    if (removed[i] || seen[i] || !FeatureKind(pieces[i].kind)) continue;
    const uint32_t n0 = ends.Node(2 * i), n1 = ends.Node(2 * i + 1);
    if (n0 != n1 && ends.Free(n0) && ends.Free(n1)) {
      if (lengths[i] < tickLength) {
        removed[i] = true;
        ends.RemovePiece(i);
      }
      continue;
    }
    // Round the loop through points where exactly two pieces meet, if it closes.
    loop.clear();
    double length = 0;
    for (uint32_t e = 2 * i + 1;;) {
      const uint32_t piece = e / 2;
      loop.push_back(piece);
      seen[piece] = true;
      length += lengths[piece];
      const uint32_t node = ends.Node(e);
      if (ends.Degree(node) != 2 || ends.Held(node) || length >= speck) break;
      uint32_t next = kNoEnd;
      for (const uint32_t f : ends.EndsAt(node))
        if (f != e && !removed[f / 2]) next = f;
      if (next == kNoEnd) break;
      if (next / 2 == i) {
        for (const uint32_t k : loop) {
          removed[k] = true;
          ends.RemovePiece(k);
        }
        break;
      }
      if (seen[next / 2]) break;
      e = next ^ 1;
    }
  }
}

// 3. Which end each end is joined with (kNoEnd: a stroke ends there).
// Joins nothing more once stop asks for a stop.
std::vector<uint32_t> PairEnds(const TPolylines &pieces, const TEnds &ends, const std::vector<bool> &removed,
                               TStopCheck &stop) {
  std::vector<uint32_t> partner(2 * pieces.size(), kNoEnd);
  const double kindChangeCos = std::cos(kKindChangeTurnDeg * M_PI / 180);
  const double junctionCos = std::cos(kJunctionTurnDeg * M_PI / 180);
  std::vector<uint32_t> at;
  std::vector<TXY> direction;
  struct TPair {
    double straightness;  // cosine of the turn from one piece into the other
    uint32_t a, b;        // indexes into at
  };
  std::vector<TPair> pairs;
  for (uint32_t node = 0; node < ends.Nodes(); ++node) {
    if (ends.Degree(node) < 2) continue;
    at.clear();
    direction.clear();
    for (const uint32_t e : ends.EndsAt(node)) {
      if (removed[e / 2]) continue;
      at.push_back(e);
      direction.push_back(ends.Direction(e));
    }
    if (stop.Add(at.size() * at.size())) break;
    pairs.clear();
    for (uint32_t a = 0; a < at.size(); ++a) {
      for (uint32_t b = a + 1; b < at.size(); ++b) {
        // Coming in along one piece (against its direction) and going out along the other.
        const double straightness = -(direction[a].x * direction[b].x + direction[a].y * direction[b].y);
        const TStrokeKind ka = pieces[at[a] / 2].kind, kb = pieces[at[b] / 2].kind;
        const bool sameKind = ka == kb;
        if (!sameKind && !(FeatureKind(ka) && FeatureKind(kb) && straightness >= kindChangeCos)) continue;
        if (at.size() > 2 && straightness < junctionCos) continue;
        pairs.push_back({straightness, a, b});
      }
    }
    std::sort(pairs.begin(), pairs.end(), [](const TPair &x, const TPair &y) {
      return std::tie(y.straightness, x.a, x.b) < std::tie(x.straightness, y.a, y.b);
    });
    for (const TPair &p : pairs) {
      if (partner[at[p.a]] != kNoEnd || partner[at[p.b]] != kNoEnd) continue;
      partner[at[p.a]] = at[p.b];
      partner[at[p.b]] = at[p.a];
    }
  }
  return partner;
}

// 4. The pieces walked along their joins into strokes.
void Walk(const TPolylines &pieces, const std::vector<double> &lengths, const std::vector<bool> &removed,
          const std::vector<uint32_t> &partner, TPolylines &out) {
  const bool with3d = pieces.Has3d();
  std::vector<bool> done(pieces.size(), false);
  constexpr size_t kKinds = static_cast<size_t>(TStrokeKind::kLine) + 1;
  for (uint32_t first = 0; first < pieces.size(); ++first) {
    if (removed[first] || done[first]) continue;
    // Back to where the stroke begins: an end joined to nothing, or round a loop to this piece.
    uint32_t start = 2 * first;  // the end the stroke is entered at
    for (uint32_t e = partner[start]; e != kNoEnd && (e ^ 1) / 2 != first; e = partner[e ^ 1]) start = e ^ 1;
    double kindLength[kKinds] = {};
    size_t firstPoint = out.AllPoints().size();
    for (uint32_t e = start;;) {
      const uint32_t piece = e / 2;
      done[piece] = true;
      const TPolyline l = pieces[piece];
      kindLength[static_cast<size_t>(l.kind)] += lengths[piece];
      const size_t n = l.points.size();
      // The point where two pieces meet is kept once: the first piece's.
      for (size_t j = out.AllPoints().size() > firstPoint ? 1 : 0; j < n; ++j) {
        const size_t k = e % 2 == 0 ? j : n - 1 - j;
        if (with3d)
          out.Push(l.points[k], l.points3d[k]);
        else
          out.Push(l.points[k]);
      }
      const uint32_t next = partner[e ^ 1];
      if (next == kNoEnd || done[next / 2]) break;
      e = next;
    }
    size_t kind = 0;
    for (size_t k = 1; k < kKinds; ++k)
      if (kindLength[k] > kindLength[kind]) kind = k;
    if (kindLength[kind] == 0) kind = static_cast<size_t>(pieces[first].kind);
    out.Close(static_cast<TStrokeKind>(kind));
  }
}

}  // namespace

TPolylines CleanFeatureStrokes(const TPolylines &strokes, double tickLength, double tolerance,
                               const TView *view3d, const TPolylines *otherLayer,
                               const std::vector<TXY> *cutEnds, TStopCheck *stop) {
  TStopCheck never;
  TStopCheck &check = stop ? *stop : never;
  if (!(tolerance > 0)) tolerance = 0;
  std::vector<uint32_t> finite, rest;
  for (uint32_t i = 0; i < strokes.size(); ++i) {
    const TPolyline l = strokes[i];
    (l.points.size() >= 2 && AllFinite(l.points) ? finite : rest).push_back(i);
  }
  TPolylines pieces = CutAtJunctions(strokes, finite, tolerance, view3d, check);
  if (check.Stopped()) return {};
  std::vector<double> lengths(pieces.size());
  for (uint32_t i = 0; i < pieces.size(); ++i) lengths[i] = LengthOf(pieces[i].points);
  std::vector<bool> removed(pieces.size(), false);
  // The other layer's lines by cells of a few segments' length.
  std::unique_ptr<TNearGrid> other;
  if (otherLayer && tickLength > 0 && !otherLayer->empty()) {
    other = std::make_unique<TNearGrid>(*otherLayer, std::vector<bool>(otherLayer->size(), false),
                                        CellFor(*otherLayer, tolerance), check);
    if (check.Stopped()) return {};
  }
  // The points where something cuts lines off, finite ones only.
  std::vector<TXY> cut;
  if (cutEnds && tickLength > 0)
    for (const TXY &p : *cutEnds)
      if (Finite(p)) cut.push_back(p);
  std::unique_ptr<TPointTree> cutTree;
  if (!cut.empty()) cutTree = std::make_unique<TPointTree>(cut);
  if (tickLength > 0) {
    TEnds ends(pieces, tolerance);
    AddPassingLines(pieces, removed, TNearGrid(pieces, removed, CellFor(pieces, tolerance), check),
                    other.get(), cut, cutTree.get(), tolerance, ends, check);
    if (check.Stopped()) return {};
    RemoveTicks(pieces, lengths, tickLength, ends, removed);
    const size_t before = pieces.size();
    BridgeGaps(pieces, removed, ends, kGapFraction * tickLength, check);
    if (check.Stopped()) return {};
    for (size_t i = before; i < pieces.size(); ++i) lengths.push_back(LengthOf(pieces[i].points));
    removed.resize(pieces.size(), false);
    TEnds bridged(pieces, tolerance);
    for (uint32_t i = 0; i < pieces.size(); ++i)
      if (removed[i]) bridged.RemovePiece(i);
    AddPassingLines(pieces, removed, TNearGrid(pieces, removed, CellFor(pieces, tolerance), check),
                    other.get(), cut, cutTree.get(), tolerance, bridged, check);
    if (check.Stopped()) return {};
    RemoveDoubled(pieces, lengths, kDoubledFraction * tickLength, bridged, removed, check);
    if (check.Stopped()) return {};
    RemoveIsolated(pieces, lengths, tickLength, kDoubledFraction * tickLength, bridged, removed);
  }
  TEnds ends(pieces, tolerance);
  for (uint32_t i = 0; i < pieces.size(); ++i)
    if (removed[i]) ends.RemovePiece(i);
  const std::vector<uint32_t> partner = PairEnds(pieces, ends, removed, check);
  if (check.Stopped()) return {};
  TPolylines out;
  Walk(pieces, lengths, removed, partner, out);
  for (const uint32_t i : rest) {
    const TPolyline l = strokes[i];
    out.Add(l.points.data(), l.points.size(), l.kind, l.points3d.empty() ? nullptr : l.points3d.data());
  }
  return out;
}

double MeanEdgeLength(const TPolygonResults &polygons) {
  double length = 0;
  size_t edges = 0;
  for (size_t i = 0; i < polygons.size(); ++i) {
    const TSpan<TXY> p = polygons[i].points2d;
    for (size_t k = 1; k < p.size(); ++k) {
      const double d = Distance(p[k - 1], p[k]);
      if (std::isfinite(d)) length += d, ++edges;
    }
  }
  return edges > 0 ? length / static_cast<double>(edges) : 0;
}

}  // namespace vislin
