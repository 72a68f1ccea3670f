// Every page line drawn once: pieces that lie on one another cut to what no other piece draws, in
// the drawing and in every format written from it.
#include "Overlaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "PolylineJoin.h"
#include "draw/doubled_ink.h"
#include "draw/tool_run.h"
#include "vislin/drawing.h"

namespace {

using vislin::TPolylines;
using vislin::TStrokeKind;

constexpr auto kSilhouette = TStrokeKind::kSilhouette;
constexpr auto kCrease = TStrokeKind::kCrease;
constexpr auto kEdge = TStrokeKind::kEdge;

// Pieces closer than this are one line in the cases below.
constexpr double kTolerance = 0.01;

struct TOverlapCase {
  const char *name;
  TPolylines visible, hidden;            // the drawing's pieces
  TPolylines visibleDrawn, hiddenDrawn;  // what is drawn of them
};

void PrintTo(const TOverlapCase &c, std::ostream *os) {
  *os << c.name;
}

std::string Text(const TPolylines &lines) {
  std::string s;
  for (const vislin::TPolyline &l : lines) {
    s += "{kind " + std::to_string(static_cast<int>(l.kind)) + ":";
    for (const TXY &p : l.points) {
      char point[64];
      std::snprintf(point, sizeof point, " (%g, %g)", p.x, p.y);
      s += point;
    }
    s += "} ";
  }
  return s;
}

class Overlaps : public ::testing::TestWithParam<TOverlapCase> {};

TEST_P(Overlaps, AreDrawnOnce) {
  const TOverlapCase &c = GetParam();
  const vislin::TDrawing drawn = vislin::WithoutOverlaps({c.visible, c.hidden}, kTolerance, 1e-9);
  EXPECT_EQ(Text(drawn.visible), Text(c.visibleDrawn));
  EXPECT_EQ(Text(drawn.hidden), Text(c.hiddenDrawn));
  EXPECT_EQ(doubled_ink::DoubledLength(drawn, kTolerance), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, Overlaps,
    ::testing::Values(
        // Pieces of one kind on one line become their union: A over [0, 2] and B over [1, 3] give A
        // and B cut to [2, 3], which join into one stroke (see below).
        TOverlapCase{"partial_overlap",
                     {{{{0, 0}, {2, 0}}}, {{{1, 0}, {3, 0}}}},
                     {},
                     {{{{0, 0}, {2, 0}}}, {{{2, 0}, {3, 0}}}},
                     {}},
        TOverlapCase{"the_same_the_other_way_round",
                     {{{{0, 0}, {2, 0}}}, {{{3, 0}, {1, 0}}}},
                     {},
                     {{{{0, 0}, {2, 0}}}, {{{3, 0}, {2, 0}}}},
                     {}},
        TOverlapCase{"a_piece_on_a_longer_one",
                     {{{{0, 0}, {3, 0}}}, {{{2, 0}, {1, 0}}}},
                     {},
                     {{{{0, 0}, {3, 0}}}},
                     {}},
        TOverlapCase{"a_longer_piece_on_an_earlier_shorter_one",
                     {{{{1, 0}, {2, 0}}}, {{{0, 0}, {3, 0}}}},
                     {},
                     {{{{1, 0}, {2, 0}}}, {{{0, 0}, {1, 0}}}, {{{2, 0}, {3, 0}}}},
                     {}},
        TOverlapCase{
            "the_same_segment_twice", {{{{0, 0}, {1, 1}}}, {{{1, 1}, {0, 0}}}}, {}, {{{{0, 0}, {1, 1}}}}, {}},
        // Within the tolerance beside a piece is on it; the cut ends where the piece ends, and a
        // step joins it to the piece's end point (moving it there would turn it by more than a
        // hair), so that the two join.
        TOverlapCase{"beside_within_the_tolerance",
                     {{{{0, 0}, {2, 0}}}, {{{1, 0.005}, {3, 0.005}}}},
                     {},
                     {{{{0, 0}, {2, 0}}}, {{{2, 0}, {2, 0.005}, {3, 0.005}}}},
                     {}},
        // Nearly on it, the cut end moves onto the end point.
        TOverlapCase{"beside_by_a_hair",
                     {{{{0, 0}, {2, 0}}}, {{{1, 0.001}, {3, 0.001}}}},
                     {},
                     {{{{0, 0}, {2, 0}}}, {{{2, 0}, {3, 0.001}}}},
                     {}},
        TOverlapCase{"beside_beyond_the_tolerance",
                     {{{{0, 0}, {2, 0}}}, {{{1, 0.02}, {3, 0.02}}}},
                     {},
                     {{{{0, 0}, {2, 0}}}, {{{1, 0.02}, {3, 0.02}}}},
                     {}},
        // Lines that cross, meet at a corner at a small angle or end on another are two lines.
        TOverlapCase{"crossing",
                     {{{{0, 0}, {2, 0}}}, {{{1, -1}, {1, 1}}}},
                     {},
                     {{{{0, 0}, {2, 0}}}, {{{1, -1}, {1, 1}}}},
                     {}},
        TOverlapCase{"meeting_at_a_small_angle",
                     {{{{0, 0}, {2, 0}}}, {{{0, 0}, {2, 0.05}}}},
                     {},
                     {{{{0, 0}, {2, 0}}}, {{{0, 0}, {2, 0.05}}}},
                     {}},
        TOverlapCase{"ending_on_another",
                     {{{{0, 0}, {2, 0}}}, {{{1, 0}, {1, 1}}}},
                     {},
                     {{{{0, 0}, {2, 0}}}, {{{1, 0}, {1, 1}}}},
                     {}},
        // A long edge along a bent path of two short ones (as edges of a terrain seen at a grazing
        // angle): the second short one covers most of it; what is left runs from the corner at an
        // angle to the first short one, not on it, and steps onto the bend.
        TOverlapCase{
            "along_a_bent_path",
            {{{{0, 0}, {0.1, 0.008}}}, {{{0.1, 0.008}, {10, 0}}}, {{{0, 0}, {10, 0}}}},
            {},
            {{{{0, 0}, {0.1, 0.008}}}, {{{0.1, 0.008}, {10, 0}}}, {{{0, 0}, {0.0999935, 0}, {0.1, 0.008}}}},
            {}},
        // A polyline that runs back over itself draws the stretch once.
        TOverlapCase{"running_back", {{{{0, 0}, {2, 0}, {1, 0}}}}, {}, {{{{0, 0}, {2, 0}}}}, {}},
        // A polyline keeps its runs of segments that nothing covers.
        TOverlapCase{"a_polyline_cut_inside",
                     {{{{1, 0.25}, {1, 0.75}}}, {{{0, 0}, {1, 0}, {1, 1}, {2, 1}}}},
                     {},
                     {{{{1, 0.25}, {1, 0.75}}}, {{{0, 0}, {1, 0}, {1, 0.25}}}, {{{1, 0.75}, {1, 1}, {2, 1}}}},
                     {}},
        // A hidden piece under a visible one is left out where it lies under it, whatever the order.
        TOverlapCase{"hidden_under_visible",
                     {{{{1, 0}, {2, 0}}}},
                     {{{{0, 0}, {3, 0}}}},
                     {{{{1, 0}, {2, 0}}}},
                     {{{{0, 0}, {1, 0}}}, {{{2, 0}, {3, 0}}}}},
        TOverlapCase{
            "hidden_all_under_visible", {{{{0, 0}, {3, 0}}}}, {{{{3, 0}, {1, 0}}}}, {{{{0, 0}, {3, 0}}}}, {}},
        // Of two kinds, the silhouette keeps the stretch they share, whichever comes first.
        TOverlapCase{"silhouette_over_crease",
                     {{{{0, 0}, {2, 0}}, kCrease}, {{{1, 0}, {3, 0}}, kSilhouette}},
                     {},
                     {{{{0, 0}, {1, 0}}, kCrease}, {{{1, 0}, {3, 0}}, kSilhouette}},
                     {}},
        TOverlapCase{"nothing_to_draw", {}, {}, {}, {}},
        // Points that are not finite cover nothing and stay.
        TOverlapCase{"not_finite",
                     {{{{0, 0}, {2, 0}}}, {{{1, 0}, {NAN, 0}, {3, 0}}}},
                     {},
                     {{{{0, 0}, {2, 0}}}, {{{1, 0}, {NAN, 0}, {3, 0}}}},
                     {}}),
    [](const ::testing::TestParamInfo<TOverlapCase> &param) { return std::string(param.param.name); });

TEST(Overlaps, OverlappingPiecesJoinIntoOneStrokeOverTheirUnion) {
  const vislin::TDrawing drawn =
      vislin::WithoutOverlaps({{{{{0, 0}, {2, 0}}}, {{{1, 0}, {3, 0}}}}, {}}, kTolerance, 1e-9);
  const TPolylines joined = vislin::JoinPolylines(drawn.visible, 1e-9);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].points.front().x, 0);
  EXPECT_EQ(joined[0].points.back().x, 3);
  EXPECT_EQ(vislin::PolylineLength(joined), 3);
}

TEST(Overlaps, ThreeDimensionalPointsFollowTheCut) {
  // A hidden piece along x from (0, 0, 0) to (4, 0, 8) in the model, half under a visible one.
  TPolylines visible, hidden;
  const TXY v[2] = {{2, 0}, {5, 0}}, h[2] = {{0, 0}, {4, 0}};
  const TXyz v3[2] = {{2, 1, 1}, {5, 1, 1}}, h3[2] = {{0, 0, 0}, {4, 0, 8}};
  visible.Add(v, 2, kEdge, v3);
  hidden.Add(h, 2, kEdge, h3);
  const vislin::TDrawing drawn = vislin::WithoutOverlaps({visible, hidden}, kTolerance, 1e-9);
  ASSERT_EQ(drawn.hidden.size(), 1u);
  const vislin::TPolyline kept = drawn.hidden[0];
  ASSERT_EQ(kept.points3d.size(), 2u);
  EXPECT_EQ(kept.points[1].x, 2);
  EXPECT_EQ(kept.points3d[0].z, 0);
  EXPECT_DOUBLE_EQ(kept.points3d[1].x, 2);
  EXPECT_DOUBLE_EQ(kept.points3d[1].z, 4);
  EXPECT_EQ(drawn.visible[0].points3d[1].x, 5);
}

TEST(Overlaps, ToleranceIsATenThousandthOfTheDrawingsLargerSide) {
  vislin::TDrawing d;
  d.visible.Add({{0, 0}, {300, 50}});
  d.hidden.Add({{-100, 0}, {0, 400}});
  vislin::TView view;
  EXPECT_DOUBLE_EQ(vislin::OverlapTolerance(d, view), 0.04);
  // A camera's field of view bounds it.
  view.window = 50;
  EXPECT_DOUBLE_EQ(vislin::OverlapTolerance(d, view), 0.01);
  EXPECT_EQ(vislin::OverlapTolerance({}, vislin::TView()), 0);
}

// An L-shaped bar along x from 0 to 4 as an STL file with 6 decimals, as OpenSCAD exports a part:
// a slab of 2 x 1 (y, z) with a block of 1 x 1 on its back half. Seen from the front, the right
// and above (the default view, along (-1, 1, -1)), points that differ by (1, -1, 1) coincide on the
// page, so that the back bottom edge (x, 2, 0) lies on the page under the visible inner corner
// (x + 1, 1, 1) for x from 0 to 3.
std::string LBarStl() {
  const double profile[6][2] = {{0, 0}, {2, 0}, {2, 2},
                                {1, 2}, {1, 1}, {0, 1}};  // (y, z), anticlockwise from +x
  std::string stl = "solid lbar\n";
  const auto facet = [&](const TXyz &a, const TXyz &b, const TXyz &c) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "facet normal 0 0 0\nouter loop\nvertex %.6f %.6f %.6f\nvertex %.6f %.6f %.6f\n"
                  "vertex %.6f %.6f %.6f\nendloop\nendfacet\n",
                  a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
    stl += text;
  };
  const auto at = [&](int i, double x) { return TXyz{x, profile[i % 6][0], profile[i % 6][1]}; };
  // The ends: fans from the inner corner (point 4), which sees every other point.
  for (int i = 5; i < 9; ++i) {
    facet(at(4, 4), at(i, 4), at(i + 1, 4));
    facet(at(4, 0), at(i + 1, 0), at(i, 0));
  }
  for (int i = 0; i < 6; ++i) {
    facet(at(i, 0), at(i + 1, 0), at(i + 1, 4));
    facet(at(i, 0), at(i + 1, 4), at(i, 4));
  }
  return stl + "endsolid lbar\n";
}

// Length of the pieces of a layer that lie along the page segment p-q.
double LengthAlong(const TPolylines &lines, const TXY &p, const TXY &q) {
  const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
  const auto on = [&](const TXY &a) {
    const double t = ((a.x - p.x) * dx + (a.y - p.y) * dy) / (len * len);
    return std::fabs((a.x - p.x) * dy - (a.y - p.y) * dx) / len < 1e-6 * len && t > -1e-9 && t < 1 + 1e-9;
  };
  double total = 0;
  for (const vislin::TPolyline &l : lines)
    for (size_t i = 1; i < l.points.size(); ++i)
      if (on(l.points[i - 1]) && on(l.points[i]))
        total += std::hypot(l.points[i].x - l.points[i - 1].x, l.points[i].y - l.points[i - 1].y);
  return total;
}

TEST(Overlaps, EdgesThatTheViewLinesUpAreDrawnOnce) {
  vdtest::TempDir dir;
  const std::string part = dir.Write("lbar.stl", LBarStl());
  vislin::TDrawOptions o;
  o.hidden = true;
  const vislin::TScene scene = vislin::ReadScene(part);
  const vislin::TView view = vislin::MakeView(o.view, scene);
  const vislin::TDrawResult r = vislin::Draw(scene, o);
  EXPECT_EQ(doubled_ink::DoubledLength(r.drawing, 1e-6), 0);
  // The inner corner is drawn visible all along; of the back bottom edge, only the quarter beyond it
  // is drawn, hidden.
  const auto page = [&](double x, double y, double z) { return view.Project(view.ToEngine({x, y, z})); };
  const TXY corner0 = page(0, 1, 1), corner4 = page(4, 1, 1), beyond = page(5, 1, 1);
  const double edge = std::hypot(corner4.x - corner0.x, corner4.y - corner0.y);
  EXPECT_NEAR(LengthAlong(r.drawing.visible, corner0, corner4), edge, 1e-9 * edge);
  EXPECT_NEAR(LengthAlong(r.drawing.hidden, corner0, beyond), edge / 4, 1e-6 * edge);
}

TEST(Overlaps, NoFormatDrawsALineTwice) {
  // The part's page in every format that a pen plotter or a CAD program draws line by line.
  vdtest::TempDir dir;
  const std::string part = dir.Write("lbar.stl", LBarStl());
  const std::string svg = dir.File("lbar.svg"), dxf = dir.File("lbar.dxf"), hpgl = dir.File("lbar.hpgl");
  for (const std::string &out : {svg, dxf, hpgl})
    ASSERT_EQ(vdtest::RunTool({part, "--hidden", "--page", "A4", "-o", out}, dir).status, 0) << out;
  // Within a tenth of what SVG and DXF resolve (4 decimals of a millimetre) and within the plotter
  // unit of HPGL (0.025 mm), to which its points are rounded.
  const auto svgSegments = doubled_ink::SvgSegments(vdtest::ReadFile(svg));
  const auto dxfSegments = doubled_ink::DxfSegments(vdtest::ReadFile(dxf));
  const auto hpglSegments = doubled_ink::HpglSegments(vdtest::ReadFile(hpgl));
  EXPECT_GT(svgSegments.size(), 10u);
  EXPECT_EQ(dxfSegments.size(), svgSegments.size());
  EXPECT_EQ(doubled_ink::DoubledLength(svgSegments, 0.001), 0);
  EXPECT_EQ(doubled_ink::DoubledLength(dxfSegments, 0.001), 0);
  EXPECT_EQ(doubled_ink::DoubledLength(hpglSegments, 1), 0);
}

}  // namespace
