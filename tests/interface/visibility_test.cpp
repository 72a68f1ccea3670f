// Hidden-line results of small scenes under a parallel projection onto the x, y plane with the
// viewer out at +z. Faces wound clockwise in x, y (y up) face the viewer while ClockWise is true.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

using vislin_test::Buffer;
using vislin_test::DistanceMode;
using vislin_test::DrawAndMeasure;
using vislin_test::DrawEvent;
using vislin_test::MaskNear;
using vislin_test::MaskOf;
using vislin_test::OutlineCover;
using vislin_test::P3;
using vislin_test::Probe;

struct Poly {
  bool hole;
  std::vector<TXyz> pts;
};

Poly Contour(std::vector<TXyz> pts) {
  return Poly{false, std::move(pts)};
}
Poly Hole(std::vector<TXyz> pts) {
  return Poly{true, std::move(pts)};
}

// Axis-parallel rectangle at height z, clockwise from its lower left corner: up, right, down.
Poly Rect(double x0, double y0, double x1, double y1, double z) {
  return Contour({P3(x0, y0, z), P3(x0, y1, z), P3(x1, y1, z), P3(x1, y0, z)});
}
// The same rectangle wound counter-clockwise: right, up, left.
Poly RectCcw(double x0, double y0, double x1, double y1, double z) {
  return Contour({P3(x0, y0, z), P3(x1, y0, z), P3(x1, y1, z), P3(x0, y1, z)});
}

// Near square N at z = 1 over [0,2]x[0,2]; far rectangle F at z = 0 over [1,4]x[1.5,3], given from
// its upper left corner (1,3) clockwise: edge 0 to (4,3), edge 1 down to (4,1.5), edge 2 left to
// (1,1.5), edge 3 up to (1,3). F enters N's projection where edge 2 reaches x = 2, 2/3 of the way
// from x = 4 to x = 1, and leaves it where edge 3 reaches y = 2, 1/3 of the way from y = 1.5 to 3.
const Poly kNear = Rect(0, 0, 2, 2, 1);
const Poly kFar = Contour({P3(1, 3, 0), P3(4, 3, 0), P3(4, 1.5, 0), P3(1, 1.5, 0)});
const std::vector<double> kFarMask = {1.0, 2.0 + 2.0 / 3.0, 3.0 + 1.0 / 3.0};

// A face at z = 1 over [0,6]x[0,6] with a hole over [2,4]x[2,4] (wound the other way).
const Poly kHoled = Rect(0, 0, 6, 6, 1);
const Poly kHoledHole = Hole({P3(2, 2, 1), P3(4, 2, 1), P3(4, 4, 1), P3(2, 4, 1)});

// Distance scene: B at z = 0 over [0,10]^2; S at z = -1 over [3,5]^2, wholly inside B's projection;
// C at z = -1 over [8,12]^2 across B's upper right corner; D at z = 5 across B's left edge, wound
// counter-clockwise so it faces away.
// B runs inside C from edge 1 at x = 8 (1.8) to edge 2 at y = 8 (2.2).
// C starts at (8,8) inside B, leaves it on edge 0 at y = 10 (0.5) and comes back on edge 3 at
// x = 10 (3.5), so its hidden stretch runs through position 0.
const Poly kB = Rect(0, 0, 10, 10, 0);
const Poly kS = Rect(3, 3, 5, 5, -1);
const Poly kC = Rect(8, 8, 12, 12, -1);
const Poly kD = RectCcw(-1, 4, 1, 5, 5);

// A face at z = 0 over [-2,2]x[-2,2] with a hole over [-1,1]x[-1,1], its contour given from the
// corner `first` on; and a polygon folded down from the line y = 0, z = -drop (z = -drop - y,
// clockwise: up, right, down). The folded polygon's edge 3, from (5,0) to (-5,0), runs inside the
// face from x = 2 to 1 (from the contour to the hole) and from -1 to -2 (from the hole to the
// contour). Dropped below the face, both stretches are hidden, wherever the contour's point list
// starts; not dropped, the edge lies on the face, and a point on a face is not hidden by it.
std::vector<Poly> FoldUnderHoledFace(int first, double drop = 0.5) {
  std::vector<TXyz> contour = {P3(-2, -2, 0), P3(-2, 2, 0), P3(2, 2, 0), P3(2, -2, 0)};
  std::rotate(contour.begin(), contour.begin() + first, contour.end());
  return {Contour(contour), Hole({P3(-1, -1, 0), P3(1, -1, 0), P3(1, 1, 0), P3(-1, 1, 0)}),
          Contour({P3(-5, 0, -drop), P3(-5, 3, -3 - drop), P3(5, 3, -3 - drop), P3(5, 0, -drop)})};
}
const std::vector<double> kFoldMask = {1.0, 3.3, 3.4, 3.6, 3.7};

const std::vector<double> kVisible = {1.0};
const std::vector<double> kHidden = {-1.0};

struct SceneCase {
  const char *name;
  std::vector<Poly> polys;
  bool clockwise;
  DistanceMode distance;
  std::vector<std::vector<double>> masks;
};

void AddAll(Buffer &b, const std::vector<Poly> &polys) {
  KVSDSetChanging(b.h(), -1);
  for (size_t k = 0; k < polys.size(); ++k) {
    const int32_t r = polys[k].hole ? b.AddHole(polys[k].pts) : b.AddContour(polys[k].pts);
    ASSERT_EQ(r, static_cast<int32_t>(k));
  }
  KVSDSetChanging(b.h(), 0);
}

// Shows a row by its name in test listings.
void PrintTo(const SceneCase &row, std::ostream *os) {
  *os << row.name;
}

class Scenes : public ::testing::TestWithParam<SceneCase> {};

TEST_P(Scenes, MasksAndDrawing) {
  const SceneCase &c = GetParam();
  Probe probe;
  probe.distance = c.distance;
  Buffer b(&probe);
  b.SetClockWise(c.clockwise);
  AddAll(b, c.polys);
  ASSERT_EQ(probe.starts, 1);
  ASSERT_EQ(b.FaceCount(), static_cast<int32_t>(c.masks.size()));
  for (size_t i = 0; i < c.masks.size(); ++i) {
    EXPECT_TRUE(MaskNear(MaskOf(b.h(), static_cast<int32_t>(i)), c.masks[i])) << "polygon " << i;
  }
  if (c.distance == DistanceMode::kNone) {
    EXPECT_EQ(probe.distances, 0);
  }

  // The two passes of a drawing share every outline between them.
  const std::vector<OutlineCover> cover = DrawAndMeasure(b.h(), probe);
  for (size_t i = 0; i < cover.size(); ++i) {
    EXPECT_NEAR(cover[i].hidden + cover[i].visible, cover[i].perimeter, 1e-9) << "polygon " << i;
    if (c.masks[i] == kVisible) {
      EXPECT_EQ(cover[i].hidden, 0) << "polygon " << i;
    }
    if (c.masks[i] == kHidden) {
      EXPECT_EQ(cover[i].visible, 0) << "polygon " << i;
    }
  }
}

const DistanceMode kZ = DistanceMode::kAlongView;

INSTANTIATE_TEST_SUITE_P(
    Interface, Scenes,
    ::testing::Values(
        SceneCase{"single_front_face", {kNear}, true, kZ, {kVisible}},
        SceneCase{"single_face_facing_away", {RectCcw(0, 0, 2, 2, 1)}, true, kZ, {kHidden}},
        SceneCase{"clockwise_face_with_ClockWise_false", {kNear}, false, kZ, {kHidden}},
        SceneCase{
            "counter_clockwise_face_with_ClockWise_false", {RectCcw(0, 0, 2, 2, 1)}, false, kZ, {kVisible}},
        SceneCase{"far_square_behind_near_square", {kNear, kFar}, true, kZ, {kVisible, kFarMask}},
        SceneCase{"far_square_given_first", {kFar, kNear}, true, kZ, {kFarMask, kVisible}},
        // Now N lies behind F: N's edge 1 (y = 2) enters F's projection at x = 1, its middle, and
        // edge 2 (x = 2, y 2 -> 0) leaves it at y = 1.5, a quarter of the way down.
        SceneCase{
            "near_square_now_behind", {Rect(0, 0, 2, 2, -1), kFar}, true, kZ, {{1.0, 1.5, 2.25}, kVisible}},
        SceneCase{"both_squares_facing_away", {kNear, kFar}, false, kZ, {kHidden, kHidden}},
        SceneCase{"square_seen_through_a_hole",
                  {kHoled, kHoledHole, Rect(2.5, 2.5, 3.5, 3.5, 0)},
                  true,
                  kZ,
                  {kVisible, kVisible, kVisible}},
        SceneCase{"square_behind_the_solid_part",
                  {kHoled, kHoledHole, Rect(0.5, 0.5, 1.5, 1.5, 0)},
                  true,
                  kZ,
                  {kVisible, kVisible, kHidden}},
        SceneCase{"square_in_front_of_the_solid_part",
                  {kHoled, kHoledHole, Rect(0.5, 0.5, 1.5, 1.5, 2)},
                  true,
                  kZ,
                  {kVisible, kVisible, kVisible}},
        // [3,5]x[2.5,3.5] behind: visible over the hole (x < 4), hidden behind the solid part; its
        // edge 1 (y = 3.5, x 3 -> 5) passes x = 4 at its middle, edge 3 (y = 2.5, x 5 -> 3) too.
        SceneCase{"square_across_the_hole_edge",
                  {kHoled, kHoledHole, Rect(3, 2.5, 5, 3.5, 0)},
                  true,
                  kZ,
                  {kVisible, kVisible, {1.0, 1.5, 3.5}}},
        // The same square in front of the holed face hides the hole's right edge x = 4 between
        // y = 2.5 and 3.5: the hole runs from (4,2) to (4,4) as its edge 1, so from 1.25 to 1.75;
        // the contour stays clear of the square.
        SceneCase{"square_across_the_hole_edge_in_front",
                  {kHoled, kHoledHole, Rect(3, 2.5, 5, 3.5, 2)},
                  true,
                  kZ,
                  {kVisible, {1.0, 1.25, 1.75}, kVisible}},
        SceneCase{
            "distance_along_z", {kB, kS, kC, kD}, true, kZ, {kVisible, kHidden, {-1.0, 0.5, 3.5}, kHidden}},
        // Always in front: every stretch running into another face's area is hidden, but a polygon
        // wholly inside one is not.
        SceneCase{"distance_always_plus_one",
                  {kB, kS, kC, kD},
                  true,
                  DistanceMode::kConstantPlus,
                  {{1.0, 1.8, 2.2}, kVisible, {-1.0, 0.5, 3.5}, kHidden}},
        // Always behind: the opposite.
        SceneCase{"distance_always_minus_one",
                  {kB, kS, kC, kD},
                  true,
                  DistanceMode::kConstantMinus,
                  {kVisible, kHidden, kVisible, kHidden}},
        // Without depth information only the face facing away is hidden.
        SceneCase{"distance_always_zero",
                  {kB, kS, kC, kD},
                  true,
                  DistanceMode::kConstantZero,
                  {kVisible, kVisible, kVisible, kHidden}},
        SceneCase{"no_distance_callback",
                  {kB, kS, kC, kD},
                  true,
                  DistanceMode::kNone,
                  {kVisible, kVisible, kVisible, kHidden}},
        SceneCase{"fold_under_holed_face_from_corner_0",
                  FoldUnderHoledFace(0),
                  true,
                  kZ,
                  {kVisible, kVisible, kFoldMask}},
        SceneCase{"fold_under_holed_face_from_corner_1",
                  FoldUnderHoledFace(1),
                  true,
                  kZ,
                  {kVisible, kVisible, kFoldMask}},
        SceneCase{"fold_under_holed_face_from_corner_2",
                  FoldUnderHoledFace(2),
                  true,
                  kZ,
                  {kVisible, kVisible, kFoldMask}},
        SceneCase{"fold_under_holed_face_from_corner_3",
                  FoldUnderHoledFace(3),
                  true,
                  kZ,
                  {kVisible, kVisible, kFoldMask}},
        SceneCase{
            "fold_hinged_on_holed_face", FoldUnderHoledFace(0, 0), true, kZ, {kVisible, kVisible, kVisible}},
        SceneCase{"fold_hinged_on_holed_face_from_corner_2",
                  FoldUnderHoledFace(2, 0),
                  true,
                  kZ,
                  {kVisible, kVisible, kVisible}},
        // Coplanar overlapping faces: every distance is about 0, nothing is hidden.
        SceneCase{"coplanar_overlap", {Rect(0, 0, 2, 2, 0), kFar}, true, kZ, {kVisible, kVisible}}),
    [](const ::testing::TestParamInfo<SceneCase> &param) { return std::string(param.param.name); });

// The whole drawing stream of the near/far pair, move by move.
TEST(Drawing, StreamOfBothPasses) {
  Probe probe;
  Buffer b(&probe);
  AddAll(b, {kNear, kFar});
  ASSERT_TRUE(MaskNear(MaskOf(b.h(), 1), kFarMask));

  auto M = [](double x, double y) { return DrawEvent{false, 0, x, y}; };
  auto V = [](double x, double y) { return DrawEvent{true, 1, x, y}; };
  auto H = [](double x, double y) { return DrawEvent{true, 0, x, y}; };
  // F's hidden stretch starts at (2,1.5) on edge 2 and ends at (1,2) on edge 3.
  const std::vector<DrawEvent> hidden_pass = {
      M(0, 0), M(0, 2), M(2, 2),   M(2, 0),   M(0, 0),                      // N: all moves
      M(1, 3), M(4, 3), M(4, 1.5), M(2, 1.5), H(1, 1.5), H(1, 2), M(1, 3),  // F
  };
  const std::vector<DrawEvent> visible_pass = {
      M(0, 0), V(0, 2), V(2, 2),   V(2, 0),   V(0, 0),                      // N
      M(1, 3), V(4, 3), V(4, 1.5), V(2, 1.5), M(1, 1.5), M(1, 2), V(1, 3),  // F
  };
  struct Case {
    bool show_hidden;
    std::vector<DrawEvent> want;
  };
  std::vector<DrawEvent> both = hidden_pass;
  both.insert(both.end(), visible_pass.begin(), visible_pass.end());
  for (const Case &c : {Case{false, visible_pass}, Case{true, both}}) {
    b.SetShowHidden(c.show_hidden);
    probe.events.clear();
    KVSDDraw(b.h(), 12345);
    ASSERT_EQ(probe.events.size(), c.want.size()) << "ShowHiddenLines " << c.show_hidden;
    for (size_t k = 0; k < c.want.size(); ++k) {
      const DrawEvent &got = probe.events[k];
      EXPECT_EQ(got.line, c.want[k].line) << "event " << k;
      EXPECT_EQ(got.down, c.want[k].down) << "event " << k;
      EXPECT_NEAR(got.x, c.want[k].x, 1e-12) << "event " << k;
      EXPECT_NEAR(got.y, c.want[k].y, 1e-12) << "event " << k;
    }
  }
  // Drawing computes nothing.
  EXPECT_EQ(probe.starts, 1);
}

TEST(Break, StopAtOnceLeavesEveryPolygonVisibleUntilRecomputed) {
  Probe probe;
  probe.stop_at_once = true;
  Buffer b(&probe);
  AddAll(b, {kNear, kFar, RectCcw(10, 10, 11, 11, 0)});
  EXPECT_EQ(probe.notifications, "SBE");
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(MaskNear(MaskOf(b.h(), i), kVisible)) << "polygon " << i;
    EXPECT_EQ(KVSDGetArray2d(b.h(), i, nullptr), 5) << "polygon " << i;  // the projection step ran
  }

  probe.stop_at_once = false;
  probe.notifications.clear();
  KVSDChanged(b.h());
  ASSERT_GE(probe.notifications.size(), 3u);
  EXPECT_EQ(probe.notifications.front(), 'S');
  EXPECT_EQ(probe.notifications.back(), 'E');
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 0), kVisible));
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 1), kFarMask));
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 2), kHidden));
}

// The interpolation callback supplies the 3D points at which depths are asked. Moving those points
// far back along z puts the near square's crossing points behind the far one, so nothing is hidden.
TEST(Interpolate, CallbackPointsDecideTheDepth) {
  struct Case {
    double dz;
    std::vector<double> far_mask;
  };
  for (const Case &c : {Case{0.0, kFarMask}, Case{-5.0, kVisible}}) {
    Probe probe;
    probe.interpolate_dz = c.dz;
    Buffer b(&probe);
    TKVSDData d = b.Data();
    d.Interpolate = &vislin_test::CbInterpolate;
    _KVSDSetData(b.h(), &d);
    AddAll(b, {kNear, kFar});
    EXPECT_GT(probe.interpolations, 0) << "dz " << c.dz;
    EXPECT_TRUE(MaskNear(MaskOf(b.h(), 0), kVisible)) << "dz " << c.dz;
    EXPECT_TRUE(MaskNear(MaskOf(b.h(), 1), c.far_mask)) << "dz " << c.dz;
  }
}

// Changing ClockWise takes effect at the next computation, and swapping it twice restores the result.
TEST(ClockWise, SwapTakesEffectOnRecompute) {
  Probe probe;
  Buffer b(&probe);
  AddAll(b, {kNear, kFar});
  b.SetClockWise(false);
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 1), kFarMask));  // stale until recomputed
  KVSDChanged(b.h());
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 0), kHidden));
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 1), kHidden));
  b.SetClockWise(true);
  KVSDChanged(b.h());
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 0), kVisible));
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 1), kFarMask));
}

}  // namespace

namespace {

// A needle in front whose tip pokes over the square's right edge. When the needle is thinner than
// the coordinate tolerance where it crosses that edge, its two crossings fall within tolerance of
// each other; whatever their order, at most the tip's own stretch may be hidden, never the rest of
// the square.
TEST(Sliver, NeedleThinnerThanTheToleranceHidesAtMostItsTip) {
  for (double w : {1e-3, 1e-4, 3e-5, 1e-5, 3e-6}) {
    Probe probe;
    Buffer b(&probe);
    AddAll(b, {kNear, Contour({P3(5, 1 - w, 2), P3(1, 1, 2), P3(5, 1 + w, 2)})});
    const std::vector<OutlineCover> cover = DrawAndMeasure(b.h(), probe);
    ASSERT_EQ(cover.size(), 2u);
    EXPECT_LT(cover[0].hidden, 2 * w + 1e-9) << "needle width " << w;
    EXPECT_NEAR(cover[0].visible + cover[0].hidden, 8.0, 1e-9) << "needle width " << w;
  }
}

// Two squares seen obliquely; the far one's first point lies inside the near one's projection, so
// its hidden stretch runs through position 0. Where the stretch's middle lands was once taken a
// whole edge off for such stretches, and the stretch was lost. Whichever corner the far square
// starts at, its outline is hidden over the same length.
TEST(WrappingStretch, HiddenWhicheverCornerThePolygonStartsAt) {
  const TXyzBase view = {P3(0, 0, 0), P3(0.853553390593, -0.5, -0.146446609407),
                         P3(0.146446609407, 0.5, -0.853553390593), P3(0.5, 0.707106781187, 0.5)};
  const double x0 = 0.14795384221866839, x1 = 0.32996817830453362, y0 = 0.79835826182207614,
               y1 = 0.9803725979079414, z = 0.32827420525843531;
  const double u0 = 0.16977693860986204, u1 = 0.29672351510886386, v0 = 0.86181060096720741,
               v1 = 0.98875717746620917, w = 0.31970073996003556;
  const Poly near = Contour({P3(x0, y0, z), P3(x1, y0, z), P3(x1, y1, z), P3(x0, y1, z)});
  std::vector<TXyz> far = {P3(u0, v0, w), P3(u1, v0, w), P3(u1, v1, w), P3(u0, v1, w)};
  for (int first = 0; first < 4; ++first) {
    Probe probe;
    probe.view = view;
    Buffer b(&probe);
    b.SetClockWise(false);
    AddAll(b, {near, Contour(far)});
    EXPECT_EQ(MaskOf(b.h(), 0), kVisible);
    double hidden = 0;
    for (const auto &span : vislin_test::HiddenSpans(MaskOf(b.h(), 1), 5))
      hidden += span.second > span.first ? span.second - span.first : 4 - span.first + span.second;
    EXPECT_NEAR(hidden, 2.67688, 1e-4) << "far square from corner " << first;
    std::rotate(far.begin(), far.begin() + 1, far.end());
  }
}

}  // namespace
