// Benchmarks of the drawing layer's clean-up of feature edges: the strokes of a lumpy, noisy blob
// (an icosphere pushed out by broad lumps, with a rough surface, as a scanned or sculpted mesh)
// drawn once with the hidden lines and no cleaning, then cleaned as vislin-draw cleans them by
// default; and the pieces of its feature edges cut to what no other piece draws, as every drawing
// is before its pieces are joined. Arguments: subdivision levels of the icosphere (5: 20,480
// triangles, 7: 327,680).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "FeatureCleanup.h"
#include "Features.h"
#include "Overlaps.h"
#include "StrokeTolerance.h"
#include "vislin/drawing.h"

namespace {

struct TMesh {
  std::vector<TXyz> vertices;
  std::vector<int32_t> corners;  // three per triangle, counter-clockwise seen from outside
};

TXyz Unit(const TXyz &v) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / n, v.y / n, v.z / n};
}

// Starts from the 12 unit corners and 20 faces of an icosahedron, then splits every triangle into
// four per level, so level L has 20 * 4^L triangles (5 gives 20,480, 7 gives 327,680) before the
// surface is displaced.
TMesh Blob(int levels) {
  // The golden ratio: the twelve points (±1, ±t, 0) and their cyclic permutations are the corners
  // of a regular icosahedron.
  const double t = (1 + std::sqrt(5.0)) / 2;
  TMesh m;
  for (const TXyz &v : std::vector<TXyz>{{-1, t, 0},
                                         {1, t, 0},
                                         {-1, -t, 0},
                                         {1, -t, 0},
                                         {0, -1, t},
                                         {0, 1, t},
                                         {0, -1, -t},
                                         {0, 1, -t},
                                         {t, 0, -1},
                                         {t, 0, 1},
                                         {-t, 0, -1},
                                         {-t, 0, 1}})
    m.vertices.push_back(Unit(v));
  m.corners = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
               4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
               6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
  for (int level = 0; level < levels; ++level) {
    // Midpoints are keyed by the sorted vertex pair, so the two triangles that share an edge get
    // the same new vertex and the refined mesh stays closed with no duplicate points.
    std::map<std::pair<int32_t, int32_t>, int32_t> middle;
    const auto mid = [&](int32_t a, int32_t b) {
      const auto key = std::minmax(a, b);
      const auto found = middle.find(key);
      if (found != middle.end()) return found->second;
      const TXyz &p = m.vertices[static_cast<size_t>(a)], &q = m.vertices[static_cast<size_t>(b)];
      // The midpoint is computed from p and q before push_back runs, which matters because
      // push_back may reallocate and move the vertices p and q refer to.
      m.vertices.push_back(Unit({(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2}));
      return middle[key] = static_cast<int32_t>(m.vertices.size() - 1);
    };
    std::vector<int32_t> refined;
    for (size_t f = 0; f < m.corners.size(); f += 3) {
      const int32_t a = m.corners[f], b = m.corners[f + 1], c = m.corners[f + 2];
      const int32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
      // Three corner triangles and the middle one, each listed in the parent's order, so every
      // child keeps the parent's outward winding.
      refined.insert(refined.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    m.corners = std::move(refined);
  }
  // Broad lumps and a rough surface, the same for every run.
  std::mt19937 rng(1);
  // The generators are seeded with a fixed value, so the lumps and roughness repeat exactly from
  // run to run.
  std::normal_distribution<double> gauss(0, 1);
  std::uniform_real_distribution<double> height(0.2, 0.7), sharpness(3, 9), rough(-0.012, 0.012);
  struct TLump {
    TXyz axis;
    double height, sharpness;
  };
  std::vector<TLump> lumps;
  for (int k = 0; k < 7; ++k) {
    const TXyz axis = Unit({gauss(rng), gauss(rng), gauss(rng)});
    const double h = height(rng);
    lumps.push_back({axis, h, sharpness(rng)});
  }
  for (TXyz &v : m.vertices) {
    double r = 1;
    for (const TLump &l : lumps)
      r += l.height * std::exp(l.sharpness * (v.x * l.axis.x + v.y * l.axis.y + v.z * l.axis.z - 1));
    r += rough(rng);
    // An uneven stretch (x by 1.2, z by 0.9) so the blob is not symmetric about any axis.
    v = {v.x * r * 1.2, v.y * r, v.z * r * 0.9};
  }
  return m;
}

vislin::TScene BlobScene(int levels) {
  const TMesh mesh = Blob(levels);
  // One size per face, each 3, because every face of the mesh is a triangle.
  const std::vector<uint32_t> sizes(mesh.corners.size() / 3, 3);
  return vislin::MeshScene(mesh.vertices.data(), mesh.vertices.size(), mesh.corners.data(), sizes.data(),
                           sizes.size());
}

void Cleanup(benchmark::State &state) {
  // The scene and the drawing are built outside the timed loop; only the two clean-up calls are
  // measured.
  const vislin::TScene scene = BlobScene(static_cast<int>(state.range(0)));
  vislin::TDrawOptions options;
  options.edges = vislin::TEdges::kFeature;
  options.hidden = true;
  options.tickLength = 0;
  options.keepResults = true;
  const vislin::TDrawResult drawn = vislin::Draw(scene, options);
  // The tick is twice the mean edge length of the drawn polygons, so it scales with the
  // subdivision level.
  const double tick = 2 * vislin::MeanEdgeLength(drawn.polygons);
  size_t strokes = 0;
  for (auto _ : state) {
    // The hidden strokes are cleaned against the visible ones, which are passed as the last
    // argument. The visible strokes are then cleaned on their own. Both calls read the same
    // uncleaned drawing, so their order does not matter.
    const vislin::TPolylines hidden = vislin::CleanFeatureStrokes(
        drawn.drawing.hidden, tick, vislin::kStrokeTolerance, nullptr, &drawn.drawing.visible);
    const vislin::TPolylines visible =
        vislin::CleanFeatureStrokes(drawn.drawing.visible, tick, vislin::kStrokeTolerance);
    // Only the last iteration's count survives, to be reported as strokes_out.
    strokes = hidden.size() + visible.size();
    benchmark::DoNotOptimize(strokes);
  }
  state.counters["triangles"] = static_cast<double>(scene.PolygonCount());
  state.counters["strokes_in"] =
      static_cast<double>(drawn.drawing.hidden.size() + drawn.drawing.visible.size());
  state.counters["strokes_out"] = static_cast<double>(strokes);
}

// The argument is the icosphere's subdivision level.
BENCHMARK(Cleanup)->Arg(5)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond);

void Overlaps(benchmark::State &state) {
  const vislin::TScene scene = BlobScene(static_cast<int>(state.range(0)));
  vislin::TDrawOptions options;
  options.edges = vislin::TEdges::kFeature;
  options.hidden = true;
  options.keepResults = true;
  const vislin::TDrawResult drawn = vislin::Draw(scene, options);
  // The feature pieces are built once from the drawn polygons with the options' crease angle; the
  // loop times only their overlap removal.
  const vislin::TDrawing pieces = vislin::FeatureDrawing(scene, drawn.polygons, options.creaseDeg);
  const double tolerance = vislin::OverlapTolerance(pieces, drawn.view);
  size_t segments = 0;
  for (auto _ : state) {
    const vislin::TDrawing once = vislin::WithoutOverlaps(pieces, tolerance, vislin::kStrokeTolerance);
    segments = once.visible.size() + once.hidden.size();
    benchmark::DoNotOptimize(segments);
  }
  state.counters["triangles"] = static_cast<double>(scene.PolygonCount());
  state.counters["pieces_in"] = static_cast<double>(pieces.visible.size() + pieces.hidden.size());
  state.counters["pieces_out"] = static_cast<double>(segments);
}

BENCHMARK(Overlaps)->Arg(5)->Arg(6)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
