#include "hidden/HiddenBuffer.h"

#include <algorithm>

#include "hidden/Computation.h"
#include "support/KvError.h"

namespace kv {

TkvHiddenbuffer::TkvHiddenbuffer() = default;

TkvHiddenbuffer::~TkvHiddenbuffer() = default;

bool TkvHiddenbuffer::AddContour(const TXyz *points, int32_t count) {
  return AddPolygon(points, count, false);
}

bool TkvHiddenbuffer::AddHole(const TXyz *points, int32_t count) {
  return AddPolygon(points, count, true);
}

void TkvHiddenbuffer::CheckNotBusy() const {
  if (Busy || Drawing > 0) throw EKvError("Buffer is busy");
}

bool TkvHiddenbuffer::AddPolygon(const TXyz *points, int32_t count, bool hole) {
  CheckNotBusy();
  TPolygonCheck check = CheckPolygon(points, count);
  // A hole needs a contour before it to belong to.
  if (check.Reason == TRejectReason::kNone && hole && store_.Count() == 0)
    check.Reason = TRejectReason::kNoContour;
  lastReject_ = check.Reason;
  if (check.Reason != TRejectReason::kNone) return false;
  // Room for the polygon is made before anything is stored or the batch counter moves, so that
  // running out of memory leaves the buffer and its counter as they were. Its points are stored as
  // given, closed by repeating the first one.
  const int32_t closedCount = check.Closed ? count : count + 1;
  const auto n = static_cast<size_t>(closedCount);
  cornerScratch_.resize(n);
  store_.Reserve(n, n, 1);
  TExtent3 extent = extent3_;
  for (int32_t k = 0; k < closedCount; ++k) {
    const TXyz &p = points[k < count ? k : 0];
    extent.Add(p);
    cornerScratch_[static_cast<size_t>(k)] = store_.AppendPoint(p);
  }
  SetChanging(true);
  store_.AppendPolygon(cornerScratch_.data(), closedCount, check.Plane.ZAxis, hole);
  extent3_ = extent;
  SetChanging(false);
  return true;
}

TMeshResult TkvHiddenbuffer::AddMesh(const TXyz *vertices, int32_t vertexCount, const int32_t *sizes,
                                     int32_t faceCount, const int32_t *corners, int32_t *polygons) {
  CheckNotBusy();
  // The whole mesh is checked before anything is stored: a bad count or index stores nothing.
  if (vertexCount < 0 || faceCount < 0) throw EKvError("Negative vertex or face count");
  if (vertexCount > 0 && vertices == nullptr) throw EKvError("No vertices");
  size_t total = 0;
  for (int32_t f = 0; f < faceCount; ++f) {
    const int32_t size = sizes == nullptr ? 3 : sizes[f];
    if (size == INT32_MIN) throw EKvError("Face " + std::to_string(f) + " has a bad corner count");
    total += static_cast<size_t>(size < 0 ? -size : size);
  }
  if (total > 0 && corners == nullptr) throw EKvError("No corners");
  for (size_t c = 0; c < total; ++c)
    if (corners[c] < 0 || corners[c] >= vertexCount)
      throw EKvError("Corner " + std::to_string(c) + " names vertex " + std::to_string(corners[c]) + " of " +
                     std::to_string(vertexCount));
  // Room for every face stored and every vertex used (at most), so that storing the faces
  // allocates nothing and cannot fail half way.
  int32_t largest = 0;
  for (int32_t f = 0; f < faceCount; ++f)
    largest = std::max(largest, sizes == nullptr ? 3 : std::abs(sizes[f]));
  std::vector<TXyz> points(static_cast<size_t>(largest));
  std::vector<uint32_t> ring(static_cast<size_t>(largest) + 1);
  std::vector<int32_t> index(static_cast<size_t>(vertexCount), -1);  // vertex to stored point
  store_.Reserve(static_cast<size_t>(vertexCount), total + static_cast<size_t>(faceCount),
                 static_cast<size_t>(faceCount));
  // Each face judged as a polygon of its own, in its corners' points; a stored face's points are
  // stored when a face first uses them.
  TMeshResult result;
  TExtent3 extent = extent3_;
  bool contourStored = store_.Count() > 0;  // the contour a hole at the start belongs to
  SetChanging(true);
  size_t at = 0;
  for (int32_t f = 0; f < faceCount; ++f) {
    const int32_t size = sizes == nullptr ? 3 : sizes[f];
    const bool hole = size < 0;
    const int32_t count = hole ? -size : size;
    const int32_t *face = corners + at;
    at += static_cast<size_t>(count);
    for (int32_t k = 0; k < count; ++k) points[static_cast<size_t>(k)] = vertices[face[k]];
    TPolygonCheck check = CheckPolygon(points.data(), count);
    if (check.Reason == TRejectReason::kNone && hole && !contourStored)
      check.Reason = TRejectReason::kNoContour;
    if (!hole) contourStored = check.Reason == TRejectReason::kNone;
    if (check.Reason != TRejectReason::kNone) {
      result.LastReject = check.Reason;
      if (polygons != nullptr) polygons[f] = -static_cast<int32_t>(check.Reason);
      continue;
    }
    for (int32_t k = 0; k < count; ++k) {
      int32_t &slot = index[static_cast<size_t>(face[k])];
      if (slot < 0) {
        slot = static_cast<int32_t>(store_.AppendPoint(vertices[face[k]]));
        extent.Add(vertices[face[k]]);
      }
      ring[static_cast<size_t>(k)] = static_cast<uint32_t>(slot);
    }
    int32_t closedCount = count;
    if (!check.Closed) ring[static_cast<size_t>(closedCount++)] = ring[0];
    if (polygons != nullptr) polygons[f] = store_.Count();
    store_.AppendPolygon(ring.data(), closedCount, check.Plane.ZAxis, hole);
    ++result.Stored;
  }
  extent3_ = extent;
  lastReject_ = result.LastReject;
  SetChanging(false);
  return result;
}

bool TkvHiddenbuffer::AddLine(const TXyz *points, int32_t count) {
  CheckNotBusy();
  TRejectReason reason = TRejectReason::kNone;
  if (points == nullptr || count < 2) reason = TRejectReason::kLineTooFewPoints;
  for (int32_t k = 0; reason == TRejectReason::kNone && k < count; ++k)
    if (!XyzIsFinite(points[k])) reason = TRejectReason::kNotFinite;
  if (reason == TRejectReason::kNone) {
    bool apart = false;
    for (int32_t k = 1; k < count && !apart; ++k)
      apart = points[k].x != points[0].x || points[k].y != points[0].y || points[k].z != points[0].z;
    if (!apart) reason = TRejectReason::kNoLength;
  }
  lastReject_ = reason;
  if (reason != TRejectReason::kNone) return false;
  THbufferLine line;
  line.Points.assign(points, points + count);
  TExtent3 extent = lineExtent3_;
  for (const TXyz &p : line.Points) extent.Add(p);
  if (lines_.size() == lines_.capacity()) lines_.reserve(lines_.size() < 8 ? 16 : lines_.size() * 2);
  SetChanging(true);
  lines_.push_back(std::move(line));  // cannot throw after the reserve
  lineExtent3_ = extent;
  SetChanging(false);
  return true;
}

void TkvHiddenbuffer::ClearLines() {
  CheckNotBusy();
  lines_.clear();
  lineExtent3_ = TExtent3();
}

void TkvHiddenbuffer::Clear() {
  CheckNotBusy();
  store_.Clear();
  intersections_.clear();  // they lie on the polygons
  extent3_ = TExtent3();
}

void TkvHiddenbuffer::SetChanging(bool changing) {
  Changing += changing ? 1 : -1;
  if (Changing == 0) Recompute();
}

void TkvHiddenbuffer::BeginCompute() {
  Busy = true;
  if (OnStartCompute) OnStartCompute(*this);
}

void TkvHiddenbuffer::EndCompute() {
  if (OnEndCompute) OnEndCompute(*this);
  Busy = false;
}

bool TkvHiddenbuffer::CheckBreak() {
  int16_t stop = 0;
  if (OnBreak) OnBreak(*this, stop);
  return stop != 0;
}

bool TkvHiddenbuffer::IsFront(int32_t i) const {
  const int32_t o = store_.Orientation(i);
  return (o > 0 && ClockWise) || (o < 0 && !ClockWise);
}

TXYBox TkvHiddenbuffer::ProjectedBox(int32_t i) const {
  TXYBox box{{1e10, 1e10}, {-1e10, -1e10}};
  if (!store_.Projected(i)) return box;
  for (int32_t k = 0; k < store_.CornerCount(i); ++k) BoxExtend(box, store_.Point2D(i, k));
  return box;
}

}  // namespace kv
