// The scene goes to the engine as one mesh: every polygon must be judged, numbered and computed as
// when each is added on its own, and a hole of a refused contour (or of none) is refused with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ArrReader.h"
#include "EngineView.h"
#include "draw/test_paths.h"
#include "draw/tool_options.h"
#include "vislin/drawing.h"

namespace {

struct TPolygonOutcome {
  int32_t scenePolygon = 0;
  std::vector<TXY> points;
  std::vector<double> mask;
};

struct TOutcome {
  int32_t skipped = 0;
  std::vector<TPolygonOutcome> polygons;
};

// Every polygon added on its own (KVSDAddContour, KVSDAddHole) in the view, counter-clockwise
// faces to the viewer, with intersections; a hole is left out while the last contour was refused.
TOutcome PolygonByPolygon(const vislin::TScene &scene, const vislin::TView &view) {
  const int32_t h = KVSDCreate();
  vislin::InstallView(h, view);
  TKVSDData d;
  _KVSDGetData(h, &d);
  d.ClockWise = 0;
  _KVSDSetData(h, &d);
  KVSDSetOption(h, KV_OPTION_INTERSECTIONS, 1);
  KVSDSetChanging(h, -1);
  TOutcome out;
  std::vector<int32_t> stored;
  bool contourAccepted = false;
  for (size_t i = 0; i < scene.PolygonCount(); ++i) {
    const vislin::TScenePolygon p = scene.Polygon(i);
    if (p.hole && !contourAccepted) {
      ++out.skipped;
      continue;
    }
    std::vector<TXyz> points;
    for (size_t k = 0; k < p.size(); ++k) points.push_back(view.ToEngine(p.Point(k)));
    const auto count = static_cast<int32_t>(points.size());
    const auto before = static_cast<int32_t>(stored.size());
    const bool accepted =
        (p.hole ? KVSDAddHole(h, count, points.data()) : KVSDAddContour(h, count, points.data())) == before;
    if (!p.hole) contourAccepted = accepted;
    if (accepted)
      stored.push_back(static_cast<int32_t>(i));
    else
      ++out.skipped;
  }
  KVSDSetChanging(h, 0);
  for (int32_t i = 0; i < static_cast<int32_t>(stored.size()); ++i) {
    TPolygonOutcome o;
    o.scenePolygon = stored[static_cast<size_t>(i)];
    o.points.resize(static_cast<size_t>(KVSDGetArray2d(h, i, nullptr)));
    KVSDGetArray2d(h, i, o.points.data());
    o.mask.resize(static_cast<size_t>(KVSDGetMask(h, i, nullptr)));
    KVSDGetMask(h, i, o.mask.data());
    out.polygons.push_back(o);
  }
  KVSDFree(h);
  return out;
}

// The scene drawn with every edge, its results kept.
TOutcome Drawn(const vislin::TScene &scene, vislin::TView &view) {
  vislin::TDrawOptions o;
  o.edges = vislin::TEdges::kAll;
  o.winding = vislin::TWinding::kCounterClockwise;
  const vislin::TDrawResult r = vislin::Draw(scene, vdtest::KeepResults(o));
  EXPECT_EQ(r.polygonsRead, static_cast<int32_t>(scene.PolygonCount()));
  EXPECT_EQ(r.polygonsAccepted + r.polygonsSkipped, r.polygonsRead);
  view = r.view;
  TOutcome out;
  out.skipped = r.polygonsSkipped;
  for (size_t i = 0; i < r.polygons.size(); ++i) {
    const vislin::TPolygonResult p = r.polygons[i];
    out.polygons.push_back({p.scenePolygon, std::vector<TXY>(p.points2d.begin(), p.points2d.end()),
                            std::vector<double>(p.mask.begin(), p.mask.end())});
  }
  return out;
}

// Exactly the same, bit for bit.
void ExpectSame(const TOutcome &drawn, const TOutcome &alone) {
  EXPECT_EQ(drawn.skipped, alone.skipped);
  ASSERT_EQ(drawn.polygons.size(), alone.polygons.size());
  for (size_t i = 0; i < drawn.polygons.size(); ++i) {
    const TPolygonOutcome &a = drawn.polygons[i], &b = alone.polygons[i];
    EXPECT_EQ(a.scenePolygon, b.scenePolygon) << "polygon " << i;
    ASSERT_EQ(a.points.size(), b.points.size()) << "polygon " << i;
    for (size_t k = 0; k < a.points.size(); ++k)
      EXPECT_TRUE(a.points[k].x == b.points[k].x && a.points[k].y == b.points[k].y) << "polygon " << i;
    EXPECT_EQ(a.mask, b.mask) << "polygon " << i;
  }
}

// Holes around refused contours: a hole before any contour, a degenerate contour with its hole, a
// contour with a good and a degenerate hole, and a contour after them.
const char kHoles[] =
    "Hole\n{0/0/0\n1/0/0\n1/1/0\n0/1/0\n}\n"
    "{0/0/1\n1/1/1\n2/2/1\n}\nHole\n{0.2/0.2/1\n0.4/0.2/1\n0.4/0.4/1\n}\n"
    "{0/0/0\n4/0/0\n4/4/0\n0/4/0\n}\nHole\n{1/1/0\n2/1/0\n2/2/0\n1/2/0\n}\nHole\n{3/3/0\n3/3/0\n3/3/0\n}\n"
    "{5/0/1\n6/0/1\n5/1/1\n}\n";

TEST(EngineMesh, RefusedContoursTakeTheirHolesWithThem) {
  const vislin::TScene scene = vislin::ReadArr(kHoles, "holes.arr");
  ASSERT_EQ(scene.PolygonCount(), 7u);
  vislin::TView view;
  const TOutcome drawn = Drawn(scene, view);
  std::vector<int32_t> kept;
  for (const TPolygonOutcome &p : drawn.polygons) kept.push_back(p.scenePolygon);
  // The leading hole, the degenerate contour and its hole, and the degenerate hole are refused.
  EXPECT_EQ(kept, (std::vector<int32_t>{3, 4, 6}));
  EXPECT_EQ(drawn.skipped, 4);
  ExpectSame(drawn, PolygonByPolygon(scene, view));
}

TEST(EngineMesh, EveryPolygonComesOutAsWhenAddedOnItsOwn) {
  // Contours with holes, meshes whose faces share vertices, and one with faces split into
  // triangles.
  for (const char *name : {"demo.arr", "frames.arr", "blocks.obj", "overlap.obj", "torus.obj"}) {
    SCOPED_TRACE(name);
    const vislin::TScene scene = vislin::ReadScene(vdtest::kExamples + name);
    vislin::TView view;
    const TOutcome drawn = Drawn(scene, view);
    EXPECT_FALSE(drawn.polygons.empty());
    ExpectSame(drawn, PolygonByPolygon(scene, view));
  }
}

}  // namespace
