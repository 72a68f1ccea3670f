#include "hidden/HiddenBuffer.h"

#include <algorithm>

#include "geometry/ContourOps.h"
#include "geometry/KvError.h"

namespace kv {

TMAskedArray::TMAskedArray() {
  GrowArrayInit(Points2D, sizeof(TXY), 5);
}
TMAskedArray::~TMAskedArray() {
  GrowArrayRelease(Points2D);
}

THbufferItem::THbufferItem() {
  GrowArrayInit(Points, sizeof(TXyz), 5);
}
THbufferItem::~THbufferItem() {
  GrowArrayRelease(Points);
}

TkvHiddenbuffer::TkvHiddenbuffer() = default;

TkvHiddenbuffer::~TkvHiddenbuffer() {
  TkvHiddenbuffer::Clear();
}

bool TkvHiddenbuffer::AddContour(const TXyz *points, int32_t count) {
  return AddPolygon(points, count, false);
}

bool TkvHiddenbuffer::AddHole(const TXyz *points, int32_t count) {
  return AddPolygon(points, count, true);
}

namespace {
// A polygon is usable when it has at least 2 finite points and an area normal that is not about 0.
bool AcceptablePolygon(const TXyz *points, int32_t count) {
  if (count < 2 || points == nullptr) return false;
  for (int32_t i = 0; i < count; ++i)
    if (!XyzIsFinite(points[i])) return false;
  TXyz n = XyzArrayNormal(points, count);
  return XyzIsFinite(n) && !(FloatEqual(n.x, 0) && FloatEqual(n.y, 0) && FloatEqual(n.z, 0));
}
}  // namespace

void TkvHiddenbuffer::CheckNotBusy() const {
  if (Busy || Drawing > 0) throw EKvError("Buffer is busy");
}

bool TkvHiddenbuffer::AddPolygon(const TXyz *points, int32_t count, bool hole) {
  CheckNotBusy();
  if (!AcceptablePolygon(points, count)) return false;
  // A hole needs a contour before it to belong to.
  if (hole && items_.empty()) return false;
  // The polygon is built completely before the batch counter moves, so that running out of memory
  // leaves the buffer and its counter as they were.
  auto item = std::make_unique<THbufferItem>();
  GrowArrayAssign(item->Points, GrowArrayView(points, sizeof(TXyz), count));
  XyzArrayClose(item->Points);
  BaseOfContour(item->Points, item->Plane);
  item->IsHole = hole;
  if (items_.size() == items_.capacity()) items_.reserve(items_.size() < 8 ? 16 : items_.size() * 2);
  SetChanging(true);
  items_.push_back(std::move(item));  // cannot throw after the reserve
  SetChanging(false);
  return true;
}

void TkvHiddenbuffer::Clear() {
  CheckNotBusy();
  while (!items_.empty()) items_.pop_back();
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

void TkvHiddenbuffer::ProjectAll() {
  if (!OnProjection) return;
  for (auto &item : items_) ProjectFace(*item);
}

void TkvHiddenbuffer::ProjectFace(THbufferItem &item) {
  item.Box = TXYBox{{1e10, 1e10}, {-1e10, -1e10}};
  GrowArraySetCount(item.Mask.Points2D, item.Points.Count);
  const TXyz *p = GrowItems<TXyz>(item.Points);
  TXY *q = GrowItems<TXY>(item.Mask.Points2D);
  const int32_t n = item.Points.Count;
  for (int32_t k = 0; k < n; ++k) {
    OnProjection(item, p[k], q[k]);
    BoxExtend(item.Box, q[k]);
  }
  double s = XYArrayArea2(item.Mask.Points2D);
  item.Area2 = s;
  item.Orientation = s > GeoTolerance ? 1 : (s < -GeoTolerance ? -1 : 0);
  // The tight box widened by the largest edge margin, never beyond the padded box.
  double margin = 0;
  TXYBox tight{{q[0].x, q[0].y}, {q[0].x, q[0].y}};
  for (int32_t k = 0; k < n; ++k) {
    tight.Min.x = std::min(tight.Min.x, q[k].x), tight.Max.x = std::max(tight.Max.x, q[k].x);
    tight.Min.y = std::min(tight.Min.y, q[k].y), tight.Max.y = std::max(tight.Max.y, q[k].y);
    margin = std::max(margin, EdgeMargin(q[k], q[k + 1 < n ? k + 1 : 0]));
  }
  item.ReachBox = {
      {std::max(tight.Min.x - margin, item.Box.Min.x), std::max(tight.Min.y - margin, item.Box.Min.y)},
      {std::min(tight.Max.x + margin, item.Box.Max.x), std::min(tight.Max.y + margin, item.Box.Max.y)}};
  item.Mask.Mask.assign(1, 1.0);
}

bool TkvHiddenbuffer::IsFront(int32_t i) const {
  int32_t o = items_[static_cast<size_t>(i)]->Orientation;
  return (o > 0 && ClockWise) || (o < 0 && !ClockWise);
}

}  // namespace kv
