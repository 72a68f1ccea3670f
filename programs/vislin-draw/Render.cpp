#include "Render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

#include "PolylineJoin.h"
#include "Progress.h"

namespace vd {
namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

// Owns a math buffer for the length of a run.
class TBuffer {
 public:
  TBuffer() : handle_(KVSDCreate()) {
    if (handle_ == 0) throw std::runtime_error(std::string("cannot create a buffer: ") + KVLastError());
  }
  ~TBuffer() { Free(); }
  TBuffer(const TBuffer &) = delete;
  TBuffer &operator=(const TBuffer &) = delete;
  int32_t handle() const { return handle_; }
  void Free() {
    if (handle_ != 0) KVSDFree(handle_);
    handle_ = 0;
  }

 private:
  int32_t handle_;
};

double Area2(const TXY *p, size_t n) {
  double s = 0;
  for (size_t i = 0, j = n - 1; i < n; j = i++) s += p[i].x * p[j].y - p[i].y * p[j].x;
  return s;
}

// Roughly how often the engine will ask its break callback: once per polygon and once per pair of
// a polygon and an overlapping face. Estimated from a sample of the faces, so that the estimate
// costs little next to the computation.
double ExpectedChecks(const TScene &scene, const TView &view, bool clockWise) {
  struct TFaceBox {
    double x0, y0, x1, y1;
    int32_t polygons;
    bool front;
  };
  std::vector<TFaceBox> faces;
  std::vector<TXY> q;
  for (size_t i = 0; i < scene.PolygonCount(); ++i) {
    const TScenePolygon poly = scene.Polygon(i);
    if (poly.size() == 0) continue;
    q.clear();
    for (size_t k = 0; k < poly.size(); ++k) q.push_back(view.Project(view.ToEngine(poly.Point(k))));
    if (poly.hole && !faces.empty()) {
      ++faces.back().polygons;
      continue;
    }
    TFaceBox b{q[0].x, q[0].y, q[0].x, q[0].y, 1, false};
    for (const TXY &p : q)
      b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x),
      b.y1 = std::max(b.y1, p.y);
    double s = Area2(q.data(), q.size());
    b.front = clockWise ? s > 1e-5 : s < -1e-5;
    faces.push_back(b);
  }
  double polygons = static_cast<double>(scene.PolygonCount());
  std::vector<const TFaceBox *> front;
  for (const TFaceBox &f : faces)
    if (f.front) front.push_back(&f);
  if (front.empty()) return polygons;
  // At most about ten million box tests, however large the scene.
  const size_t sample =
      std::min<size_t>(front.size(), std::max<size_t>(20, std::min<size_t>(400, 10000000 / front.size())));
  double pairs = 0;
  for (size_t s = 0; s < sample; ++s) {
    const TFaceBox &a = *front[s * front.size() / sample];
    for (const TFaceBox *b : front)
      if (b != &a && a.x0 <= b->x1 && b->x0 <= a.x1 && a.y0 <= b->y1 && b->y0 <= a.y1)
        pairs += a.polygons * b->polygons;
  }
  return polygons + pairs * static_cast<double>(front.size()) / static_cast<double>(sample);
}

// Collects the engine's own drawing as single segments, each once: the visible ones as they come
// (looked up in the set a batch at a time), the hidden ones (the engine's first pass) kept until
// the visible ones are known, since a hidden segment that a visible one draws is left out.
struct TStrokeCollector {
  static constexpr size_t kBatch = 256;
  TSegmentSet *seen = nullptr;
  TPolylines *visible = nullptr;
  std::vector<TXY> *hidden = nullptr;  // pairs of end points
  TXY pen{0, 0};
  TXY batch[2 * kBatch];  // visible segments not yet looked up
  size_t batchCount = 0;

  void Flush() {
    bool added[kBatch];
    seen->InsertAll(batch, batchCount, added);
    for (size_t i = 0; i < batchCount; ++i)
      if (added[i]) visible->Add(batch + 2 * i, 2);
    batchCount = 0;
  }
} gCollector;

void CbMoveTo(int32_t, const TXY *p) {
  gCollector.pen = *p;
}

void CbLineTo(int32_t, uint8_t down, const TXY *p) {
  TStrokeCollector &c = gCollector;
  if (down != 0) {
    c.batch[2 * c.batchCount] = c.pen;
    c.batch[2 * c.batchCount + 1] = *p;
    if (++c.batchCount == TStrokeCollector::kBatch) c.Flush();
  } else if (c.hidden) {
    c.hidden->push_back(c.pen);
    c.hidden->push_back(*p);
  }
  c.pen = *p;
}

// The engine's drawing of every outline: the visible segments, and with showHidden the hidden ones
// (otherwise the engine is not asked for them at all).
TDrawing EngineDrawing(int32_t h, bool showHidden, size_t corners) {
  TDrawing out;
  // In a mesh most edges belong to two faces: about half the strokes are new. Room reserved and
  // not used costs address space only.
  TSegmentSet seen(kStrokeTolerance, corners / 2);
  out.visible.Reserve(corners / 2, corners);
  std::vector<TXY> hidden;
  TStrokeCollector &c = gCollector;
  c.seen = &seen;
  c.visible = &out.visible;
  c.hidden = showHidden ? &hidden : nullptr;
  c.pen = TXY{0, 0};
  c.batchCount = 0;
  TKVSDData d;
  _KVSDGetData(h, &d);
  d.MoveTo = CbMoveTo;
  d.LineTo = CbLineTo;
  d.ShowHiddenLines = showHidden ? -1 : 0;
  _KVSDSetData(h, &d);
  KVSDDraw(h, 0);
  c.Flush();
  c.seen = nullptr;
  c.visible = nullptr;
  c.hidden = nullptr;
  for (size_t first = 0; first < hidden.size() / 2; first += TStrokeCollector::kBatch) {
    const size_t n = std::min(TStrokeCollector::kBatch, hidden.size() / 2 - first);
    bool batchAdded[TStrokeCollector::kBatch];
    seen.InsertAll(hidden.data() + 2 * first, n, batchAdded);
    for (size_t i = 0; i < n; ++i)
      if (batchAdded[i]) out.hidden.Add(hidden.data() + 2 * (first + i), 2);
  }
  return out;
}

}  // namespace

bool ClockWiseFront(const TOptions &options, const TScene &scene) {
  if (options.winding == TWinding::kClockwise) return true;
  if (options.winding == TWinding::kCounterClockwise) return false;
  return !scene.counterClockwiseFront;
}

double PolylineLength(const TPolylines &lines) {
  double total = 0;
  for (const TPolyline &l : lines)
    for (size_t i = 1; i < l.points.size(); ++i)
      total += std::hypot(l.points[i].x - l.points[i - 1].x, l.points[i].y - l.points[i - 1].y);
  return total;
}

namespace {

// Appends the visible and (withHidden) hidden pieces of the lines to the drawing, one polyline per
// piece.
void AppendLines(const std::vector<TLineResult> &lines, bool withHidden, TDrawing &out) {
  for (const TLineResult &line : lines) {
    const std::vector<TXY> &p = line.points2d;
    for (int32_t k = 0; k + 1 < static_cast<int32_t>(p.size()); ++k) {
      ForEachEdgePiece(line.mask, k, [&](double from, double to, bool visible) {
        auto at = [&](double t) {
          const double f = t - k;
          return TXY{p[k].x + (p[k + 1].x - p[k].x) * f, p[k].y + (p[k + 1].y - p[k].y) * f};
        };
        if (visible || withHidden) (visible ? out.visible : out.hidden).Add({at(from), at(to)});
      });
    }
  }
}

}  // namespace

double IntersectionLength(const std::vector<TLineResult> &lines, bool visible) {
  double total = 0;
  for (const TLineResult &line : lines) {
    if (line.faces[0] < 0) continue;
    const std::vector<TXY> &p = line.points2d;
    for (int32_t k = 0; k + 1 < static_cast<int32_t>(p.size()); ++k) {
      const double len = std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
      ForEachEdgePiece(line.mask, k, [&](double from, double to, bool v) {
        if (v == visible) total += (to - from) * len;
      });
    }
  }
  return total;
}

TRenderResult Render(TScene scene, const TView &view, const TOptions &options, bool showProgress,
                     const TUserLines &userLines, bool keepPolygons) {
  TRenderResult result;
  result.polygonsRead = static_cast<int32_t>(scene.PolygonCount());
  const bool clockWise = ClockWiseFront(options, scene);
  TEdgeMode edges = options.edges;
  if (edges == TEdgeMode::kAuto) edges = scene.meshFormat ? TEdgeMode::kFeature : TEdgeMode::kAll;
  const bool features = edges == TEdgeMode::kFeature;
  TBuffer buffer;
  const int32_t h = buffer.handle();
  InstallView(h, view);
  TKVSDData d;
  _KVSDGetData(h, &d);
  d.ClockWise = clockWise ? -1 : 0;
  _KVSDSetData(h, &d);
  KVSDSetOption(h, KV_OPTION_INTERSECTIONS, options.intersections ? 1 : 0);
  if (KVSDSetOption(h, KV_OPTION_THREADS, options.threads) != 0)
    throw std::runtime_error("the engine refused " + std::to_string(options.threads) +
                             " threads: " + KVLastError());
  // The estimate only feeds the progress bar.
  InstallProgress(h, showProgress ? ExpectedChecks(scene, view, clockWise) : 1, showProgress);
  // 1. All polygons in one batch; a hole whose contour was rejected is left out too, since the
  // engine would give it to the contour before. The points are made engine points a block of
  // polygons at a time, then handed over, so that the time in the engine can be told apart.
  std::vector<int32_t> sceneIndex;
  sceneIndex.reserve(scene.PolygonCount());
  size_t corners = 0;  // of the polygons added
  bool contourAccepted = false;
  std::vector<TXyz> points;
  std::vector<uint32_t> ends;  // of each polygon of the block in points
  constexpr size_t kBlockPoints = 1 << 16;
  KVSDSetChanging(h, -1);
  for (size_t next = 0; next < scene.PolygonCount();) {
    const size_t blockStart = next;
    points.clear();
    ends.clear();
    for (; next < scene.PolygonCount() && points.size() < kBlockPoints; ++next) {
      const TScenePolygon poly = scene.Polygon(next);
      for (size_t k = 0; k < poly.size(); ++k) points.push_back(view.ToEngine(poly.Point(k)));
      ends.push_back(static_cast<uint32_t>(points.size()));
    }
    const auto start = TClock::now();
    for (size_t i = blockStart; i < next; ++i) {
      const bool hole = scene.IsHole(i);
      if (hole && !contourAccepted) {
        ++result.polygonsSkipped;
        continue;
      }
      const uint32_t first = i == blockStart ? 0 : ends[i - blockStart - 1];
      const auto count = static_cast<int32_t>(ends[i - blockStart] - first);
      corners += static_cast<size_t>(count);
      const auto before = static_cast<int32_t>(sceneIndex.size());
      const int32_t last = hole ? KVSDAddHole(h, count, points.data() + first)
                                : KVSDAddContour(h, count, points.data() + first);
      if (*KVLastError() != 0) throw std::runtime_error(std::string("the engine failed: ") + KVLastError());
      const bool accepted = last == before;
      if (!hole) contourAccepted = accepted;
      if (accepted) {
        sceneIndex.push_back(static_cast<int32_t>(i));
      } else {
        ++result.polygonsSkipped;
      }
    }
    result.engineSeconds += SecondsSince(start);
  }
  std::vector<TXyz>().swap(points);
  // The user's lines, in the same batch.
  std::vector<TXyz> linePoints;
  for (const std::vector<TXyz> &line : userLines) {
    linePoints.clear();
    for (const TXyz &p : line) linePoints.push_back(view.ToEngine(p));
    KVSDAddLine(h, static_cast<int32_t>(linePoints.size()), linePoints.data());
  }
  // The engine holds its own copy of the polygons; the outlines need nothing more of them.
  if (!features) scene.ReleaseGeometry();
  // 2. Closing the batch computes.
  const auto computeStart = TClock::now();
  KVSDSetChanging(h, 0);
  result.computeSeconds = SecondsSince(computeStart);
  result.engineSeconds += result.computeSeconds;
  if (Interrupted()) {
    result.interrupted = true;
    return result;
  }

  // 3. The results, polygon by polygon; a hole faces the way its contour does. They are kept for
  // the feature edges and when asked for; otherwise each is only looked at for its facing.
  const auto resultsStart = TClock::now();
  const bool keep = keepPolygons || features;
  result.polygonsAccepted = static_cast<int32_t>(sceneIndex.size());
  if (keep) result.polygons.Reserve(sceneIndex.size(), 4 * sceneIndex.size(), 2 * sceneIndex.size());
  std::vector<TXY> points2d;
  std::vector<double> mask;
  bool faceFront = false;
  for (int32_t i = 0; i < result.polygonsAccepted; ++i) {
    const int32_t scenePolygon = sceneIndex[static_cast<size_t>(i)];
    const auto pointCount = static_cast<size_t>(std::max(0, KVSDGetArray2d(h, i, nullptr)));
    const TXY *p = nullptr;
    if (keep) {
      const auto maskSize = static_cast<size_t>(std::max(0, KVSDGetMask(h, i, nullptr)));
      result.polygons.Add(scenePolygon, pointCount, maskSize, false);
      if (pointCount > 0) KVSDGetArray2d(h, i, result.polygons.LastPoints());
      if (maskSize > 0) KVSDGetMask(h, i, result.polygons.LastMask());
      p = result.polygons.LastPoints();
    } else {
      points2d.resize(pointCount);
      if (pointCount > 0) KVSDGetArray2d(h, i, points2d.data());
      p = points2d.data();
    }
    if (!scene.IsHole(static_cast<size_t>(scenePolygon))) {
      const double s = pointCount > 0 ? Area2(p, pointCount) : 0;
      faceFront = clockWise ? s > 1e-5 : s < -1e-5;
      if (faceFront) ++result.frontFaces;
    }
    if (keep) result.polygons.SetLastFront(faceFront);
  }
  std::vector<int32_t>().swap(sceneIndex);

  // The lines: the user's, then those where faces pass through each other.
  result.lines.resize(static_cast<size_t>(std::max(0, KVSDGetLineCount(h))));
  for (int32_t i = 0; i < static_cast<int32_t>(result.lines.size()); ++i) {
    TLineResult &l = result.lines[static_cast<size_t>(i)];
    l.points2d.resize(static_cast<size_t>(std::max(0, KVSDGetLineArray2d(h, i, nullptr))));
    if (!l.points2d.empty()) KVSDGetLineArray2d(h, i, l.points2d.data());
    l.mask.resize(static_cast<size_t>(std::max(0, KVSDGetLineMask(h, i, nullptr))));
    if (!l.mask.empty()) KVSDGetLineMask(h, i, l.mask.data());
    KVSDGetLineFaces(h, i, l.faces);
  }
  result.engineSeconds += SecondsSince(resultsStart);

  // 4. The strokes, each segment once; the engine's own drawing has the lines, the feature drawing
  // gets them added.
  const bool showHidden = options.style.showHidden;
  if (!features) {
    result.drawing = EngineDrawing(h, showHidden, corners);
  } else {
    TDrawing pieces = FeatureDrawing(scene, result.polygons, options.creaseDeg, showHidden);
    AppendLines(result.lines, showHidden, pieces);
    result.drawing = WithoutDuplicateSegments(pieces, kStrokeTolerance);
    if (!keepPolygons) result.polygons = TPolygonResults();
  }
  const auto freeStart = TClock::now();
  buffer.Free();
  result.engineSeconds += SecondsSince(freeStart);
  return result;
}

}  // namespace vd
