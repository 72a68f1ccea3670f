// The frame of a computation: projection, the working scene, the layout of the faces, the threads,
// and where the masks go.
#include "hidden/Computation.h"

#include <algorithm>
#include <cmath>

#include "geometry/ContourOps.h"
#include "hidden/CrossList.h"

namespace kv {
namespace {

// Points a thread takes at a time when projecting them and taking them into working units.
constexpr int32_t kPointsPerProjectionUnit = 2048;
// Polygons a thread takes at a time when building their working records.
constexpr int32_t kPolygonsPerProjectionUnit = 256;
// Polygons a thread of a computation takes at a time when masking them.
constexpr int32_t kPolygonsPerUnit = 32;

// Ends a computation also when an exception leaves it.
class TComputeScope {
 public:
  explicit TComputeScope(TkvHiddenbuffer &buffer) : buffer_(buffer) { buffer_.BeginCompute(); }
  ~TComputeScope() {
    try {
      buffer_.EndCompute();
    } catch (...) {
      buffer_.Busy = false;
    }
  }
  TComputeScope(const TComputeScope &) = delete;
  TComputeScope &operator=(const TComputeScope &) = delete;

 private:
  TkvHiddenbuffer &buffer_;
};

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

void TkvHiddenbuffer::Recompute() {
  // A computation started from inside one of its own events returns at once.
  if (Busy) return;
  TComputeScope scope(*this);
  TComputation(*this).Run();
}

TComputation::TComputation(TkvHiddenbuffer &buffer) : b_(buffer), store_(buffer.Store()) {
  view_ = b_.StandardView;
  if (view_ != nullptr && view_->EyeDistance() > 0) {
    TExtent3 extent = b_.PolygonExtent();
    extent.Add(b_.LineExtent());
    const double nearest = extent.HalfExtent() * 2e-9;
    if (view_->EyeDistance() < nearest) {
      ownView_ = *view_;
      ownView_.Set(view_->Direction(), view_->Up(), view_->Target(), nearest);
      view_ = &ownView_;
    }
  }
}

bool TComputation::Run() {
  // 1. Project every point and line; the working outlines.
  ProjectAll();
  // 2. Each polygon's face, and the front faces indexed by their boxes.
  LayOutFaces();
  // 3. Mask every polygon against every overlapping front face other than its own; on request,
  // each front face also finds where it passes through the faces after it, among the same
  // overlapping faces.
  b_.IntersectionLines().clear();
  if (!MaskPolygons()) return false;
  // 4. The lines where front faces pass through each other, in the order of their faces.
  if (b_.FindIntersections) GatherIntersectionLines();
  // 5. Mask every line against every overlapping front face.
  return MaskLines();
}

void TComputation::ProjectAll() {
  extent2_ = TExtent2();
  const bool projecting = CanProject();
  store_.SizeProjected();
  if (projecting) {
    const TXyz *p = store_.Points();
    TXY *q = store_.Points2D();
    const size_t n = store_.PointCount();
    const auto units = static_cast<int32_t>((n + kPointsPerProjectionUnit - 1) / kPointsPerProjectionUnit);
    ForEachUnit(units, 1, [&](int32_t u, TComputeThread &ct) {
      const size_t first = static_cast<size_t>(u) * kPointsPerProjectionUnit;
      const size_t last = std::min(n, first + kPointsPerProjectionUnit);
      for (size_t k = first; k < last; ++k) {
        Project(p[k], q[k]);
        ct.Extent.Add(q[k]);
      }
      return true;
    });
    for (TComputeThread &ct : threads_) {
      extent2_.Add(ct.Extent);
      ct.Extent = TExtent2();
    }
    store_.SetProjected(true);
  } else {
    // The projected points keep their values; the working frame still needs their extent.
    for (int32_t i = 0; i < store_.Count(); ++i)
      if (store_.Projected(i))
        for (int32_t k = 0; k < store_.CornerCount(i); ++k) extent2_.Add(store_.Point2D(i, k));
  }
  for (int32_t l = 0; l < b_.CallerLineCount(); ++l) {
    THbufferLine &line = b_.Lines(l);
    line.Points2D.resize(line.Points.size());
    for (size_t k = 0; k < line.Points.size(); ++k) {
      if (projecting) Project(line.Points[k], line.Points2D[k]);
      extent2_.Add(line.Points2D[k]);
    }
    line.Mask.assign(1, 1.0);
  }
  BuildWorkScene();
}

void TComputation::BuildWorkScene() {
  // The frame: the projected scene's centre and the scale that brings it to the working extent;
  // and the scale of distances, from the extent of the 3D points.
  frame_ = TWorkFrame(extent2_.Centre(), WorkScaleFor(extent2_.HalfExtent()));
  orientBound_ = OrientationErrorBound(extent2_.HalfExtent() * frame_.Scale());
  TExtent3 extent3 = b_.PolygonExtent();
  extent3.Add(b_.LineExtent());
  depthScale_ = WorkScaleFor(extent3.HalfExtent());

  // Every point in working units, then each polygon's record.
  const size_t n = store_.PointCount();
  workPoints_.Resize(n);
  const TXY *q = store_.Points2D();
  InRanges(n, [&](size_t first, size_t last) {
    for (size_t k = first; k < last; ++k) workPoints_[k] = frame_.ToWork(q[k]);
  });
  work_.Resize(static_cast<size_t>(store_.Count()));
  ForEachUnit(store_.Count(), kPolygonsPerProjectionUnit, [this](int32_t i, TComputeThread &ct) {
    BuildWorkPolygon(i, ct);
    return true;
  });
}

void TComputation::BuildWorkPolygon(int32_t i, TComputeThread &ct) {
  TWorkPolygon &w = work_[static_cast<size_t>(i)];
  const int32_t count3D = store_.CornerCount(i);
  const int32_t n = store_.Projected(i) ? count3D : 0;
  const TXY *p = Outline(i, ct.OutlineA);
  w.Count = n;
  const TXyz &planePoint = PlanePoint(i), &normal = PlaneNormal(i);
  double flatness = 0;
  for (int32_t k = 0; k < count3D; ++k)
    flatness = std::max(flatness, std::fabs(XyzDot(XyzSub(Point3D(i, k), planePoint), normal)));
  w.Flatness = flatness * depthScale_;
  const double s = Area2About(p, n);
  w.Area2 = s;
  // The winding decides which side faces the viewer. Where the area is too small for its rounding
  // to be sure of its sign (a face seen almost edge-on), the winding at the outline's lowest corner
  // decides exactly; a face seen exactly edge-on has none.
  int8_t orientation = 0;
  if (std::fabs(s) > 1e-9 * (n + 1))
    orientation = s > 0 ? 1 : -1;
  else
    orientation =
        static_cast<int8_t>(-OutlineOrientation(p, n));  // that one counts counterclockwise as positive
  w.Orientation = orientation;
  store_.SetOrientation(i, orientation);
  w.IsHole = store_.IsHole(i);
  // The viewer's side of the plane, from the distance of a point clearly off it (a working unit,
  // in caller units, a thousandth of the scene: near enough not to pass a perspective eye). Only
  // the built-in view is known to measure distances geometrically; a caller's distance callback
  // may mean anything by them.
  w.ViewerSide = 0;
  if (view_ != nullptr && n > 0) {
    const double away = 1 / depthScale_;
    const double d = PlaneDistance(XyzAdd(planePoint, XyzScale(normal, away)), planePoint, normal);
    if (d * depthScale_ > GeoTolerance) w.ViewerSide = 1;
    if (d * depthScale_ < -GeoTolerance) w.ViewerSide = -1;
  }
  // The tight box: outlines meet only where their boxes overlap. (One without points stays empty
  // as the padded box of none was.)
  if (n == 0) {
    w.ReachBox = TFloatBox{1e10f, 1e10f, -1e10f, -1e10f};
    return;
  }
  TXYBox tight{{p[0].x, p[0].y}, {p[0].x, p[0].y}};
  for (int32_t k = 0; k < n; ++k) {
    tight.Min.x = std::min(tight.Min.x, p[k].x), tight.Max.x = std::max(tight.Max.x, p[k].x);
    tight.Min.y = std::min(tight.Min.y, p[k].y), tight.Max.y = std::max(tight.Max.y, p[k].y);
  }
  w.ReachBox = OutwardBox(tight);
}

void TComputation::LayOutFaces() {
  const size_t n = static_cast<size_t>(store_.Count());
  std::vector<int32_t> &faceOf = faces_.FaceOfs;
  std::vector<int32_t> &faceEnd = faces_.FaceEnds;
  // (Polygon 0 is a face of its own even if it is marked as a hole.)
  bool holes = false;
  for (size_t i = 1; i < n && !holes; ++i) holes = work_[i].IsHole;
  if (holes) {
    faceOf.resize(n);
    faceEnd.resize(n);
  }
  std::vector<uint8_t> front(n, 0);  // at each contour's index: whether its face faces the viewer
  // Each face is laid out by the range that holds its contour; its holes follow it, perhaps into
  // the next range, which leaves them alone. (Polygon 0 is a face of its own even if it is marked
  // as a hole.) A face's box for pruning holds the reach boxes of its polygons, within its
  // contour's box padded by a working unit: pairs outside it have no crossing and no polygon inside
  // the other, so skipping them changes no mask. The contour keeps it in its working record for
  // the queries and the tree.
  InRanges(n, [&](size_t first, size_t last) {
    size_t i = first;
    while (i < last && i > 0 && work_[i].IsHole) ++i;
    while (i < last) {
      const size_t face = i;
      TFloatBox box = work_[face].ReachBox;
      const TFloatBox padded =
          OutwardBox(TXYBox{{box.MinX - 1.0, box.MinY - 1.0}, {box.MaxX + 1.0, box.MaxY + 1.0}});
      size_t end = face + 1;
      for (; end < n && work_[end].IsHole; ++end) {
        const TFloatBox &reach = work_[end].ReachBox;
        box.MinX = std::min(box.MinX, reach.MinX), box.MinY = std::min(box.MinY, reach.MinY);
        box.MaxX = std::max(box.MaxX, reach.MaxX), box.MaxY = std::max(box.MaxY, reach.MaxY);
      }
      box.MinX = std::max(box.MinX, padded.MinX), box.MinY = std::max(box.MinY, padded.MinY);
      box.MaxX = std::min(box.MaxX, padded.MaxX), box.MaxY = std::min(box.MaxY, padded.MaxY);
      for (size_t j = face; j < end && holes; ++j) {
        faceOf[j] = static_cast<int32_t>(face);
        faceEnd[j] = static_cast<int32_t>(end);
      }
      work_[face].ReachBox = box;
      front[face] = WorkFront(static_cast<int32_t>(face)) ? 1 : 0;
      i = end;
    }
  });
  faces_.FrontFaces.clear();
  faces_.FrontFaces.reserve(static_cast<size_t>(std::count(front.begin(), front.end(), uint8_t{1})));
  for (size_t i = 0; i < n; ++i)
    if (front[i] != 0) faces_.FrontFaces.push_back(static_cast<int32_t>(i));
  std::vector<uint8_t>().swap(front);
  faces_.Tree.Build(
      [this](int32_t id) { return work_[static_cast<size_t>(id)].ReachBox; }, faces_.FrontFaces,
      [this](size_t count, const std::function<void(size_t, size_t)> &body) { InRanges(count, body); });
}

void TComputation::InRanges(size_t count, const std::function<void(size_t first, size_t last)> &body) {
  constexpr int32_t kRange = 4096;
  if (count == 0) return;
  const auto total = static_cast<int32_t>(std::min<size_t>(count, INT32_MAX));
  const int32_t threads = CrewSize(b_.Threads, total, kRange);
  if (threads <= 1 || count > static_cast<size_t>(INT32_MAX)) {
    body(0, count);
    return;
  }
  RunCrew(
      threads, total, kRange,
      [&](int32_t, int32_t first, int32_t last, TCrewControl &) {
        body(static_cast<size_t>(first), static_cast<size_t>(last));
      },
      [] { return false; });
}

bool TComputation::TComputeThread::Stop() {
  if (Control == nullptr) return Buffer->CheckBreak();
  ++Due;
  return Control->Stop.load(std::memory_order_relaxed);
}

void TComputation::TComputeThread::ReportDue() {
  if (Control == nullptr || Due == 0) return;
  Control->Due.fetch_add(Due, std::memory_order_release);
  Due = 0;
}

bool TComputation::ForEachUnit(int32_t count, int32_t chunk,
                               const std::function<bool(int32_t k, TComputeThread &ct)> &unit) {
  const int32_t threads = CrewSize(b_.Threads, count, chunk);
  if (threads_.size() < static_cast<size_t>(std::max(1, threads)))
    threads_.resize(static_cast<size_t>(std::max(1, threads)));
  if (threads <= 1) {
    TComputeThread &ct = threads_[0];
    ct.Buffer = &b_;
    ct.Control = nullptr;
    for (int32_t k = 0; k < count; ++k)
      if (!unit(k, ct)) return false;
    return true;
  }
  return RunCrew(
      threads, count, chunk,
      [&](int32_t thread, int32_t first, int32_t last, TCrewControl &control) {
        TComputeThread &ct = threads_[static_cast<size_t>(thread)];
        ct.Buffer = &b_;
        ct.Control = &control;
        for (int32_t k = first; k < last; ++k) {
          if (!unit(k, ct)) {
            control.Stop = true;
            break;
          }
        }
        ct.ReportDue();
      },
      [this] { return b_.CheckBreak(); });
}

bool TComputation::MaskPolygons() {
  // The masks of each run of polygons a thread takes go into an array of the run's own, one after
  // the other, and stay there: the store keeps them by runs. A polygon the computation did not
  // reach (stopped by a break request) keeps the mask it started from. When the points are
  // projected every computation starts from wholly visible masks, and the last ones go at once.
  const int32_t n = store_.Count();
  const bool projecting = CanProject();
  if (projecting) store_.ClearMasks();
  const auto runs = (static_cast<size_t>(n) + kPolygonsPerUnit - 1) / kPolygonsPerUnit;
  std::vector<std::vector<double>> pools(runs);
  std::vector<uint32_t> offsets(static_cast<size_t>(n));
  std::vector<uint8_t> reached(runs, 0);  // polygons of each run masked
  // A thread gathers a run's masks in its own scratch and hands them over once the run is done (or
  // stopped), so that threads working on neighbouring runs do not write to one cache line.
  const bool done = ForEachUnit(n, kPolygonsPerUnit, [&](int32_t i, TComputeThread &ct) {
    if (i % kPolygonsPerUnit == 0) ct.RunMasks.clear();
    if (projecting)
      ct.Mask.assign(1, 1.0);
    else
      ct.Mask = store_.MaskCopy(i);
    const bool masked = MaskPolygon(i, ct);
    if (masked) {
      offsets[static_cast<size_t>(i)] = static_cast<uint32_t>(ct.RunMasks.size());
      ct.RunMasks.insert(ct.RunMasks.end(), ct.Mask.begin(), ct.Mask.end());
    }
    if (!masked || (i + 1) % kPolygonsPerUnit == 0 || i + 1 == n) {
      const size_t run = static_cast<size_t>(i) / kPolygonsPerUnit;
      pools[run].assign(ct.RunMasks.begin(), ct.RunMasks.end());
      reached[run] = static_cast<uint8_t>(i % kPolygonsPerUnit + (masked ? 1 : 0));
    }
    return masked;
  });
  if (!done) {
    for (size_t run = 0; run < runs; ++run) {
      const size_t first = run * kPolygonsPerUnit,
                   last = std::min(static_cast<size_t>(n), first + kPolygonsPerUnit);
      for (size_t k = first + reached[run]; k < last; ++k) {
        std::vector<double> &pool = pools[run];
        offsets[k] = static_cast<uint32_t>(pool.size());
        size_t count = 1;
        const double *m = projecting ? nullptr : store_.Mask(static_cast<int32_t>(k), count);
        if (projecting)
          pool.push_back(1.0);
        else
          pool.insert(pool.end(), m, m + count);
      }
    }
  }
  store_.SetMasks(std::move(pools), std::move(offsets), kPolygonsPerUnit);
  return done;
}

const TXY *TComputation::Outline(int32_t i, std::vector<TXY> &scratch) const {
  const uint32_t *corners = store_.Corners(i);
  if (store_.Consecutive(i)) return workPoints_.data() + corners[0];
  const int32_t n = store_.CornerCount(i);
  scratch.resize(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) scratch[static_cast<size_t>(k)] = workPoints_[corners[k]];
  return scratch.data();
}

const TXyz *TComputation::Points3D(int32_t i, std::vector<TXyz> &scratch) const {
  const uint32_t *corners = store_.Corners(i);
  if (store_.Consecutive(i)) return store_.Points() + corners[0];
  const int32_t n = store_.CornerCount(i);
  scratch.resize(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) scratch[static_cast<size_t>(k)] = store_.Points()[corners[k]];
  return scratch.data();
}

TXY TComputation::ProjectPoint(const TXyz &p) const {
  TXY q{0, 0};
  if (CanProject()) Project(p, q);
  return q;
}

TXyz TComputation::InterpolatePoint(const TXyz &a, const TXyz &b, double t) {
  if (view_ != nullptr) return view_->Interpolate(a, b, t);
  if (b_.OnInterpolate) {
    TXyz r = a;
    b_.OnInterpolate(b_, a, b, t, r);
    return r;
  }
  return XyzAdd(a, XyzScale(XyzSub(b, a), t));
}

}  // namespace kv
