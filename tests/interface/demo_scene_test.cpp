// The math demo's scene: a cube of edge 2 with a square tube through it along z, and a 4 x 5 x 1
// slab above it, seen in the demo's start view with ClockWise false.
#include "demo_scene.h"

#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

using vislin_test::Buffer;
using vislin_test::DemoPoly;
using vislin_test::DistanceMode;
using vislin_test::DrawAndMeasure;
using vislin_test::HiddenSpans;
using vislin_test::kPi;
using vislin_test::MakeDemoScene;
using vislin_test::MaskNear;
using vislin_test::MaskOf;
using vislin_test::MaskText;
using vislin_test::OutlineCover;
using vislin_test::P3;
using vislin_test::Probe;
using vislin_test::StartView;

// View geometry, worked by hand.
//
// Turning the identity base by pi/4 about z gives X = (r,-r,0), Y = (r,r,0), Z = (0,0,1) with
// r = sqrt(1/2); about x then X = (r,-1/2,1/2), Y = (r,1/2,-1/2), Z = (0,r,r); about y finally
// X = (1/2+r/2, -1/2, -1/2+r/2), Y = (1/2-r/2, 1/2, -1/2-r/2), Z = (1/2, r, 1/2). X x Y = Z, so a
// polygon faces the viewer (projects counter-clockwise, as ClockWise false wants) exactly when the
// normal of its winding (right-hand rule) has a positive dot product with Z = (0.5, 0.707, 0.5).
//
// Winding normals: the cube bottom, the wall x = 0, the wall y = 0, the slab underside and the
// slab sides x = 0 and y = 0 point to -z, -x or -y: facing away, so they and the bottom's hole are
// fully hidden. The tube walls x = 1.33 and y = 1.33 point to -x and -y: facing away too. The cube
// top, walls y = 2 and x = 2, tube walls y = 0.67 (+y) and x = 0.67 (+x), the slab top and the
// slab sides y = 5 and x = 4 face the viewer.
//
// A point p is behind the slab when its viewing line p + t Z (t > 0) runs through the slab box,
// i.e. t in [6-2z, 8-2z] (z range) meets [-2x, 8-2x] (x range) and (-y, 5-y) / r (y range).
// Nothing lies in front of the slab (the viewing lines of its points rise to z > 4), so its three
// front faces stay fully visible.
//
// Cube top hole (z = 2, x and y in [0.67,1.33]): t in [2,4] passes the slab with x + t/2 in
// [1.67,3.33] and y + r t in [2.08,4.16], leaving through the top face: hidden, strictly inside
// the projection of the slab top.
//
// Wall y = 2, outline (0,2,2) (2,2,2) (2,2,0) (0,2,0): with y = 2 the conditions are
// 6 - 2z <= 3/r (z >= 3 - 3r = 0.87868) and 6 - 2z <= 8 - 2x (x <= z + 1).
//   edge 0 (z = 2, x 0..2): hidden all along.
//   edge 1 (x = 2, z 2 -> 0): hidden while z >= 1, so up to its middle: 1.5; the point (2,2,1)
//     sees the slab edge x = 4, z = 3 exactly.
//   edge 2 (z = 0): visible.
//   edge 3 (x = 0, z 0 -> 2): hidden from z = 3 - 3r on, the slab edge y = 5, z = 3:
//     3 + (3 - 3r)/2 = 3.43934.
// So one hidden stretch from 3.43934 through position 0 to 1.5.
//
// Wall x = 2, outline (2,2,2) (2,0,2) (2,0,0) (2,2,0): with x = 2 the x range allows t <= 4, so
// the wall is hidden where z >= 1, the slab edge x = 4, z = 3 again. Edge 1 (z 2 -> 0) leaves at
// its middle, 1.5; edge 3 (z 0 -> 2) enters at its middle, 3.5. Edge 0 (z = 2) projects onto the
// slab top's edge x = 4, z = 4 (x - z is the same), the crease between the slab top and the slab
// side x = 4: it lies behind the slab's solid corner and counts as hidden, so the stretch runs
// from 3.5 through position 0 to 1.5.
//
// The tube walls y = 0.67 and x = 0.67 lie inside the cube; every viewing line from them leaves
// the cube through the top (behind the slab there) or through the wall x = 2 or y = 2: fully
// hidden.
//
// The cube top lies wholly inside the slab's outline (its edge x = 2 on the crease of slab top and
// slab side x = 4, as above) and is fully hidden.
constexpr double kR = 0.70710678118654752;

struct Expectation {
  int index;
  std::vector<std::pair<double, double>> spans;  // hidden stretches; start > end runs through 0
  bool fully_hidden;
};

class DemoScene : public ::testing::Test {
 protected:
  void SetUp() override {
    probe_.view = StartView();
    probe_.distance = DistanceMode::kEyeAt1000;
    buffer_.Attach(&probe_);
    int expected_index = 0;
    for (const DemoPoly &p : MakeDemoScene()) {
      const int32_t r = p.hole ? buffer_.AddHole(p.pts) : buffer_.AddContour(p.pts);
      ASSERT_EQ(r, expected_index++);
    }
    // Each add outside a batch recomputed.
    ASSERT_EQ(probe_.starts, 18);
    // The demo's first "toggle material side".
    buffer_.SetClockWise(false);
    KVSDChanged(buffer_.h());
  }

  Probe probe_;
  Buffer buffer_;
};

TEST_F(DemoScene, StartViewFrame) {
  const TXyzBase v = StartView();
  const double want[3][3] = {{0.853553390593, -0.5, -0.146446609407},
                             {0.146446609407, 0.5, -0.853553390593},
                             {0.5, 0.707106781187, 0.5}};
  const TXyz got[3] = {v.XAxis, v.YAxis, v.ZAxis};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(got[k].x, want[k][0], 1e-11) << "axis " << k;
    EXPECT_NEAR(got[k].y, want[k][1], 1e-11) << "axis " << k;
    EXPECT_NEAR(got[k].z, want[k][2], 1e-11) << "axis " << k;
  }
  EXPECT_EQ(v.Origin.x, 0);
  EXPECT_EQ(v.Origin.y, 0);
  EXPECT_EQ(v.Origin.z, 0);
  // The projection the library used is the test's own, point for point.
  const std::vector<TXY> p2 = vislin_test::Array2d(buffer_.h(), 5);
  const std::vector<TXyz> p3 = vislin_test::Array3d(buffer_.h(), 5);
  ASSERT_EQ(p2.size(), p3.size());
  for (size_t k = 0; k < p2.size(); ++k) {
    const TXY want2 = vislin_test::Project(v, p3[k]);
    EXPECT_EQ(p2[k].x, want2.x);
    EXPECT_EQ(p2[k].y, want2.y);
  }
}

TEST_F(DemoScene, MasksInTheStartView) {
  const std::vector<Expectation> expected = {
      // Facing away.
      {0, {}, true},
      {1, {}, true},
      {4, {}, true},
      {7, {}, true},
      {9, {}, true},
      {10, {}, true},
      {12, {}, true},
      {14, {}, true},
      {17, {}, true},
      // Front faces of the slab: fully visible.
      {13, {}, false},
      {15, {}, false},
      {16, {}, false},
      // Behind the slab or inside the cube: fully hidden.
      {2, {}, true},
      {3, {}, true},
      {8, {}, true},
      {11, {}, true},
      // Partly hidden walls.
      {5, {{3.0 + (3.0 - 3.0 * kR) / 2.0, 1.5}}, false},
      {6, {{3.5, 1.5}}, false},
  };
  for (const Expectation &e : expected) {
    const std::vector<double> mask = MaskOf(buffer_.h(), e.index);
    if (e.fully_hidden) {
      EXPECT_TRUE(MaskNear(mask, {-1.0})) << "polygon " << e.index;
      continue;
    }
    const int n = KVSDGetArray3d(buffer_.h(), e.index, nullptr);
    const auto spans = HiddenSpans(mask, n);
    ASSERT_EQ(spans.size(), e.spans.size()) << "polygon " << e.index << " mask " << MaskText(mask);
    for (size_t k = 0; k < spans.size(); ++k) {
      EXPECT_NEAR(spans[k].first, e.spans[k].first, 1e-3) << "polygon " << e.index << " " << MaskText(mask);
      EXPECT_NEAR(spans[k].second, e.spans[k].second, 1e-3) << "polygon " << e.index << " " << MaskText(mask);
    }
  }
}

TEST_F(DemoScene, DrawingCoversEveryOutline) {
  const std::vector<OutlineCover> cover = DrawAndMeasure(buffer_.h(), probe_);
  ASSERT_EQ(cover.size(), 18u);
  for (size_t i = 0; i < cover.size(); ++i) {
    EXPECT_NEAR(cover[i].hidden + cover[i].visible, cover[i].perimeter, 1e-9 * cover[i].perimeter)
        << "polygon " << i;
  }
  EXPECT_EQ(cover[13].hidden, 0);
  EXPECT_EQ(cover[0].visible, 0);
}

// Toggling the material side twice gives the same masks again.
TEST_F(DemoScene, ToggleTwiceRestores) {
  std::vector<std::vector<double>> before;
  for (int32_t i = 0; i < 18; ++i) before.push_back(MaskOf(buffer_.h(), i));
  buffer_.SetClockWise(true);
  KVSDChanged(buffer_.h());
  // The other side: the slab's underside now faces the viewer, its top does not.
  EXPECT_TRUE(MaskNear(MaskOf(buffer_.h(), 13), {-1.0}));
  EXPECT_NE(MaskOf(buffer_.h(), 12), std::vector<double>{-1.0});
  buffer_.SetClockWise(false);
  KVSDChanged(buffer_.h());
  for (int32_t i = 0; i < 18; ++i) EXPECT_EQ(MaskOf(buffer_.h(), i), before[static_cast<size_t>(i)]) << i;
}

}  // namespace
