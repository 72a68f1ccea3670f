// One run of the hidden-line engine over a scene: the polygons go into a math buffer in one batch,
// the engine computes every polygon's visibility, and the results come back out as projected
// points and masks, from which the drawing is made.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "BreakCounter.h"
#include "BufferState.h"
#include "EngineMesh.h"
#include "EngineView.h"
#include "ExpectedChecks.h"
#include "FeatureCleanup.h"
#include "Features.h"
#include "FieldOfView.h"
#include "LinePieces.h"
#include "Overlaps.h"
#include "PolygonArea.h"
#include "PolylineJoin.h"
#include "StopCheck.h"
#include "StrokeCollector.h"
#include "StrokeTolerance.h"
#include "vislin/drawing.h"

namespace vislin {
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

// Whether clockwise polygons face the viewer for these options and this scene.
bool ClockWiseFront(const TDrawOptions &options, const TScene &scene) {
  if (options.winding == TWinding::kClockwise) return true;
  if (options.winding == TWinding::kCounterClockwise) return false;
  return !scene.counterClockwiseFront;
}

// The engine's thread count for the option: 0 is one per processor core.
int32_t Threads(int32_t threads) {
  if (threads != 0) return threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int32_t>(std::min(256u, std::max(1u, cores)));
}

// The kinds of the engine's drawing pass: the polygons' outlines, then each line. None when there
// are no lines: then every stroke is an edge, and the masks need not be read to count them.
std::vector<TKindRun> EngineKindRuns(int32_t h, int32_t polygons, const std::vector<TLineResult> &lines) {
  std::vector<TKindRun> runs;
  if (lines.empty()) return runs;
  size_t events = 0;
  std::vector<double> mask;
  for (int32_t i = 0; i < polygons; ++i) {
    const auto count = static_cast<size_t>(std::max(0, KVSDGetArray2d(h, i, nullptr)));
    mask.resize(static_cast<size_t>(std::max(0, KVSDGetMask(h, i, nullptr))));
    if (!mask.empty()) KVSDGetMask(h, i, mask.data());
    events += OutlineEvents(count, mask.data(), mask.size());
  }
  runs.push_back({events, TStrokeKind::kEdge});
  for (const TLineResult &l : lines) {
    events += OutlineEvents(l.points2d.size(), l.mask.data(), l.mask.size());
    runs.push_back({events, l.faces[0] < 0 ? TStrokeKind::kLine : TStrokeKind::kIntersection});
  }
  return runs;
}

}  // namespace

double PolylineLength(const TPolylines &lines) {
  double total = 0;
  for (const TPolyline &l : lines)
    for (size_t i = 1; i < l.points.size(); ++i)
      total += std::hypot(l.points[i].x - l.points[i - 1].x, l.points[i].y - l.points[i - 1].y);
  return total;
}

namespace {

// own: the scene itself when it is the drawing's own, to be changed and freed as the drawing goes
// on; null when the scene is the caller's.
TDrawResult DrawScene(const TScene &scene, TScene *own, const TDrawOptions &options) {
  TDrawResult result;
  const TView view = MakeView(options.view, scene);
  result.view = view;
  result.polygonsRead = static_cast<int32_t>(scene.PolygonCount());
  const bool clockWise = ClockWiseFront(options, scene);
  TEdges edges = options.edges;
  if (edges == TEdges::kAuto) edges = scene.meshFormat ? TEdges::kFeature : TEdges::kAll;
  const bool features = edges == TEdges::kFeature;
  const TView *view3d = options.points3d ? &view : nullptr;
  TBuffer buffer;
  const int32_t h = buffer.handle();
  // The callbacks find what they work with through the buffer: no state is shared between runs.
  TBufferState state;
  const TAttachedState attached(h, &state);
  InstallView(h, view);
  TKVSDData d;
  _KVSDGetData(h, &d);
  d.ClockWise = clockWise ? -1 : 0;
  _KVSDSetData(h, &d);
  KVSDSetOption(h, KV_OPTION_INTERSECTIONS, options.intersections ? 1 : 0);
  const int32_t threads = Threads(options.threads);
  if (KVSDSetOption(h, KV_OPTION_THREADS, threads) != 0)
    throw std::runtime_error("the engine refused " + std::to_string(threads) + " threads: " + KVLastError());
  TBreakCounter breaks;
  if (options.progress || options.stop) {
    breaks.progress = &options.progress;
    breaks.stop = &options.stop;
    // The estimate only feeds the fractions, and costs a pass over the scene.
    if (options.progress) breaks.expected = std::max(1.0, ExpectedChecks(scene, view, clockWise));
    state.breaks = &breaks;
    InstallBreakCounter(h);
  }
  // 1. All polygons in one batch, as one mesh: each vertex made an engine point once. A scene that
  // is the drawing's own and that nothing looks at again once the engine has its copy (the
  // engine's own drawing) has its vertices made engine points where they lie, and is freed after.
  const bool engineDraws = !features && !options.points3d;
  const bool inPlace = own != nullptr && engineDraws;
  KVSDSetChanging(h, -1);
  TEngineMesh mesh;
  {
    std::vector<TXyz> points;
    std::vector<TXyz> &enginePoints = inPlace ? own->vertices : points;
    ToEnginePoints(view, scene.vertices, enginePoints);
    mesh = AddSceneMesh(h, scene, enginePoints.data());
  }
  result.engineSeconds += mesh.engineSeconds;
  result.handoverSeconds = mesh.engineSeconds;
  result.polygonsSkipped = mesh.skipped;
  const size_t corners = mesh.corners;
  // The polygons stored, in the engine's order: whether each is a hole, and when the results are
  // kept, which scene polygon it is.
  const bool keep = options.keepResults || !engineDraws;
  std::vector<bool> holes(mesh.sceneIndex.size());
  for (size_t i = 0; i < holes.size(); ++i) holes[i] = scene.IsHole(static_cast<size_t>(mesh.sceneIndex[i]));
  std::vector<int32_t> sceneIndex;
  if (keep) sceneIndex = std::move(mesh.sceneIndex);
  mesh = TEngineMesh();
  // The engine's own drawing needs nothing more of the polygons, which it holds a copy of.
  if (inPlace) *own = TScene();
  // The user's lines, in the same batch.
  std::vector<TXyz> linePoints;
  for (const std::vector<TXyz> &line : options.lines) {
    linePoints.clear();
    for (const TXyz &p : line) linePoints.push_back(view.ToEngine(p));
    KVSDAddLine(h, static_cast<int32_t>(linePoints.size()), linePoints.data());
  }
  // 2. Closing the batch computes.
  const auto computeStart = TClock::now();
  KVSDSetChanging(h, 0);
  result.computeSeconds = SecondsSince(computeStart);
  result.engineSeconds += result.computeSeconds;
  state.breaks = nullptr;
  if (breaks.failure) std::rethrow_exception(breaks.failure);
  if (breaks.stopped) {
    result.interrupted = true;
    return result;
  }

  // 3. The results, polygon by polygon; a hole faces the way its contour does. They are kept for
  // the drawing from masks and when asked for; otherwise each is only looked at for its facing.
  const auto resultsStart = TClock::now();
  result.polygonsAccepted = static_cast<int32_t>(holes.size());
  if (keep) result.polygons.Reserve(holes.size(), 4 * holes.size(), 2 * holes.size());
  std::vector<TXY> points2d;
  bool faceFront = false;
  for (int32_t i = 0; i < result.polygonsAccepted; ++i) {
    const auto pointCount = static_cast<size_t>(std::max(0, KVSDGetArray2d(h, i, nullptr)));
    const TXY *p = nullptr;
    if (keep) {
      const auto maskSize = static_cast<size_t>(std::max(0, KVSDGetMask(h, i, nullptr)));
      result.polygons.Add(sceneIndex[static_cast<size_t>(i)], pointCount, maskSize, false);
      if (pointCount > 0) KVSDGetArray2d(h, i, result.polygons.LastPoints());
      if (maskSize > 0) KVSDGetMask(h, i, result.polygons.LastMask());
      p = result.polygons.LastPoints();
    } else {
      points2d.resize(pointCount);
      if (pointCount > 0) KVSDGetArray2d(h, i, points2d.data());
      p = points2d.data();
    }
    if (!holes[static_cast<size_t>(i)]) {
      const double s = pointCount > 0 ? Area2(p, pointCount) : 0;
      faceFront = clockWise ? s > 1e-5 : s < -1e-5;
      if (faceFront) ++result.frontFaces;
    }
    if (keep) result.polygons.SetLastFront(faceFront);
  }
  std::vector<int32_t>().swap(sceneIndex);
  std::vector<bool>().swap(holes);

  // The lines: the user's, then those where faces pass through each other.
  result.lines.resize(static_cast<size_t>(std::max(0, KVSDGetLineCount(h))));
  std::vector<std::vector<TXyz>> linePoints3d(options.points3d ? result.lines.size() : 0);
  for (int32_t i = 0; i < static_cast<int32_t>(result.lines.size()); ++i) {
    TLineResult &l = result.lines[static_cast<size_t>(i)];
    l.points2d.resize(static_cast<size_t>(std::max(0, KVSDGetLineArray2d(h, i, nullptr))));
    if (!l.points2d.empty()) KVSDGetLineArray2d(h, i, l.points2d.data());
    l.mask.resize(static_cast<size_t>(std::max(0, KVSDGetLineMask(h, i, nullptr))));
    if (!l.mask.empty()) KVSDGetLineMask(h, i, l.mask.data());
    KVSDGetLineFaces(h, i, l.faces);
    if (options.points3d) {
      std::vector<TXyz> &q = linePoints3d[static_cast<size_t>(i)];
      q.resize(static_cast<size_t>(std::max(0, KVSDGetLineArray3d(h, i, nullptr))));
      if (!q.empty()) KVSDGetLineArray3d(h, i, q.data());
    }
  }
  result.engineSeconds += SecondsSince(resultsStart);

  // 4. The strokes; the engine's own drawing has the lines, the drawing from masks gets them added.
  const bool showHidden = options.hidden;
  double meanEdge = 0;  // of the mesh on the drawing, for cleaning feature edges
  // Where faces in front, or the edge of the field of view, cut feature edges off: no stroke ends
  // freely there.
  std::vector<TXY> cutEnds;
  if (engineDraws) {
    result.drawing =
        EngineDrawing(h, showHidden, corners, EngineKindRuns(h, result.polygonsAccepted, result.lines));
  } else {
    TDrawing pieces =
        features ? FeatureDrawing(scene, result.polygons, options.creaseDeg, showHidden, view3d, &cutEnds)
                 : AllEdgeDrawing(scene, result.polygons, showHidden, view3d);
    AppendLines(result.lines, linePoints3d, showHidden, view3d, pieces);
    result.drawing = std::move(pieces);
    if (features) meanEdge = MeanEdgeLength(result.polygons);
    if (!options.keepResults) result.polygons = TPolygonResults();
  }
  const auto freeStart = TClock::now();
  buffer.Free();
  result.engineSeconds += SecondsSince(freeStart);
  // Each page line drawn once: edges that the view lines up, pieces that overlap and hidden pieces
  // under visible ones are cut to what no other piece draws, before anything is joined.
  const double overlapTolerance = OverlapTolerance(result.drawing, view);
  result.drawing = WithoutOverlaps(std::move(result.drawing), overlapTolerance, kStrokeTolerance, view3d);
  // A camera draws what lies in its field of view only.
  if (view.window > 0) {
    std::vector<TXY> *cuts = features ? &cutEnds : nullptr;
    result.drawing.visible = CutToWindow(result.drawing.visible, view.window, view, cuts);
    result.drawing.hidden = CutToWindow(result.drawing.hidden, view.window, view, cuts);
  }
  // Pieces that meet end to end become one polyline, so that a plotter lifts its pen less.
  result.drawing.visible = JoinPolylines(result.drawing.visible, kStrokeTolerance);
  result.drawing.hidden = JoinPolylines(result.drawing.hidden, kStrokeTolerance);
  // Feature edges of organic meshes: outlines the mesh breaks up joined across T-junctions and
  // kinds, silhouette ticks left out.
  if (features) {
    const double tickLength = options.tickLength * meanEdge;
    // Stopped by the same callbacks as the computation.
    TStopCheck stop(&options.progress, &options.stop);
    // Hidden lines end where they come out from behind a face: on visible lines.
    result.drawing.hidden = CleanFeatureStrokes(result.drawing.hidden, tickLength, kStrokeTolerance, view3d,
                                                &result.drawing.visible, &cutEnds, &stop);
    if (!stop.Stopped())
      result.drawing.visible = CleanFeatureStrokes(result.drawing.visible, tickLength, kStrokeTolerance,
                                                   view3d, nullptr, &cutEnds, &stop);
    if (stop.Stopped()) {
      // As after a stop during the computation: no drawing and no results.
      result.drawing = TDrawing();
      result.polygons = TPolygonResults();
      result.lines.clear();
      result.interrupted = true;
    }
  }
  return result;
}

// Runs draw, memory running out becoming TOutOfMemory.
template <class TRun>
TDrawResult WithMemoryReported(size_t polygons, TRun draw) {
  try {
    return draw();
  } catch (const std::bad_alloc &) {
    throw TOutOfMemory("not enough memory to compute the drawing of " + std::to_string(polygons) +
                       " polygons");
  }
}

}  // namespace

TDrawResult Draw(TScene &&scene, const TDrawOptions &options) {
  TScene own = std::move(scene);
  return WithMemoryReported(own.PolygonCount(), [&] { return DrawScene(own, &own, options); });
}

TDrawResult Draw(const TScene &scene, const TDrawOptions &options) {
  return WithMemoryReported(scene.PolygonCount(), [&] { return DrawScene(scene, nullptr, options); });
}

}  // namespace vislin
