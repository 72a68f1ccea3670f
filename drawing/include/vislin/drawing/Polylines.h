// Polylines of a drawing, kept flat, and the engine's results per polygon from which they are made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vislin.h"

namespace vislin {

// count values of type T, a view into the array that holds them (std::span of later C++).
template <class T>
struct TSpan {
  const T *first = nullptr;
  size_t count = 0;

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const T &operator[](size_t i) const { return first[i]; }
  const T *data() const { return first; }
  const T *begin() const { return first; }
  const T *end() const { return first + count; }
  const T &front() const { return first[0]; }
  const T &back() const { return first[count - 1]; }
};

using TPointSpan = TSpan<TXY>;

// What made a stroke of a drawing.
enum class TStrokeKind : uint8_t {
  kEdge,          // an edge of a polygon, drawn because every edge is (TEdges::kAll)
  kBoundary,      // an edge of one face only
  kSilhouette,    // an edge between a face towards the viewer and one facing away
  kCrease,        // an edge where the faces' normals differ by more than the crease angle
  kIntersection,  // where two faces pass through each other
  kLine,          // one of the user's own lines
};

// One polyline of a TPolylines.
struct TPolyline {
  TPointSpan points;  // in a drawing at least two
  TStrokeKind kind = TStrokeKind::kEdge;
  TSpan<TXyz> points3d;  // the 3D point (model units) of each point; empty when not kept
};

// Polylines kept flat: the points of all polylines in one array (and their 3D points, when kept,
// in a second one of the same length), so that millions of them cost no allocation each. A
// polyline's view stays valid until the next change. Either every polyline has 3D points or none.
class TPolylines {
 public:
  // The points of one polyline, for writing polylines down as a list: {{{p, q, r}}, {{s, t}}}.
  struct TPointList {
    std::vector<TXY> points;
    TStrokeKind kind = TStrokeKind::kEdge;
  };

  TPolylines() = default;
  TPolylines(std::initializer_list<TPointList> lines) {
    for (const TPointList &line : lines) Add(line.points.data(), line.points.size(), line.kind);
  }

  class TIterator {
   public:
    TIterator(const TPolylines *lines, size_t i) : lines_(lines), i_(i) {}
    TPolyline operator*() const { return (*lines_)[i_]; }
    TIterator &operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const TIterator &o) const { return i_ != o.i_; }

   private:
    const TPolylines *lines_;
    size_t i_;
  };

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  TPolyline operator[](size_t i) const {
    const size_t first = i == 0 ? 0 : ends_[i - 1];
    TPolyline l{TPointSpan{points_.data() + first, ends_[i] - first}, kinds_[i], {}};
    if (!points3d_.empty()) l.points3d = TSpan<TXyz>{points3d_.data() + first, ends_[i] - first};
    return l;
  }
  TIterator begin() const { return TIterator(this, 0); }
  TIterator end() const { return TIterator(this, ends_.size()); }
  // The points of all polylines, one after the other.
  const std::vector<TXY> &AllPoints() const { return points_; }
  // Whether the polylines carry 3D points.
  bool Has3d() const { return !points3d_.empty(); }

  // Appends a polyline of count points of the kind, with their 3D points when points3d is given.
  // Throws std::invalid_argument when some polylines would have 3D points and others not.
  void Add(const TXY *points, size_t count, TStrokeKind kind = TStrokeKind::kEdge,
           const TXyz *points3d = nullptr) {
    if ((points3d != nullptr) != Has3d() && !points_.empty())
      throw std::invalid_argument("3D points for some polylines of a drawing only");
    points_.insert(points_.end(), points, points + count);
    if (points3d) points3d_.insert(points3d_.end(), points3d, points3d + count);
    Close(kind);
  }
  void Add(std::initializer_list<TXY> points, TStrokeKind kind = TStrokeKind::kEdge) {
    Add(points.begin(), points.size(), kind);
  }
  // Appends the point (with its 3D point when the polylines carry them) to the polyline being
  // made; Close ends that polyline.
  void Push(const TXY &p) { points_.push_back(p); }
  void Push(const TXY &p, const TXyz &p3d) {
    points_.push_back(p);
    points3d_.push_back(p3d);
  }
  void Close(TStrokeKind kind = TStrokeKind::kEdge) {
    if (points_.size() > UINT32_MAX) throw std::length_error("more than 2^32 points in a drawing");
    ends_.push_back(static_cast<uint32_t>(points_.size()));
    kinds_.push_back(kind);
  }
  // Single segments, segment i from ends[2 i] to ends[2 i + 1] of kinds[i], the arrays taken over.
  // Throws std::invalid_argument unless there are two ends for each kind.
  static TPolylines Segments(std::vector<TXY> &&ends, std::vector<TStrokeKind> &&kinds) {
    if (ends.size() != 2 * kinds.size()) throw std::invalid_argument("segments of other than two ends");
    if (ends.size() > UINT32_MAX) throw std::length_error("more than 2^32 points in a drawing");
    TPolylines lines;
    lines.ends_.resize(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) lines.ends_[i] = static_cast<uint32_t>(2 * i + 2);
    lines.points_ = std::move(ends);
    lines.kinds_ = std::move(kinds);
    return lines;
  }
  void Reserve(size_t polylines, size_t points, bool with3d = false) {
    ends_.reserve(polylines);
    kinds_.reserve(polylines);
    points_.reserve(points);
    if (with3d) points3d_.reserve(points);
  }

 private:
  std::vector<TXY> points_;
  std::vector<TXyz> points3d_;  // empty, or one per point of points_
  std::vector<uint32_t> ends_;  // polyline i ends before points_[ends_[i]]
  std::vector<TStrokeKind> kinds_;
};

struct TDrawing {
  TPolylines visible;
  TPolylines hidden;  // drawn only when TStyle::showHidden is set
};

// What the engine computed for one polygon it accepted: a view into a TPolygonResults.
struct TPolygonResult {
  int32_t scenePolygon = 0;  // index into the scene's polygons
  TSpan<TXY> points2d;       // projected points, closed as the engine stores them
  // +1/-1, then the positions where visibility flips: index of the edge plus the fraction along the
  // projected edge (in a perspective view not the fraction of the 3D edge)
  TSpan<double> mask;
  bool front = false;  // its face faces the viewer
};

// The results of every polygon the engine accepted, in buffer order, kept flat.
class TPolygonResults {
 public:
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  TPolygonResult operator[](size_t i) const {
    const TEntry &e = entries_[i];
    const size_t pointsEnd = i + 1 < entries_.size() ? entries_[i + 1].firstPoint : points_.size();
    const size_t maskEnd = i + 1 < entries_.size() ? entries_[i + 1].firstMask : masks_.size();
    return TPolygonResult{e.scenePolygon, TSpan<TXY>{points_.data() + e.firstPoint, pointsEnd - e.firstPoint},
                          TSpan<double>{masks_.data() + e.firstMask, maskEnd - e.firstMask}, e.front};
  }
  // Appends a result; its points and mask are then filled in through the pointers returned by
  // Points and Mask.
  void Add(int32_t scenePolygon, size_t points, size_t maskSize, bool front) {
    entries_.push_back({points_.size(), masks_.size(), scenePolygon, front});
    points_.resize(points_.size() + points);
    masks_.resize(masks_.size() + maskSize);
  }
  // The points and the mask of the last result added.
  TXY *LastPoints() { return points_.data() + entries_.back().firstPoint; }
  double *LastMask() { return masks_.data() + entries_.back().firstMask; }
  void SetLastFront(bool front) { entries_.back().front = front; }
  void Reserve(size_t results, size_t points, size_t maskValues) {
    entries_.reserve(results);
    points_.reserve(points);
    masks_.reserve(maskValues);
  }

 private:
  struct TEntry {
    size_t firstPoint, firstMask;
    int32_t scenePolygon;
    bool front;
  };
  std::vector<TEntry> entries_;
  std::vector<TXY> points_;
  std::vector<double> masks_;
};

// Calls piece(from, to, visible) for the stretches of edge k (from point k to point k+1) that the
// mask splits it into, in order, as positions along the polygon; stretches of no length are left out.
// TMask is any array of doubles with size() and [].
template <class TMask, class TPiece>
void ForEachEdgePiece(const TMask &mask, int32_t k, TPiece piece) {
  bool visible = mask.empty() || mask[0] > 0;
  size_t t = 1;
  while (t < mask.size() && mask[t] < k) visible = !visible, ++t;
  double from = k;
  for (; t < mask.size() && mask[t] < k + 1; ++t) {
    if (mask[t] > from) piece(from, mask[t], visible);
    from = mask[t];
    visible = !visible;
  }
  if (k + 1 > from) piece(from, static_cast<double>(k + 1), visible);
}

}  // namespace vislin
