#include "hidden/HiddenBuffer.h"

#include <algorithm>

#include "geometry/ContourOps.h"
#include "hidden/CrossList.h"
#include "support/KvError.h"

namespace kv {
namespace {
// Polygons a thread takes at a time when projecting and taking them into working units.
constexpr int32_t kPolygonsPerProjectionUnit = 256;
}  // namespace

TMAskedArray::TMAskedArray() {
  // The projections come with the first computation, which fills the arrays of many polygons at
  // once on its threads: the storage is taken then.
  GrowArrayInitEmpty(Points2D, sizeof(TXY), 5);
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

void TkvHiddenbuffer::CheckNotBusy() const {
  if (Busy || Drawing > 0) throw EKvError("Buffer is busy");
}

bool TkvHiddenbuffer::AddPolygon(const TXyz *points, int32_t count, bool hole) {
  CheckNotBusy();
  TPolygonCheck check = CheckPolygon(points, count);
  // A hole needs a contour before it to belong to.
  if (check.Reason == TRejectReason::kNone && hole && items_.empty())
    check.Reason = TRejectReason::kNoContour;
  lastReject_ = check.Reason;
  if (check.Reason != TRejectReason::kNone) return false;
  // The polygon is built completely before the batch counter moves, so that running out of memory
  // leaves the buffer and its counter as they were.
  // The points go straight into the array at their closed count (one allocation, growth step 5).
  auto item = std::make_unique<THbufferItem>();
  const int32_t closedCount = check.Closed ? count : count + 1;
  GrowArraySetCount(item->Points, closedCount);
  std::copy(points, points + count, GrowItems<TXyz>(item->Points));
  if (!check.Closed) GrowItems<TXyz>(item->Points)[count] = points[0];
  item->Plane = check.Plane;
  item->IsHole = hole;
  TExtent3 extent = extent3_;
  const TXyz *stored = GrowItems<TXyz>(item->Points);
  for (int32_t k = 0; k < item->Points.Count; ++k) extent.Add(stored[k]);
  if (items_.size() == items_.capacity()) items_.reserve(items_.size() < 8 ? 16 : items_.size() * 2);
  SetChanging(true);
  items_.push_back(std::move(item));  // cannot throw after the reserve
  extent3_ = extent;
  SetChanging(false);
  return true;
}

bool TkvHiddenbuffer::AddLine(const TXyz *points, int32_t count) {
  CheckNotBusy();
  TRejectReason reason = TRejectReason::kNone;
  if (points == nullptr || count < 2) reason = TRejectReason::kTooFewPoints;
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
  while (!items_.empty()) items_.pop_back();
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

void TkvHiddenbuffer::ProjectAll() {
  extent2_ = TExtent2();
  if (CanProject()) {
    ForEachUnit(Count(), kPolygonsPerProjectionUnit, [this](int32_t i, TComputeThread &ct) {
      ProjectFace(Items(i), ct.Extent);
      return true;
    });
    for (TComputeThread &ct : threads_) {
      extent2_.Add(ct.Extent);
      ct.Extent = TExtent2();
    }
  } else {
    // The projected points keep their values; the working frame still needs their extent.
    for (auto &item : items_) {
      const TXY *q = GrowItems<TXY>(item->Mask.Points2D);
      for (int32_t k = 0; k < item->Mask.Points2D.Count; ++k) extent2_.Add(q[k]);
    }
  }
  for (THbufferLine &line : lines_) {
    line.Points2D.resize(line.Points.size());
    for (size_t k = 0; k < line.Points.size(); ++k) {
      if (CanProject()) Project(nullptr, line.Points[k], line.Points2D[k]);
      extent2_.Add(line.Points2D[k]);
    }
    line.Mask.assign(1, 1.0);
  }
  intersections_.clear();
  BuildWorkScene();
}

namespace {
// Twice the signed area of p[0..n) as XYArrayArea2 computes it, with the cross products taken
// about the first point, so that a polygon far from the centre of the scene keeps its digits.
double Area2About(const TXY *p, int32_t n) {
  if (n < 3) return 0;
  double s = 0;
  for (int32_t i = 1; i + 1 < n; ++i) {
    const TXY a = XYSub(p[i], p[0]), b = XYSub(p[i + 1], p[0]);
    s += b.x * a.y - b.y * a.x;
  }
  return s;
}
}  // namespace

void TkvHiddenbuffer::BuildWorkScene() {
  // The frame: the projected scene's centre and the scale that brings it to the working extent;
  // and the scale of distances, from the extent of the 3D points.
  frame_ = TWorkFrame(extent2_.Centre(), WorkScaleFor(extent2_.HalfExtent()));
  orientBound_ = OrientationErrorBound(extent2_.HalfExtent() * frame_.Scale());
  TExtent3 extent3 = extent3_;
  extent3.Add(lineExtent3_);
  depthScale_ = WorkScaleFor(extent3.HalfExtent());

  // Each polygon's place in the working arrays, then the polygons themselves.
  work_.Resize(items_.size());
  int32_t first = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    work_[i].First = first;
    first += items_[i]->Mask.Points2D.Count;
  }
  workPoints_.Resize(static_cast<size_t>(first));
  ForEachUnit(Count(), kPolygonsPerProjectionUnit, [this](int32_t i, TComputeThread &) {
    BuildWorkPolygon(static_cast<size_t>(i), work_[static_cast<size_t>(i)].First);
    return true;
  });
}

void TkvHiddenbuffer::ReleaseWorkScene() {
  work_.Release();
  workPoints_.Release();
}

void TkvHiddenbuffer::BuildWorkPolygon(size_t i, int32_t first) {
  const TWorkFrame &frame = frame_;
  THbufferItem &item = *items_[i];
  TWorkPolygon &w = work_[i];
  const int32_t n = item.Mask.Points2D.Count;
  const TXY *q = GrowItems<TXY>(item.Mask.Points2D);
  TXY *p = workPoints_.data() + first;
  w.First = first;
  w.Count = n;
  w.Points3D = GrowItems<TXyz>(item.Points);
  w.Count3D = item.Points.Count;
  w.PlanePoint = item.Plane.Origin;
  w.PlaneNormal = item.Plane.ZAxis;
  double flatness = 0;
  for (int32_t k = 0; k < w.Count3D; ++k)
    flatness = std::max(flatness, std::fabs(XyzDot(XyzSub(w.Points3D[k], w.PlanePoint), w.PlaneNormal)));
  w.Flatness = flatness * depthScale_;
  w.Box = TXYBox{{1e10, 1e10}, {-1e10, -1e10}};
  for (int32_t k = 0; k < n; ++k) {
    p[k] = frame.ToWork(q[k]);
    BoxExtend(w.Box, p[k]);
  }
  const double s = Area2About(p, n);
  w.Area2 = s;
  // The winding decides which side faces the viewer. Where the area is too small for its rounding
  // to be sure of its sign (a face seen almost edge-on), the winding at the outline's lowest corner
  // decides exactly; a face seen exactly edge-on has none.
  if (std::fabs(s) > 1e-9 * (n + 1))
    item.Orientation = s > 0 ? 1 : -1;
  else
    item.Orientation = -OutlineOrientation(p, n);  // that one counts counterclockwise as positive
  w.Orientation = static_cast<int8_t>(item.Orientation);
  w.IsHole = item.IsHole;
  // The viewer's side of the plane, from the distance of a point clearly off it (a working unit,
  // in caller units, a thousandth of the scene: near enough not to pass a perspective eye). Only
  // the built-in view is known to measure distances geometrically; a caller's distance callback
  // may mean anything by them.
  w.ViewerSide = 0;
  if (StandardView != nullptr && n > 0) {
    const double away = 1 / depthScale_;
    const double d =
        PlaneDistance(XyzAdd(w.PlanePoint, XyzScale(w.PlaneNormal, away)), w.PlanePoint, w.PlaneNormal);
    if (d * depthScale_ > GeoTolerance) w.ViewerSide = 1;
    if (d * depthScale_ < -GeoTolerance) w.ViewerSide = -1;
  }
  if (n == 0) {
    w.ReachBox = w.Box;
    return;
  }
  // The tight box: outlines meet only where their boxes overlap.
  TXYBox tight{{p[0].x, p[0].y}, {p[0].x, p[0].y}};
  for (int32_t k = 0; k < n; ++k) {
    tight.Min.x = std::min(tight.Min.x, p[k].x), tight.Max.x = std::max(tight.Max.x, p[k].x);
    tight.Min.y = std::min(tight.Min.y, p[k].y), tight.Max.y = std::max(tight.Max.y, p[k].y);
  }
  w.ReachBox = {{std::max(tight.Min.x, w.Box.Min.x), std::max(tight.Min.y, w.Box.Min.y)},
                {std::min(tight.Max.x, w.Box.Max.x), std::min(tight.Max.y, w.Box.Max.y)}};
}

TXY TkvHiddenbuffer::ProjectPoint(const TXyz &p) {
  TXY q{0, 0};
  if (CanProject()) Project(nullptr, p, q);
  return q;
}

void TkvHiddenbuffer::ProjectFace(THbufferItem &item, TExtent2 &extent) {
  item.Box = TXYBox{{1e10, 1e10}, {-1e10, -1e10}};
  GrowArraySetCount(item.Mask.Points2D, item.Points.Count);
  const TXyz *p = GrowItems<TXyz>(item.Points);
  TXY *q = GrowItems<TXY>(item.Mask.Points2D);
  const int32_t n = item.Points.Count;
  for (int32_t k = 0; k < n; ++k) {
    Project(&item, p[k], q[k]);
    BoxExtend(item.Box, q[k]);
    extent.Add(q[k]);
  }
  item.Mask.Mask.assign(1, 1.0);
}

bool TkvHiddenbuffer::IsFront(int32_t i) const {
  int32_t o = items_[static_cast<size_t>(i)]->Orientation;
  return (o > 0 && ClockWise) || (o < 0 && !ClockWise);
}

}  // namespace kv
