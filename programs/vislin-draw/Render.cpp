#include "Render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "Progress.h"

namespace vd {
namespace {

// Owns a math buffer for the length of a run.
class TBuffer {
 public:
  TBuffer() : handle_(KVSDCreate()) {
    if (handle_ == 0) throw std::runtime_error(std::string("cannot create a buffer: ") + KVLastError());
  }
  ~TBuffer() { KVSDFree(handle_); }
  TBuffer(const TBuffer &) = delete;
  TBuffer &operator=(const TBuffer &) = delete;
  int32_t handle() const { return handle_; }

 private:
  int32_t handle_;
};

double Area2(const std::vector<TXY> &p) {
  double s = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) s += p[i].x * p[j].y - p[i].y * p[j].x;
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
  for (const TScenePolygon &poly : scene.polygons) {
    if (poly.points.empty()) continue;
    std::vector<TXY> q;
    q.reserve(poly.points.size());
    for (const TXyz &p : poly.points) q.push_back(view.Project(view.ToEngine(p)));
    if (poly.hole && !faces.empty()) {
      ++faces.back().polygons;
      continue;
    }
    TFaceBox b{q[0].x, q[0].y, q[0].x, q[0].y, 1, false};
    for (const TXY &p : q)
      b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x),
      b.y1 = std::max(b.y1, p.y);
    double s = Area2(q);
    b.front = clockWise ? s > 1e-5 : s < -1e-5;
    faces.push_back(b);
  }
  double polygons = static_cast<double>(scene.polygons.size());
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

// Collects the engine's own drawing: each run of strokes after a pen move becomes a polyline.
struct TStrokeCollector {
  TDrawing *out = nullptr;
  TXY pen{0, 0};
  TPolyline *current = nullptr;  // the polyline the pen is extending, if any
  bool currentVisible = false;
} gCollector;

void CbMoveTo(int32_t, const TXY *p) {
  gCollector.pen = *p;
  gCollector.current = nullptr;
}

void CbLineTo(int32_t, uint8_t down, const TXY *p) {
  TStrokeCollector &c = gCollector;
  const bool visible = down != 0;
  if (!c.current || c.currentVisible != visible) {
    std::vector<TPolyline> &lines = visible ? c.out->visible : c.out->hidden;
    lines.push_back(TPolyline{{c.pen}});
    c.current = &lines.back();
    c.currentVisible = visible;
  }
  c.current->points.push_back(*p);
  c.pen = *p;
}

// The engine's drawing of every outline, hidden stretches included.
TDrawing EngineDrawing(int32_t h) {
  TDrawing out;
  gCollector = TStrokeCollector{};
  gCollector.out = &out;
  TKVSDData d;
  _KVSDGetData(h, &d);
  d.MoveTo = CbMoveTo;
  d.LineTo = CbLineTo;
  d.ShowHiddenLines = -1;
  _KVSDSetData(h, &d);
  KVSDDraw(h, 0);
  gCollector = TStrokeCollector{};
  return out;
}

}  // namespace

bool ClockWiseFront(const TOptions &options, const TScene &scene) {
  if (options.winding == TWinding::kClockwise) return true;
  if (options.winding == TWinding::kCounterClockwise) return false;
  return !scene.counterClockwiseFront;
}

double PolylineLength(const std::vector<TPolyline> &lines) {
  double total = 0;
  for (const TPolyline &l : lines)
    for (size_t i = 1; i < l.points.size(); ++i)
      total += std::hypot(l.points[i].x - l.points[i - 1].x, l.points[i].y - l.points[i - 1].y);
  return total;
}

namespace {

// Appends the visible and hidden pieces of the lines to the drawing, one polyline per piece.
void AppendLines(const std::vector<TLineResult> &lines, TDrawing &out) {
  for (const TLineResult &line : lines) {
    const std::vector<TXY> &p = line.points2d;
    for (int32_t k = 0; k + 1 < static_cast<int32_t>(p.size()); ++k) {
      ForEachEdgePiece(line.mask, k, [&](double from, double to, bool visible) {
        auto at = [&](double t) {
          const double f = t - k;
          return TXY{p[k].x + (p[k + 1].x - p[k].x) * f, p[k].y + (p[k + 1].y - p[k].y) * f};
        };
        (visible ? out.visible : out.hidden).push_back(TPolyline{{at(from), at(to)}});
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

TRenderResult Render(const TScene &scene, const TView &view, const TOptions &options, bool showProgress,
                     const TUserLines &userLines) {
  TRenderResult result;
  result.polygonsRead = static_cast<int32_t>(scene.polygons.size());
  const bool clockWise = ClockWiseFront(options, scene);
  TBuffer buffer;
  const int32_t h = buffer.handle();
  InstallView(h, view);
  TKVSDData d;
  _KVSDGetData(h, &d);
  d.ClockWise = clockWise ? -1 : 0;
  _KVSDSetData(h, &d);
  KVSDSetOption(h, KV_OPTION_INTERSECTIONS, options.intersections ? 1 : 0);
  InstallProgress(h, ExpectedChecks(scene, view, clockWise), showProgress);

  // 1. All polygons in one batch; a hole whose contour was rejected is left out too, since the
  // engine would give it to the contour before.
  std::vector<int32_t> sceneIndex;
  sceneIndex.reserve(scene.polygons.size());
  bool contourAccepted = false;
  std::vector<TXyz> points;
  KVSDSetChanging(h, -1);
  for (size_t i = 0; i < scene.polygons.size(); ++i) {
    const TScenePolygon &poly = scene.polygons[i];
    if (poly.hole && !contourAccepted) {
      ++result.polygonsSkipped;
      continue;
    }
    points.clear();
    for (const TXyz &p : poly.points) points.push_back(view.ToEngine(p));
    const int32_t count = static_cast<int32_t>(points.size());
    const int32_t before = static_cast<int32_t>(sceneIndex.size());
    const int32_t last =
        poly.hole ? KVSDAddHole(h, count, points.data()) : KVSDAddContour(h, count, points.data());
    if (*KVLastError() != 0) throw std::runtime_error(std::string("the engine failed: ") + KVLastError());
    const bool accepted = last == before;
    if (!poly.hole) contourAccepted = accepted;
    if (accepted) {
      sceneIndex.push_back(static_cast<int32_t>(i));
    } else {
      ++result.polygonsSkipped;
    }
  }
  // The user's lines, in the same batch.
  for (const std::vector<TXyz> &line : userLines) {
    points.clear();
    for (const TXyz &p : line) points.push_back(view.ToEngine(p));
    KVSDAddLine(h, static_cast<int32_t>(points.size()), points.data());
  }
  // 2. Closing the batch computes.
  auto start = std::chrono::steady_clock::now();
  KVSDSetChanging(h, 0);
  result.computeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (Interrupted()) {
    result.interrupted = true;
    return result;
  }

  // 3. The results, polygon by polygon; a hole faces the way its contour does.
  result.polygons.resize(sceneIndex.size());
  bool faceFront = false;
  for (int32_t i = 0; i < static_cast<int32_t>(sceneIndex.size()); ++i) {
    TPolygonResult &r = result.polygons[static_cast<size_t>(i)];
    r.scenePolygon = sceneIndex[static_cast<size_t>(i)];
    r.points2d.resize(static_cast<size_t>(std::max(0, KVSDGetArray2d(h, i, nullptr))));
    if (!r.points2d.empty()) KVSDGetArray2d(h, i, r.points2d.data());
    r.mask.resize(static_cast<size_t>(std::max(0, KVSDGetMask(h, i, nullptr))));
    if (!r.mask.empty()) KVSDGetMask(h, i, r.mask.data());
    if (!scene.polygons[static_cast<size_t>(r.scenePolygon)].hole) {
      double s = Area2(r.points2d);
      faceFront = clockWise ? s > 1e-5 : s < -1e-5;
      if (faceFront) ++result.frontFaces;
    }
    r.front = faceFront;
  }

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

  // 4. The strokes; the engine's own drawing has the lines, the feature drawing gets them added.
  TEdgeMode edges = options.edges;
  if (edges == TEdgeMode::kAuto) edges = scene.meshFormat ? TEdgeMode::kFeature : TEdgeMode::kAll;
  if (edges == TEdgeMode::kAll) {
    result.drawing = EngineDrawing(h);
  } else {
    result.drawing = FeatureDrawing(scene, result.polygons, options.creaseDeg);
    AppendLines(result.lines, result.drawing);
  }
  return result;
}

}  // namespace vd
