// Timings of the math engine through the public interface: a recomputation (KVSDChanged) and a
// drawing (KVSDDraw) of synthetic scenes seen in a general, not axis-aligned, parallel view.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Scenes.h"
#include "geometry/VectorMath.h"
#include "vislin.h"

namespace {

// The view: x and y span the drawing plane, z points towards the viewer.
const TXyzBase kView = {{0, 0, 0},
                        {0.853553390593, -0.5, -0.146446609407},
                        {0.146446609407, 0.5, -0.853553390593},
                        {0.5, 0.707106781187, 0.5}};

using vislin::vec::Dot;
using vislin::vec::Length;
using vislin::vec::Sub;

// Parallel projection onto the view's drawing plane.
void Project(int32_t, const TXyz *world, TXY *proj) {
  TXyz d = Sub(*world, kView.Origin);
  *proj = TXY{Dot(d, kView.XAxis), Dot(d, kView.YAxis)};
}

// Depth of pkt in front of the plane, along the viewing line through pkt, measured from an eye
// point 1000 units out on the view axis.
double Distance(int32_t, const TXyz *pkt, const TXyz *planePkt, const TXyz *normal) {
  const TXyz &dir = kView.ZAxis;
  TXyz x = *pkt;
  double dn = Dot(dir, *normal);
  if (std::fabs(dn) >= 1e-7) {
    double t = Dot(Sub(*planePkt, *pkt), *normal) / dn;
    x = TXyz{pkt->x + t * dir.x, pkt->y + t * dir.y, pkt->z + t * dir.z};
  }
  TXyz eye{kView.Origin.x + 1000 * dir.x, kView.Origin.y + 1000 * dir.y, kView.Origin.z + 1000 * dir.z};
  return Length(Sub(x, eye)) - Length(Sub(*pkt, eye));
}

int64_t g_moves = 0;
int64_t g_strokes = 0;
void MoveTo(int32_t, const TXY *) {
  ++g_moves;
}
void LineTo(int32_t, uint8_t, const TXY *) {
  ++g_strokes;
}
// Asked once per polygon and once per tested pair of polygons.
int64_t g_breaks = 0;
void CheckBreak(int32_t, TWordBool *) {
  ++g_breaks;
}

struct TSceneKind {
  const char *Name;
  bench::Scene (*Make)(int32_t polygons, double halfSize);
};

bench::Scene Quads(int32_t polygons, double halfSize) {
  return bench::RandomQuads(polygons, halfSize, 12345u);
}

bench::Scene Boxes(int32_t polygons, double halfSize) {
  return bench::OverlappingBoxes(polygons, halfSize, 6789u);
}

const TSceneKind kKinds[] = {
    {"cubes", bench::CubeGrid}, {"spheres", bench::UvSpheres}, {"quads", Quads}, {"boxes", Boxes}};

// Scene boxes of edge 800 and of edge 8. In the small box the faces of a large scene get much
// smaller than the margin of up to one unit that the engine adds around every projected box, so
// most box tests pass and the work grows about quadratically; the largest size is left out there.
struct TExtent {
  const char *Name;
  double HalfSize;
  int32_t MaxPolygons;
};
const TExtent kExtents[] = {{"box800", 400, 50000}, {"box8", 4, 20000}};

const int32_t kSizes[] = {100, 1000, 5000, 20000, 50000};

// Filled buffers, built (and computed once) when a case first needs them.
std::map<std::tuple<int, int, int32_t, bool>, int32_t> g_buffers;

// intersections: the buffer also finds the lines where faces pass through each other.
int32_t Buffer(int kind, int extent, int32_t size, bool intersections) {
  int32_t &h = g_buffers[{kind, extent, size, intersections}];
  if (h != 0) return h;
  h = KVSDCreate();
  KVSDSetOption(h, KV_OPTION_INTERSECTIONS, intersections ? 1 : 0);
  TKVSDData data;
  _KVSDGetData(h, &data);
  data.Projection = Project;
  data.Distance = Distance;
  data.MoveTo = MoveTo;
  data.LineTo = LineTo;
  data.CheckBreak = CheckBreak;
  data.ClockWise = 0;  // the generators' outlines run counter-clockwise seen from outside
  _KVSDSetData(h, &data);
  KVSDSetChanging(h, -1);
  for (const bench::Polygon &p : kKinds[kind].Make(size, kExtents[extent].HalfSize))
    KVSDAddContour(h, static_cast<int32_t>(p.size()), p.data());
  KVSDSetChanging(h, 0);
  return h;
}

int32_t FaceCount(int32_t h) {
  TKVSDData data;
  _KVSDGetData(h, &data);
  return data.FaceCount;
}

enum class TWork { Recompute, Draw, Both, Add, RecomputeIntersections };

// Filling a new buffer inside a batch that stays open, so that nothing is computed.
void RunAdd(benchmark::State &state, int kind, int extent, int32_t size) {
  const bench::Scene scene = kKinds[kind].Make(size, kExtents[extent].HalfSize);
  for (auto _ : state) {
    int32_t h = KVSDCreate();
    KVSDSetChanging(h, -1);
    for (const bench::Polygon &p : scene) KVSDAddContour(h, static_cast<int32_t>(p.size()), p.data());
    KVSDFree(h);
  }
  const double polygons = static_cast<double>(scene.size());
  state.counters["polygons"] = polygons;
  state.counters["polygons/s"] =
      benchmark::Counter(polygons * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Run(benchmark::State &state, int kind, int extent, int32_t size, TWork work) {
  const int32_t h = Buffer(kind, extent, size, work == TWork::RecomputeIntersections);
  g_moves = g_strokes = g_breaks = 0;
  for (auto _ : state) {
    if (work != TWork::Draw) KVSDChanged(h);
    if (work == TWork::Draw || work == TWork::Both) KVSDDraw(h, 0);
  }
  const double polygons = FaceCount(h);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["polygons"] = polygons;
  state.counters["polygons/s"] = benchmark::Counter(polygons * iterations, benchmark::Counter::kIsRate);
  if (work != TWork::Draw) state.counters["pairs"] = (static_cast<double>(g_breaks) / iterations) - polygons;
  if (work == TWork::RecomputeIntersections) state.counters["lines"] = KVSDGetLineCount(h);
  if (work == TWork::Draw || work == TWork::Both) {
    state.counters["moves"] = static_cast<double>(g_moves) / iterations;
    state.counters["strokes"] = static_cast<double>(g_strokes) / iterations;
  }
}

// Scenes seen through the built-in view, computed with a given number of threads.
struct TViewScene {
  const char *Name;
  bench::Scene (*Make)(int32_t polygons);
  TXyz Direction;
};

bench::Scene Spread(int32_t polygons) {
  return bench::DetailScene(polygons, 400, false, 4242u);
}
bench::Scene Clustered(int32_t polygons) {
  return bench::DetailScene(polygons, 400, true, 4242u);
}
bench::Scene Cubes(int32_t polygons) {
  return bench::CubeGrid(polygons, 400);
}
bench::Scene Terrain(int32_t polygons) {
  return bench::Terrain(polygons, 400);
}

// Detail spread over the scene or packed into one spot of it, seen from slightly off the front; a
// grid of cubes seen along its diagonal, where many projected faces overlap.
const TViewScene kViewScenes[] = {{"spread", Spread, {-0.2, -0.3, -1}},
                                  {"clustered", Clustered, {-0.2, -0.3, -1}},
                                  {"cubes-diagonal", Cubes, {-1, -1, -1}},
                                  {"terrain", Terrain, {0.3, 0.5, -0.8}}};

std::map<std::pair<int, int32_t>, int32_t> g_viewBuffers;

void RunView(benchmark::State &state, int kind, int32_t size, int32_t threads) {
  int32_t &h = g_viewBuffers[{kind, size}];
  if (h == 0) {
    h = KVSDCreate();
    const TKVSDView view{kViewScenes[kind].Direction, {0, 1, 0}, {0, 0, 0}, 0};
    KVSDSetView(h, &view);
    TKVSDData data;
    _KVSDGetData(h, &data);
    data.CheckBreak = CheckBreak;
    data.ClockWise = 0;
    _KVSDSetData(h, &data);
    KVSDSetChanging(h, -1);
    for (const bench::Polygon &p : kViewScenes[kind].Make(size))
      KVSDAddContour(h, static_cast<int32_t>(p.size()), p.data());
  }
  KVSDSetOption(h, KV_OPTION_THREADS, threads);
  g_breaks = 0;
  for (auto _ : state) KVSDChanged(h);
  const double polygons = FaceCount(h);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["polygons"] = polygons;
  state.counters["pairs"] = (static_cast<double>(g_breaks) / iterations) - polygons;
}

}  // namespace

int main(int argc, char **argv) {
  // Views/<scene>/<polygons>/threads:<n>
  for (int kind = 0; kind < static_cast<int>(std::size(kViewScenes)); ++kind) {
    for (int32_t size : {24576, 25000, 50000, 80000, 100000}) {
      // 4,096 cubes; the detail scenes at 25k to 100k; the terrain at 80k
      if (kind == 2 ? size != 24576 : kind == 3 ? size != 80000 : (size == 24576 || size == 80000)) continue;
      for (int32_t threads : {1, 2}) {
        std::string name = std::string("Views/") + kViewScenes[kind].Name + "/" + std::to_string(size) +
                           "/threads:" + std::to_string(threads);
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &s) {
          RunView(s, kind, size, threads);
        })->Unit(benchmark::kMillisecond);
      }
    }
  }
  const std::pair<const char *, TWork> works[] = {{"ChangedDraw", TWork::Both},
                                                  {"Changed", TWork::Recompute},
                                                  {"Draw", TWork::Draw},
                                                  {"Add", TWork::Add},
                                                  {"ChangedIntersections", TWork::RecomputeIntersections}};
  for (const auto &work : works) {
    for (int extent = 0; extent < static_cast<int>(std::size(kExtents)); ++extent) {
      for (int kind = 0; kind < static_cast<int>(std::size(kKinds)); ++kind) {
        for (int32_t size : kSizes) {
          if (size > kExtents[extent].MaxPolygons) continue;
          if (work.second == TWork::Add && extent != 0) continue;  // the same work at any scale
          if (work.second == TWork::RecomputeIntersections && (extent != 0 || size > 20000)) continue;
          std::string name = std::string(work.first) + "/" + kKinds[kind].Name + "/" + kExtents[extent].Name +
                             "/" + std::to_string(size);
          TWork w = work.second;
          benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &s) {
            if (w == TWork::Add)
              RunAdd(s, kind, extent, size);
            else
              Run(s, kind, extent, size, w);
          })->Unit(benchmark::kMillisecond);
        }
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto &entry : g_buffers) KVSDFree(entry.second);
  for (const auto &entry : g_viewBuffers) KVSDFree(entry.second);
  return 0;
}
