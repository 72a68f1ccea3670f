// The drawing layer through its public interface: kinds of strokes, 3D points, progress and stops,
// drawings on several threads at once, mesh scenes from arrays, writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LinePieces.h"
#include "PolylineJoin.h"
#include "draw/test_paths.h"
#include "vislin/drawing.h"

namespace {

using vdtest::kExamples;
using vislin::TStrokeKind;

// A unit cube at offset, its six quads counter-clockwise seen from outside; skipTop leaves out the
// face z = 1.
vislin::TScene Cube(bool skipTop = false) {
  const TXyz v[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<int32_t> corners = {0, 3, 2, 1, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7};
  if (!skipTop) corners.insert(corners.end(), {4, 5, 6, 7});
  const std::vector<uint32_t> sizes(corners.size() / 4, 4);
  return vislin::MeshScene(v, 8, corners.data(), sizes.data(), sizes.size());
}

// Two tetrahedra, the second moved so that they pass through each other.
vislin::TScene TetrahedronPair() {
  std::vector<TXyz> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i) v.push_back({v[i].x + 0.3, v[i].y + 0.25, v[i].z + 0.2});
  std::vector<int32_t> corners;
  for (int32_t o : {0, 4})
    corners.insert(corners.end(), {o, o + 2, o + 1, o, o + 1, o + 3, o, o + 3, o + 2, o + 1, o + 2, o + 3});
  const std::vector<uint32_t> sizes(8, 3);
  return vislin::MeshScene(v.data(), v.size(), corners.data(), sizes.data(), sizes.size());
}

// A view of the pair in which three faces of each face the viewer, so that they cross visibly.
constexpr TXyz kPairView{1, 1.5, -5};

vislin::TDrawOptions Looking(const TXyz &direction) {
  vislin::TDrawOptions o;
  o.view.directionGiven = true;
  o.view.direction = direction;
  o.hidden = true;
  return o;
}

// Projected length of the polylines of each kind.
std::map<TStrokeKind, double> LengthByKind(const vislin::TPolylines &lines) {
  std::map<TStrokeKind, double> total;
  for (const vislin::TPolyline &l : lines)
    for (size_t i = 1; i < l.points.size(); ++i)
      total[l.kind] += std::hypot(l.points[i].x - l.points[i - 1].x, l.points[i].y - l.points[i - 1].y);
  return total;
}

// Number of single segments of each kind.
std::map<TStrokeKind, int> SegmentsByKind(const vislin::TPolylines &lines) {
  std::map<TStrokeKind, int> count;
  for (const vislin::TPolyline &l : lines) count[l.kind] += static_cast<int>(l.points.size()) - 1;
  return count;
}

TEST(StrokeKinds, AnObliqueCubeHasSixSilhouettesAndSixCreases) {
  // Seen along (-1, -2, -3) the faces +x, +y, +z face the viewer: the six edges between one of them
  // and a face turned away are the outline, the three between two of them visible creases, the
  // three between two faces turned away hidden creases.
  const vislin::TDrawResult r = vislin::Draw(Cube(), Looking({-1, -2, -3}));
  const auto visible = SegmentsByKind(r.drawing.visible), hidden = SegmentsByKind(r.drawing.hidden);
  EXPECT_EQ(visible, (std::map<TStrokeKind, int>{{TStrokeKind::kSilhouette, 6}, {TStrokeKind::kCrease, 3}}));
  EXPECT_EQ(hidden, (std::map<TStrokeKind, int>{{TStrokeKind::kCrease, 3}}));
  // A crease angle wider than the cube's leaves the silhouettes only.
  vislin::TDrawOptions o = Looking({-1, -2, -3});
  o.creaseDeg = 95;
  const vislin::TDrawResult wide = vislin::Draw(Cube(), o);
  EXPECT_EQ(SegmentsByKind(wide.drawing.visible),
            (std::map<TStrokeKind, int>{{TStrokeKind::kSilhouette, 6}}));
  EXPECT_TRUE(wide.drawing.hidden.empty());
}

TEST(StrokeKinds, TheRimOfAnOpenBoxIsItsBoundary) {
  // Without its top face the box's four top edges belong to one face each: boundaries, drawn whole
  // (partly hidden behind the box's walls or not).
  const vislin::TDrawResult r = vislin::Draw(Cube(true), Looking({-1, -2, -3}));
  const double rim = LengthByKind(r.drawing.visible)[TStrokeKind::kBoundary] +
                     LengthByKind(r.drawing.hidden)[TStrokeKind::kBoundary];
  const auto at = [&](double x, double y) { return r.view.Project(r.view.ToEngine({x, y, 1})); };
  const TXY c[4] = {at(0, 0), at(1, 0), at(1, 1), at(0, 1)};
  double expected = 0;
  for (int i = 0; i < 4; ++i) expected += std::hypot(c[(i + 1) % 4].x - c[i].x, c[(i + 1) % 4].y - c[i].y);
  EXPECT_NEAR(rim, expected, 1e-9 * expected);
  EXPECT_EQ(SegmentsByKind(r.drawing.visible).count(TStrokeKind::kEdge), 0u);
}

TEST(StrokeKinds, IntersectionLinesAndEveryEdgeInBothWaysOfDrawing) {
  // The tetrahedra pass through each other: the lines where their faces cross are intersections,
  // whether the drawing is made from the features or from every edge, and in the latter case
  // whether the engine draws (no 3D points) or the masks are walked (3D points): those two give
  // the same segments of each kind.
  for (const vislin::TEdges edges : {vislin::TEdges::kFeature, vislin::TEdges::kAll}) {
    vislin::TDrawOptions o = Looking(kPairView);
    o.edges = edges;
    const vislin::TDrawResult r = vislin::Draw(TetrahedronPair(), o);
    const double intersections = LengthByKind(r.drawing.visible)[TStrokeKind::kIntersection];
    EXPECT_GT(intersections, 0);
    EXPECT_NEAR(intersections, vislin::IntersectionLength(r.lines, true), 1e-9 * intersections);
    if (edges != vislin::TEdges::kAll) continue;
    EXPECT_GT(SegmentsByKind(r.drawing.visible)[TStrokeKind::kEdge], 0);
    o.points3d = true;
    const vislin::TDrawResult from3d = vislin::Draw(TetrahedronPair(), o);
    for (const bool visible : {true, false}) {
      const auto a = LengthByKind(visible ? r.drawing.visible : r.drawing.hidden);
      const auto b = LengthByKind(visible ? from3d.drawing.visible : from3d.drawing.hidden);
      ASSERT_EQ(a.size(), b.size());
      for (const auto &[kind, length] : a) EXPECT_NEAR(b.at(kind), length, 1e-6 * length) << int(kind);
    }
  }
}

TEST(StrokeKinds, JoiningKeepsKindsApart) {
  // Three pieces end to end: the two edges join, the intersection between them stays on its own.
  vislin::TPolylines pieces;
  pieces.Add({{0, 0}, {1, 0}}, TStrokeKind::kCrease);
  pieces.Add({{1, 0}, {2, 0}}, TStrokeKind::kIntersection);
  pieces.Add({{2, 0}, {3, 0}}, TStrokeKind::kCrease);
  pieces.Add({{1, 0}, {1, 1}}, TStrokeKind::kCrease);
  const vislin::TPolylines joined = vislin::JoinPolylines(pieces, 1e-9);
  ASSERT_EQ(joined.size(), 3u);
  EXPECT_EQ(joined[0].kind, TStrokeKind::kCrease);
  EXPECT_EQ(joined[0].points.size(), 3u);  // (0,0)-(1,0)-(1,1)
  EXPECT_EQ(joined[1].kind, TStrokeKind::kIntersection);
  EXPECT_EQ(joined[2].kind, TStrokeKind::kCrease);
}

// Every 3D point of the drawing, projected by the drawing's view, lands on its 2D point.
void ExpectPointsProjectOntoTheDrawing(const vislin::TDrawResult &r) {
  size_t checked = 0;
  for (const vislin::TPolylines *lines : {&r.drawing.visible, &r.drawing.hidden}) {
    ASSERT_TRUE(lines->empty() || lines->Has3d());
    for (const vislin::TPolyline &l : *lines) {
      ASSERT_EQ(l.points3d.size(), l.points.size());
      for (size_t i = 0; i < l.points.size(); ++i, ++checked) {
        const TXY q = r.view.Project(r.view.ToEngine(l.points3d[i]));
        ASSERT_NEAR(q.x, l.points[i].x, 1e-6 * vislin::kSceneRadius) << int(l.kind);
        ASSERT_NEAR(q.y, l.points[i].y, 1e-6 * vislin::kSceneRadius) << int(l.kind);
      }
    }
  }
  EXPECT_GT(checked, 0u);
}

TEST(Points3d, ProjectOntoTheirPointsInParallelAndPerspectiveViews) {
  struct TCase {
    const char *name;
    vislin::TEdges edges;
    double perspective;
  };
  const TCase cases[] = {{"features, parallel", vislin::TEdges::kFeature, 0},
                         {"features, perspective", vislin::TEdges::kFeature, 3},
                         {"every edge, parallel", vislin::TEdges::kAll, 0},
                         {"every edge, perspective", vislin::TEdges::kAll, 2.5}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    vislin::TDrawOptions o = Looking(kPairView);
    o.edges = c.edges;
    o.view.perspective = c.perspective;
    o.points3d = true;
    // A user line through the pair as well.
    o.lines = {{{-1, 0.2, 0.2}, {2, 0.5, 0.4}}};
    const vislin::TDrawResult r = vislin::Draw(TetrahedronPair(), o);
    EXPECT_GT(LengthByKind(r.drawing.visible)[TStrokeKind::kIntersection], 0);
    EXPECT_GT(LengthByKind(r.drawing.visible)[TStrokeKind::kLine] +
                  LengthByKind(r.drawing.hidden)[TStrokeKind::kLine],
              0);
    ExpectPointsProjectOntoTheDrawing(r);
  }
}

TEST(Points3d, AreLeftOutUnlessAskedFor) {
  const vislin::TDrawResult r = vislin::Draw(Cube(), Looking({-1, -2, -3}));
  EXPECT_FALSE(r.drawing.visible.Has3d());
  for (const vislin::TPolyline &l : r.drawing.visible) EXPECT_TRUE(l.points3d.empty());
}

TEST(Points3d, ThePerspectiveFractionFollowsTheDepth) {
  // Under perspective the middle of the projected segment is not the middle of the 3D segment: the
  // point found must project onto the projected middle.
  vislin::TViewRequest request;
  request.directionGiven = true;
  request.direction = {0, 0, -1};
  request.perspective = 3;
  const vislin::TView view = vislin::MakeView(request, Cube());
  const TXyz a = view.ToEngine({0, 0, 0}), b = view.ToEngine({1, 1, 1});
  const TXY pa = view.Project(a), pb = view.Project(b);
  for (const double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
    const double s = view.SpaceFraction(a, b, t);
    const TXY q = view.Project({a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s});
    EXPECT_NEAR(q.x, pa.x + (pb.x - pa.x) * t, 1e-9 * vislin::kSceneRadius) << t;
    EXPECT_NEAR(q.y, pa.y + (pb.y - pa.y) * t, 1e-9 * vislin::kSceneRadius) << t;
  }
  EXPECT_NE(view.SpaceFraction(a, b, 0.5), 0.5);
}

// The drawing as comparable numbers: every polyline's kind and points.
std::vector<double> Flat(const vislin::TDrawing &d) {
  std::vector<double> out;
  for (const vislin::TPolylines *lines : {&d.visible, &d.hidden}) {
    out.push_back(-1);
    for (const vislin::TPolyline &l : *lines) {
      out.push_back(static_cast<double>(l.kind));
      for (const TXY &p : l.points) out.insert(out.end(), {p.x, p.y});
    }
  }
  return out;
}

// Two scenes drawn with every edge and the hidden lines: the engine draws them through its
// callbacks, which find their drawing's state through the buffer.
class Concurrency : public ::testing::Test {
 protected:
  static vislin::TDrawOptions AllEdges() {
    vislin::TDrawOptions o;
    o.edges = vislin::TEdges::kAll;
    o.hidden = true;
    return o;
  }
  const vislin::TScene torus = vislin::ReadScene(kExamples + "torus.obj");
  const vislin::TScene blocks = vislin::ReadScene(kExamples + "blocks.obj");
};

TEST_F(Concurrency, TwoDrawingsAtOnceAreTheDrawingsMadeOneAfterTheOther) {
  // Each drawing keeps its state with its own buffer: two at once on two threads, each with
  // progress reports, give what they give alone.
  vislin::TDrawOptions o = AllEdges();
  std::atomic<int> reports{0};
  o.progress = [&reports](double) {
    ++reports;
    return false;
  };
  const vislin::TDrawResult alone[2] = {vislin::Draw(torus, o), vislin::Draw(blocks, o)};
  for (int round = 0; round < 3; ++round) {
    vislin::TDrawResult together[2];
    std::thread t0([&] { together[0] = vislin::Draw(torus, o); });
    std::thread t1([&] { together[1] = vislin::Draw(blocks, o); });
    t0.join();
    t1.join();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Flat(together[i].drawing), Flat(alone[i].drawing)) << i;
  }
  EXPECT_GE(reports.load(), 16);  // at least a start and an end per drawing
}

TEST_F(Concurrency, ADrawingMadeInsideAnotherDrawingsCallbackLeavesBothAsTheyAreAlone) {
  // The callbacks of each buffer reach their own drawing's state, also when a progress report of
  // one drawing makes another on the same thread.
  vislin::TDrawOptions inner = AllEdges();
  const vislin::TDrawResult innerAlone = vislin::Draw(blocks, inner);
  vislin::TDrawOptions outer = inner;
  inner.progress = [](double) { return false; };
  const vislin::TDrawResult outerAlone = vislin::Draw(torus, outer);
  std::vector<vislin::TDrawResult> made;
  outer.progress = [&](double f) {
    if (f > 0 && made.size() < 2) made.push_back(vislin::Draw(blocks, inner));
    return false;
  };
  const vislin::TDrawResult outerWith = vislin::Draw(torus, outer);
  ASSERT_EQ(made.size(), 2u);
  for (const vislin::TDrawResult &r : made) EXPECT_EQ(Flat(r.drawing), Flat(innerAlone.drawing));
  EXPECT_EQ(Flat(outerWith.drawing), Flat(outerAlone.drawing));
}

TEST(Progress, ReportsFromStartToEndAndStopsWhenAsked) {
  const vislin::TScene torus = vislin::ReadScene(kExamples + "torus.obj");
  vislin::TDrawOptions o;
  std::vector<double> seen;
  o.progress = [&seen](double f) {
    seen.push_back(f);
    return false;
  };
  const vislin::TDrawResult done = vislin::Draw(torus, o);
  EXPECT_FALSE(done.interrupted);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 1);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  // A stop at the first report after the start: nothing is drawn.
  int calls = 0;
  o.progress = [&calls](double f) { return ++calls > 1 || f > 0; };
  const vislin::TDrawResult stopped = vislin::Draw(torus, o);
  EXPECT_TRUE(stopped.interrupted);
  EXPECT_TRUE(stopped.drawing.visible.empty());
  // What the callback throws comes out of Draw.
  o.progress = [](double) -> bool { throw std::logic_error("from the callback"); };
  EXPECT_THROW(vislin::Draw(torus, o), std::logic_error);
}

TEST(Progress, AStopCallbackAloneIsAskedAsOftenAndStops) {
  const vislin::TScene torus = vislin::ReadScene(kExamples + "torus.obj");
  vislin::TDrawOptions o;
  int reports = 0, stops = 0;
  o.progress = [&reports](double) { return ++reports < 0; };
  o.stop = [&stops] { return ++stops < 0; };
  const vislin::TDrawResult both = vislin::Draw(torus, o);
  EXPECT_FALSE(both.interrupted);
  EXPECT_EQ(stops, reports);  // asked at the same times
  // Without a progress callback: the stop callback is still asked, and stops at its first true.
  o.progress = nullptr;
  int asked = 0;
  o.stop = [&asked] { return ++asked == 2; };
  const vislin::TDrawResult stopped = vislin::Draw(torus, o);
  EXPECT_TRUE(stopped.interrupted);
  EXPECT_TRUE(stopped.drawing.visible.empty());
  EXPECT_EQ(asked, 2);
}

// The cube with feature edges and a line of many short steps beside it, back in one long
// diagonal: the computation is done at once, the cleaning of the strokes after it takes many
// units of work.
vislin::TDrawOptions CubeWithStepsOptions() {
  vislin::TDrawOptions o = Looking({0, 1, 0});
  o.edges = vislin::TEdges::kFeature;
  std::vector<TXyz> steps;
  for (int i = 0; i <= 20000; ++i) steps.push_back({i / 1000.0, -5.0 + (i % 2) * 1e-4, 0});
  steps.push_back({0, 15, 20});
  o.lines = {steps};
  return o;
}

TEST(Progress, TheCleaningAfterTheComputationIsStoppedTheSameWay) {
  const vislin::TScene cube = Cube();
  vislin::TDrawOptions o = CubeWithStepsOptions();
  // Not stopped: the progress callback hears 1 at the end of the computation and again while the
  // strokes are cleaned; the stop callback is asked at the same times.
  std::vector<double> seen;
  int stops = 0;
  o.progress = [&seen](double f) {
    seen.push_back(f);
    return false;
  };
  o.stop = [&stops] { return ++stops < 0; };
  const vislin::TDrawResult done = vislin::Draw(cube, o);
  EXPECT_FALSE(done.interrupted);
  EXPECT_FALSE(done.drawing.visible.empty());
  ASSERT_GE(std::count(seen.begin(), seen.end(), 1.0), 2);
  EXPECT_EQ(seen.back(), 1);
  EXPECT_EQ(static_cast<size_t>(stops), seen.size());
  // The progress callback asking for a stop at its first report while the strokes are cleaned, or
  // the stop callback alone at its last question (one while they are cleaned): interrupted,
  // nothing drawn.
  int reports = 0;
  o.progress = [&reports](double f) { return f == 1 && ++reports == 2; };
  o.stop = nullptr;
  int asked = 0;
  const int last = stops;
  const std::function<bool()> atLast = [&asked, last] { return ++asked == last; };
  for (const bool byStop : {false, true}) {
    SCOPED_TRACE(byStop ? "stop callback" : "progress callback");
    if (byStop) {
      o.progress = nullptr;
      o.stop = atLast;
    }
    const vislin::TDrawResult stopped = vislin::Draw(cube, o);
    EXPECT_TRUE(stopped.interrupted);
    EXPECT_TRUE(stopped.drawing.visible.empty());
    EXPECT_TRUE(stopped.drawing.hidden.empty());
  }
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(asked, last);
}

TEST(MeshScene, RefusesBadArraysNamingTheFace) {
  const TXyz v[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NAN}};
  struct TCase {
    const char *name;
    size_t vertices;
    std::vector<int32_t> corners;
    std::vector<uint32_t> sizes;
    const char *message;
  };
  const TCase cases[] = {
      {"index out of range", 3, {0, 1, 2, 0, 1, 7}, {3, 3}, "face 2: vertex index 7 out of range"},
      {"negative index", 3, {0, 1, -1}, {3}, "face 1: vertex index -1"},
      {"two corners", 3, {0, 1}, {2}, "face 1: 2 corners"},
      {"vertex not finite", 4, {0, 1, 2}, {3}, "vertex 3 is not finite"},
  };
  for (const TCase &c : cases) {
    try {
      vislin::MeshScene(v, c.vertices, c.corners.data(), c.sizes.data(), c.sizes.size());
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::invalid_argument &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // A face that is not planar is split, its diagonal never drawn: a bent quad alone shows its four
  // sides only.
  const TXyz bent[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0}};
  const int32_t quad[4] = {0, 1, 2, 3};
  const uint32_t four = 4;
  const vislin::TScene scene = vislin::MeshScene(bent, 4, quad, &four, 1);
  EXPECT_EQ(scene.PolygonCount(), 2u);
  const vislin::TDrawResult r = vislin::Draw(scene, Looking({0, 0, -1}));
  EXPECT_EQ(SegmentsByKind(vislin::WithoutDuplicateSegments(r.drawing, 0).visible),
            (std::map<TStrokeKind, int>{{TStrokeKind::kBoundary, 4}}));
}

TEST(Writing, FormatsByPathAndTheBytesOfADrawing) {
  EXPECT_EQ(vislin::OutputFormatOfPath("a.SVG"), vislin::TOutputFormat::kSvg);
  EXPECT_EQ(vislin::OutputFormatOfPath("-"), vislin::TOutputFormat::kSvg);
  EXPECT_EQ(vislin::OutputFormatOfPath("x/a.Pdf"), vislin::TOutputFormat::kPdf);
  EXPECT_THROW(vislin::OutputFormatOfPath("a.abc"), std::runtime_error);
  EXPECT_EQ(vislin::SceneFormatOfPath("m.STL"), vislin::TSceneFormat::kStl);
  EXPECT_EQ(vislin::SceneFormatOfPath("dir.obj/m"), vislin::TSceneFormat::kAuto);
  const vislin::TDrawResult r = vislin::Draw(Cube(), Looking({-1, -2, -3}));
  const std::string svg = vislin::RenderDrawing(r.drawing, vislin::TStyle(), vislin::TOutputFormat::kSvg);
  EXPECT_NE(svg.find("<polyline"), std::string::npos);
  if (!vislin::HaveCairo()) {
    EXPECT_THROW(vislin::RenderDrawing(r.drawing, vislin::TStyle(), vislin::TOutputFormat::kPng),
                 std::runtime_error);
  } else {
    EXPECT_EQ(vislin::RenderDrawing(r.drawing, vislin::TStyle(), vislin::TOutputFormat::kPng).substr(1, 3),
              "PNG");
  }
  vislin::TStyle bad;
  bad.visibleColor = "black";
  EXPECT_THROW(vislin::RenderDrawing(r.drawing, bad, vislin::TOutputFormat::kSvg), std::runtime_error);
}

}  // namespace
