// Two-sided faces: with the option on, a face seen from behind hides what lies behind it and is
// drawn where nothing covers it, exactly as the same face turned to face the viewer would be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "vislin.h"

namespace vislin_test {
namespace {

// Twice the signed area of a polygon's projection (positive counter-clockwise, y up).
double ProjectedArea2(const TXyzBase &view, const std::vector<TXyz> &pts) {
  double s = 0;
  for (size_t k = 0; k < pts.size(); ++k) {
    const TXY a = Project(view, pts[k]), b = Project(view, pts[(k + 1) % pts.size()]);
    s += a.x * b.y - a.y * b.x;
  }
  return s;
}

// The polygon with its points in the other order, its first point kept first.
std::vector<TXyz> Reversed(const std::vector<TXyz> &pts) {
  std::vector<TXyz> r{pts.front()};
  r.insert(r.end(), pts.rbegin(), pts.rend() - 1);
  return r;
}

TEST(TwoSidedTest, AFaceSeenFromBehindHidesAsTheSameFaceTurnedRound) {
  int hiddenByTurned = 0;  // polygons partly hidden, in scenes where some face was turned round
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SceneMaker maker(seed);
    const TXyzBase view = maker.Frame();
    const std::vector<SceneMaker::Polygon> scene = maker.Scene(12);
    Probe twoSided, turned;
    twoSided.view = turned.view = view;
    Buffer a(&twoSided), b(&turned);
    ASSERT_EQ(KVSDSetOption(a.h(), KV_OPTION_TWO_SIDED, 1), 0);
    EXPECT_EQ(KVSDGetOption(a.h(), KV_OPTION_TWO_SIDED), 1);
    // Faces as they come (some seen from behind) with two sides; the same faces each turned to face
    // the viewer (clockwise, the default), holes with their contour, with one side.
    KVSDSetChanging(a.h(), -1);
    KVSDSetChanging(b.h(), -1);
    bool turn = false;
    std::vector<bool> turnedRound;
    for (const SceneMaker::Polygon &p : scene) {
      if (!p.hole) turn = ProjectedArea2(view, p.pts) > 0;
      turnedRound.push_back(turn);
      if (p.hole) {
        a.AddHole(p.pts);
        b.AddHole(turn ? Reversed(p.pts) : p.pts);
      } else {
        a.AddContour(p.pts);
        b.AddContour(turn ? Reversed(p.pts) : p.pts);
      }
    }
    KVSDSetChanging(a.h(), 0);
    KVSDSetChanging(b.h(), 0);
    ASSERT_EQ(a.FaceCount(), b.FaceCount());
    const std::vector<OutlineCover> got = DrawAndMeasure(a.h(), twoSided);
    const std::vector<OutlineCover> want = DrawAndMeasure(b.h(), turned);
    ASSERT_EQ(got.size(), want.size());
    const bool anyTurned = std::find(turnedRound.begin(), turnedRound.end(), true) != turnedRound.end();
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].visible, want[i].visible, 1e-9 * (1 + want[i].perimeter)) << "polygon " << i;
      EXPECT_NEAR(got[i].hidden, want[i].hidden, 1e-9 * (1 + want[i].perimeter)) << "polygon " << i;
      hiddenByTurned += anyTurned && want[i].hidden > 0 ? 1 : 0;
    }
  }
  EXPECT_GT(hiddenByTurned, 40);
}

TEST(TwoSidedTest, OneSidedFacesSeenFromBehindHideNothingAndAreHidden) {
  // A square seen from behind in front of one that faces the viewer.
  const std::vector<TXyz> behind = {P3(0, 0, 1), P3(2, 0, 1), P3(2, 2, 1), P3(0, 2, 1)};  // counter-clockwise
  const std::vector<TXyz> facing = {P3(1, 1, 0), P3(1, 3, 0), P3(3, 3, 0), P3(3, 1, 0)};  // clockwise
  for (int sides : {1, 2}) {
    SCOPED_TRACE(std::to_string(sides) + " sides");
    Probe probe;
    Buffer b(&probe);
    ASSERT_EQ(KVSDSetOption(b.h(), KV_OPTION_TWO_SIDED, sides == 2 ? 1 : 0), 0);
    KVSDSetChanging(b.h(), -1);
    b.AddContour(behind);
    b.AddContour(facing);
    KVSDSetChanging(b.h(), 0);
    const std::vector<OutlineCover> cover = DrawAndMeasure(b.h(), probe);
    ASSERT_EQ(cover.size(), 2u);
    if (sides == 1) {
      EXPECT_DOUBLE_EQ(cover[0].hidden, 8);  // hidden entirely
      EXPECT_DOUBLE_EQ(cover[1].visible, 8);
    } else {
      EXPECT_DOUBLE_EQ(cover[0].visible, 8);
      EXPECT_DOUBLE_EQ(cover[1].hidden, 2);  // the corner under the near square
      EXPECT_DOUBLE_EQ(cover[1].visible, 6);
    }
  }
}

}  // namespace
}  // namespace vislin_test
