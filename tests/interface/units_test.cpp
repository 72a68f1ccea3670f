// Results do not depend on the units of a scene or on where it lies: the same scene scaled, moved
// and turned (with the view turned alike) gives the same masks, and a polygon is accepted or
// rejected by its shape alone.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

using vislin_test::Add;
using vislin_test::Buffer;
using vislin_test::kPi;
using vislin_test::MaskNear;
using vislin_test::MaskOf;
using vislin_test::MaskText;
using vislin_test::P3;
using vislin_test::Probe;
using vislin_test::Scale;
using vislin_test::SceneMaker;

using vislin_test::Cross;

// A far square (z = 0, x and y in [0, 3]) under a near square (z = 1, x and y in [1, 4]), both
// counter-clockwise seen from +z, looked at along -z. The far square's edge 1 (x = 3, y 0 -> 3)
// enters the near square's projection at y = 1 and its edge 2 (y = 3, x 3 -> 0) leaves it at
// x = 1, whatever the units.
struct TwoSquaresCase {
  const char *name;
  double scale, offset;
};

void PrintTo(const TwoSquaresCase &row, std::ostream *os) {
  *os << row.name;
}

class TwoSquares : public ::testing::TestWithParam<TwoSquaresCase> {};

TEST_P(TwoSquares, FarSquareHiddenBetweenTheSameTwoPositions) {
  const TwoSquaresCase &c = GetParam();
  auto at = [&](double x, double y, double z) {
    return P3(x * c.scale + c.offset, y * c.scale + c.offset, z * c.scale + c.offset);
  };
  Probe probe;
  Buffer b(&probe);
  b.SetClockWise(false);
  KVSDSetChanging(b.h(), -1);
  EXPECT_EQ(b.AddContour({at(0, 0, 0), at(3, 0, 0), at(3, 3, 0), at(0, 3, 0)}), 0);
  EXPECT_EQ(b.AddContour({at(1, 1, 1), at(4, 1, 1), at(4, 4, 1), at(1, 4, 1)}), 1);
  KVSDSetChanging(b.h(), 0);
  ASSERT_EQ(b.FaceCount(), 2);
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 0), {1.0, 4.0 / 3.0, 8.0 / 3.0}, 1e-9));
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 1), {1.0}));
}

INSTANTIATE_TEST_SUITE_P(
    Units, TwoSquares,
    ::testing::Values(TwoSquaresCase{"unit", 1, 0}, TwoSquaresCase{"times_1e5", 1e5, 0},
                      TwoSquaresCase{"times_1e7", 1e7, 0}, TwoSquaresCase{"times_2e_3", 2e-3, 0},
                      TwoSquaresCase{"times_1e_3", 1e-3, 0}, TwoSquaresCase{"times_1e_4", 1e-4, 0},
                      TwoSquaresCase{"times_1e_6", 1e-6, 0}, TwoSquaresCase{"plus_1e8", 1, 1e8},
                      TwoSquaresCase{"plus_1e9", 1, 1e9}, TwoSquaresCase{"plus_1e10", 1, 1e10},
                      TwoSquaresCase{"times_1e_3_plus_1e3", 1e-3, 1e3}),
    [](const ::testing::TestParamInfo<TwoSquaresCase> &p) { return std::string(p.param.name); });

// p turned by the frame r (its axes are the images of x, y and z).
TXyz Turn(const TXyzBase &r, const TXyz &p) {
  return Add(Add(Scale(r.XAxis, p.x), Scale(r.YAxis, p.y)), Scale(r.ZAxis, p.z));
}

struct Transform {
  const char *name;
  double scale;
  double offset;  // added to every coordinate
  bool turn;
};

// Masks of the scene handed over as scale * R * p + offset, seen in the view turned by R: the
// polygons', then those of a line across the scene and of the lines where faces pass through each
// other.
std::vector<std::vector<double>> MasksOf(const std::vector<SceneMaker::Polygon> &scene, const TXyzBase &view,
                                         const Transform &t, const TXyzBase &turn, bool clockwise) {
  const TXyzBase r = t.turn ? turn : vislin_test::IdentityBase();
  Probe probe;
  probe.view = TXyzBase{P3(0, 0, 0), Turn(r, view.XAxis), Turn(r, view.YAxis), Turn(r, view.ZAxis)};
  Buffer b(&probe);
  b.SetClockWise(clockwise);
  KVSDSetOption(b.h(), KV_OPTION_INTERSECTIONS, 1);
  auto place = [&](const TXyz &p) {
    const TXyz q = Scale(Turn(r, p), t.scale);
    return P3(q.x + t.offset, q.y + t.offset, q.z + t.offset);
  };
  KVSDSetChanging(b.h(), -1);
  const std::vector<TXyz> line = {place(P3(0, 0.1, 0.5)), place(P3(0.5, 0.6, 0.4)), place(P3(1, 0.9, 0.6))};
  EXPECT_EQ(KVSDAddLine(b.h(), 3, line.data()), 0);
  for (const auto &poly : scene) {
    std::vector<TXyz> pts;
    for (const TXyz &p : poly.pts) pts.push_back(place(p));
    const int32_t before = b.FaceCount();
    const int32_t index = poly.hole ? b.AddHole(pts) : b.AddContour(pts);
    EXPECT_EQ(index, before) << t.name << ": every polygon is accepted";
  }
  KVSDSetChanging(b.h(), 0);
  std::vector<std::vector<double>> masks;
  for (int32_t i = 0; i < b.FaceCount(); ++i) masks.push_back(MaskOf(b.h(), i));
  for (int32_t i = 0; i < KVSDGetLineCount(b.h()); ++i)
    masks.push_back(vislin_test::CopyOut(KVSDGetLineMask, b.h(), i));
  return masks;
}

// The masks are the same up to a position tolerance that follows the rounding of the moved
// coordinates: exact scaling and turning leave only the last bits, a far offset rounds every
// coordinate to a coarser grid.
TEST(Units, RandomScenesKeepTheirMasksWhenScaledMovedAndTurned) {
  const Transform kTransforms[] = {
      {"times 1e-6", 1e-6, 0, false},        {"times 1e-3", 1e-3, 0, false},
      {"times 0.1", 0.1, 0, false},          {"times 1e3", 1e3, 0, false},
      {"times 1e7", 1e7, 0, false},          {"turned", 1, 0, true},
      {"turned, times 1e-4", 1e-4, 0, true}, {"plus 1e4", 1, 1e4, false},
      {"plus 1e8", 1, 1e8, false},           {"turned, times 1e4, plus 1e10", 1e4, 1e10, true},
      {"plus 1e10", 1, 1e10, false},
  };
  int partly_hidden = 0, compared = 0;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    for (int faces : {10, 40, 160}) {
      SceneMaker g(seed * 1000 + static_cast<unsigned>(faces));
      const TXyzBase view = g.Frame();
      const TXyzBase turn = g.Frame();
      const bool clockwise = g.Chance(0.5);
      const auto scene = g.Scene(faces);
      const auto reference = MasksOf(scene, view, Transform{"reference", 1, 0, false}, turn, clockwise);
      for (const auto &m : reference) partly_hidden += m.size() > 1 ? 1 : 0;
      for (const Transform &t : kTransforms) {
        const auto masks = MasksOf(scene, view, t, turn, clockwise);
        ASSERT_EQ(masks.size(), reference.size()) << t.name;
        const double rounding = std::max(1.0, std::fabs(t.offset) / t.scale) * 0x1p-52;
        const double tol = 1e-9 + 1e3 * rounding;
        for (size_t i = 0; i < masks.size(); ++i) {
          ++compared;
          EXPECT_TRUE(MaskNear(masks[i], reference[i], tol))
              << t.name << ", seed " << seed << ", " << faces << " faces, polygon " << i << ", reference "
              << MaskText(reference[i]);
        }
      }
    }
  }
  // The scenes do hide things.
  EXPECT_GT(partly_hidden, 200);
  RecordProperty("compared", compared);
}

// The built-in parallel view of the same frame gives the masks the callbacks give, without
// calling them.
TEST(BuiltInView, SameMasksAsTheCallbacksOfTheSameView) {
  int compared = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SceneMaker g(seed * 77 + 5);
    const TXyzBase view = g.Frame();
    const bool clockwise = g.Chance(0.5);
    const auto scene = g.Scene(60);
    std::vector<std::vector<double>> masks[2];
    for (int builtIn = 0; builtIn < 2; ++builtIn) {
      Probe probe;
      probe.view = view;
      Buffer b(&probe);
      b.SetClockWise(clockwise);
      KVSDSetOption(b.h(), KV_OPTION_INTERSECTIONS, 1);
      if (builtIn) {
        const TKVSDView v{Scale(view.ZAxis, -1), view.YAxis, P3(0, 0, 0), 0};
        ASSERT_EQ(KVSDSetView(b.h(), &v), 0);
      }
      KVSDSetChanging(b.h(), -1);
      for (const auto &poly : scene) poly.hole ? b.AddHole(poly.pts) : b.AddContour(poly.pts);
      KVSDSetChanging(b.h(), 0);
      for (int32_t i = 0; i < b.FaceCount(); ++i) masks[builtIn].push_back(MaskOf(b.h(), i));
      for (int32_t i = 0; i < KVSDGetLineCount(b.h()); ++i)
        masks[builtIn].push_back(vislin_test::CopyOut(KVSDGetLineMask, b.h(), i));
      if (builtIn) {
        EXPECT_EQ(probe.projections, 0);
        EXPECT_EQ(probe.distances, 0);
      }
    }
    ASSERT_EQ(masks[0].size(), masks[1].size()) << "seed " << seed;
    for (size_t i = 0; i < masks[0].size(); ++i, ++compared)
      EXPECT_TRUE(MaskNear(masks[1][i], masks[0][i], 1e-7)) << "seed " << seed << ", mask " << i;
  }
  RecordProperty("compared", compared);
}

// A view is checked before it is taken; NULL goes back to the callbacks.
TEST(BuiltInView, UnusableViewsAreRefused) {
  Buffer b;
  TKVSDView got{};
  EXPECT_EQ(KVSDGetView(b.h(), &got), 0);
  const double nan = std::nan("");
  const TKVSDView bad[] = {
      {P3(0, 0, 0), P3(0, 1, 0), P3(0, 0, 0), 0},    // no direction
      {P3(0, 0, -1), P3(0, 0, 2), P3(0, 0, 0), 0},   // up along the direction
      {P3(0, 0, -1), P3(0, 1, 0), P3(0, 0, 0), -1},  // eye behind the target
      {P3(0, nan, -1), P3(0, 1, 0), P3(0, 0, 0), 0}, {P3(0, 0, -1), P3(0, 1, 0), P3(0, 0, INFINITY), 0},
  };
  for (const TKVSDView &v : bad) {
    EXPECT_EQ(KVSDSetView(b.h(), &v), -1);
    EXPECT_NE(std::string(KVLastError()), "");
    EXPECT_EQ(KVSDGetView(b.h(), nullptr), 0);
  }
  const TKVSDView good{P3(1e-200, 0, -1e-200), P3(0, 1e300, 0), P3(5, 6, 7), 12};
  ASSERT_EQ(KVSDSetView(b.h(), &good), 0);
  ASSERT_EQ(KVSDGetView(b.h(), &got), 1);
  EXPECT_EQ(got.EyeDistance, 12);
  EXPECT_EQ(got.Target.z, 7);
  EXPECT_EQ(KVSDSetView(b.h(), nullptr), 0);
  EXPECT_EQ(KVSDGetView(b.h(), nullptr), 0);
  EXPECT_EQ(KVSDSetView(987654, &good), -1);
  EXPECT_EQ(KVSDGetView(987654, nullptr), -1);
}

// The reason of a rejection can be read after the add; acceptance goes by shape, not by size.
TEST(Units, RejectReasonTellsWhy) {
  struct Row {
    std::vector<TXyz> pts;
    bool hole;
    int32_t reason;
  };
  const double nan = std::nan("");
  const Row rows[] = {
      {{P3(0, 0, 0), P3(1, 0, 0)}, false, KV_REJECT_TOO_FEW_POINTS},
      {{P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0)}, true, KV_REJECT_NO_CONTOUR},
      {{P3(0, 0, 0), P3(1, 0, 0), P3(0, nan, 0)}, false, KV_REJECT_NOT_FINITE},
      {{P3(0, 0, 0), P3(1, 1, 1), P3(2, 2, 2)}, false, KV_REJECT_NO_AREA},
      {{P3(0, 0, 0), P3(1e-9, 0, 0), P3(0, 1e-9, 0)}, false, KV_REJECT_NONE},
      {{P3(5e-10, 0, 0), P3(1e-9, 0, 0), P3(2e-9, 0, 0)}, false, KV_REJECT_NO_AREA},
      {{P3(0, 0, 0), P3(1e6, 0, 0), P3(0, 1e6, 0)}, true, KV_REJECT_NONE},
      // Far beyond where the area's plain cross products overflow: still a triangle.
      {{P3(0, 0, 0), P3(2e291, 0, 0), P3(0, 2e291, 1)}, false, KV_REJECT_NONE},
  };
  Buffer b;
  EXPECT_EQ(KVSDGetRejectReason(b.h()), KV_REJECT_NONE);
  for (const Row &row : rows) {
    const int32_t before = b.FaceCount();
    row.hole ? b.AddHole(row.pts) : b.AddContour(row.pts);
    EXPECT_STREQ(KVLastError(), "");
    EXPECT_EQ(KVSDGetRejectReason(b.h()), row.reason) << KVSDRejectText(row.reason);
    EXPECT_EQ(b.FaceCount(), before + (row.reason == KV_REJECT_NONE ? 1 : 0));
  }
  EXPECT_STREQ(KVSDRejectText(KV_REJECT_NO_AREA), "no area");
  EXPECT_STREQ(KVSDRejectText(KV_REJECT_NO_CONTOUR), "a hole without a contour");
  EXPECT_STREQ(KVSDRejectText(99), "unknown");
  EXPECT_EQ(KVSDGetRejectReason(123456), -1);
  EXPECT_NE(std::string(KVLastError()), "");
}

}  // namespace
