// A sliver's corner, or a notch of a face's outline, reaching just over a long edge of a polygon
// behind: the edge passes the occluder's outline twice, a few thousandths of a unit apart. That is
// far more than the geometric tolerance, but on an edge this long it is less than the tolerance of
// positions along the polygon (edge index plus fraction), and the two passages must still come in
// their true order. Each scene is also run mirrored (y negated) with counter-clockwise faces
// towards the viewer: the results must not depend on the winding. Parallel projection onto the
// x, y plane with the viewer out at +z unless a case gives its own view.
#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "api_support.h"

namespace {

using vislin_test::Buffer;
using vislin_test::DrawAndMeasure;
using vislin_test::IdentityBase;
using vislin_test::MaskOf;
using vislin_test::MaskText;
using vislin_test::OutlineCover;
using vislin_test::P3;
using vislin_test::Probe;

// Triangle A at z = 0, clockwise with y up; its edge 2 runs along y = 0 from (1000,0) to (0,0).
const std::vector<TXyz> kLongEdge = {P3(0, 0, 0), P3(500, 500, 0), P3(1000, 0, 0)};

// A sliver at z = 1 coming up from y = -399 to its tip at (500,1): its sides pass y = 0 at
// x = 500 -/+ 0.0025, so A's edge 2 runs inside it for 0.005 of its length 1000 (from position
// 2.4999975 to 2.5000025). That stretch is all of A that can be hidden.
const std::vector<TXyz> kSliver = {P3(500, 1, 1), P3(501, -399, 1), P3(499, -399, 1)};

// A face at z = 1 over all of A but for a notch cut up from its lower edge to a tip at (500,1): the
// notch's sides pass y = 0 at x = 500 -/+ 1/501, so all of A is hidden but a stretch of 2/501 of
// edge 2.
const std::vector<TXyz> kNotched = {P3(-100, -500, 1), P3(-100, 600, 1), P3(1100, 600, 1), P3(1100, -500, 1),
                                    P3(501, -500, 1),  P3(500, 1, 1),    P3(499, -500, 1)};

// Two triangles of a CAD mesh (model units), seen along (-1, -1.3, -0.9) with z up; their faces are
// counter-clockwise seen from outside. The sliver's corner pokes over the first triangle's edge 2
// between positions 2.5529483 and 2.5529554, less than 1e-6 of its length.
const TXyzBase kMeshView = {P3(0, 0, 0), P3(-0.7926239891046001, 0.6097107608496923, 0.0),
                            P3(-0.2933136992737043, -0.3813078090558156, 0.876682056718072),
                            P3(0.5345224838248487, 0.6948792289723034, 0.4810702354423639)};
const std::vector<TXyz> kMeshFace = {P3(0.375, -0.2175, -0.355255), P3(0.5, -0.226067, -0.349256),
                                     P3(0.5, -0.2175, -0.355255)};
const std::vector<TXyz> kMeshSliver = {P3(0.5, -0.128412, -0.292874), P3(0.5, 0.177081, -0.362382),
                                       P3(0.5, 0.166979, -0.359675)};

// Two faces of a coarse torus (vertices written with 6 decimals) that share one corner, seen along
// -(0.5, 0.7071, 0.5): the first stands almost edge-on to the viewer (its normal 89 degrees off the
// line of sight) and passes behind the second from the shared corner (position 1) to position
// 2.4102887; the second hides that and is hidden nowhere. Along the line of sight the first's
// plane magnifies its small departure from flatness about 75 times, so the shared corner seems to
// lie 1e-5 behind it; and the second's edge meets the first's plane a hair before the shared
// corner, leaving a piece far shorter than the tolerance of positions.
const TXyzBase kTorusView = {P3(0, 0, 0), P3(0.853553390593, -0.5, -0.146446609407),
                             P3(0.146446609407, 0.5, -0.853553390593), P3(0.5, 0.707106781187, 0.5)};
const std::vector<TXyz> kTorusEdgeOn = {P3(2.478612, 0.326315, 0.866025), P3(2.414815, 0.647048, 0.866025),
                                        P3(2.214765, 0.593444, 0.707107), P3(2.273277, 0.299283, 0.707107)};
const std::vector<TXyz> kTorusFace = {P3(2.647777, 0.70947, 0.965926), P3(2.532521, 1.049005, 0.965926),
                                      P3(2.309699, 0.956709, 0.866025), P3(2.414815, 0.647048, 0.866025)};

// Two pairs from a CAD part's cap, a fan of long thin triangles at z = -0.103293, seen from below
// (z up): an edge of a small upright triangle standing on the cap passes a few millionths beside a
// corner of a cap triangle where a long edge meets a short one. By the long edge's tolerance (a
// fraction of its own length) the passage lies at the corner; by the short edge's it does not.
// Taken by the long edge as ending at the corner and by the short one as a crossing of its own,
// the passage was counted twice (first pair); left by the long edge to the edge before it, which
// found it beyond its end, it was not counted at all (second pair). Either way the upright
// triangle's entries into the cap triangle and exits from it fell out of step, and stretches
// behind the cap were drawn.
const TXyzBase kCapViewA = {P3(0, 0, 0), P3(-0.4227198612070278, 0.9062604034940019, 0),
                            P3(0.5309574751457883, 0.2476620067864931, 0.810399710008152),
                            P3(0.73443316818341, 0.3425720529368615, -0.5858773847988189)};
const std::vector<TXyz> kUprightA = {P3(-0.364581, -0.246589, -0.103293), P3(-0.364581, -0.246589, 0.0217069),
                                     P3(-0.354479, -0.243882, -0.103293)};
const std::vector<TXyz> kCapA = {P3(0.375, -0.3125, -0.103293), P3(-0.336433, -0.233463, -0.103293),
                                 P3(-0.329037, -0.226067, -0.103293)};
const TXyzBase kCapViewB = {P3(0, 0, 0), P3(0.8440417015477422, 0.5362775457245923, 0),
                            P3(0.2534136477328581, -0.3988451281115295, 0.881308167966475),
                            P3(0.4726257813440979, -0.743860845678347, -0.4725419696445761)};
const std::vector<TXyz> kUprightB = {P3(-0.413567, -0.141537, -0.103293), P3(-0.405, -0.135539, 0.0217069),
                                     P3(-0.413567, -0.141537, 0.0217069)};
const std::vector<TXyz> kCapB = {P3(-0.375, -0.3125, -0.103293), P3(-0.345, -0.239462, -0.103293),
                                 P3(0.375, -0.3125, -0.103293)};

struct SliverCase {
  const char *name;
  std::vector<TXyz> behind, front;  // the polygon behind and the occluder
  bool clockwise;                   // the winding of faces towards the viewer, as given
  TXyzBase view;
  double hiddenAtMost;   // of the polygon behind, in projected length
  double visibleAtMost;  // of the polygon behind, in projected length; < 0: no bound
};

void PrintTo(const SliverCase &row, std::ostream *os) {
  *os << row.name;
}

// The case's scene, or its mirror image (y negated in the view) with the other winding in front.
struct SceneRun {
  std::vector<std::vector<TXyz>> polys;
  bool clockwise;
  TXyzBase view;
};
SceneRun Variant(const SliverCase &c, bool mirrored) {
  SceneRun r{{c.behind, c.front}, c.clockwise, c.view};
  if (mirrored) {
    r.clockwise = !r.clockwise;
    // Only the drawing's y turns over; depths and the viewer's side stay as they are.
    r.view.YAxis = P3(-r.view.YAxis.x, -r.view.YAxis.y, -r.view.YAxis.z);
  }
  return r;
}

class SliverCorners : public ::testing::TestWithParam<SliverCase> {};

// Every start point of the occluder's outline (its edges meet A's in every order), both orders of
// adding, the scene and its mirror image.
TEST_P(SliverCorners, HideNoMoreAndNoLessThanTheyCover) {
  const SliverCase &c = GetParam();
  for (bool mirrored : {false, true}) {
    for (size_t first = 0; first < c.front.size(); ++first) {
      for (bool frontFirst : {false, true}) {
        SceneRun r = Variant(c, mirrored);
        std::rotate(r.polys[1].begin(), r.polys[1].begin() + static_cast<std::ptrdiff_t>(first),
                    r.polys[1].end());
        if (frontFirst) std::swap(r.polys[0], r.polys[1]);
        const int32_t behind = frontFirst ? 1 : 0, front = 1 - behind;
        const std::string what = std::string(mirrored ? "mirrored, " : "") + "occluder from point " +
                                 std::to_string(first) + (frontFirst ? ", added first" : "");
        Probe probe;
        probe.view = r.view;
        Buffer b(&probe);
        b.SetClockWise(r.clockwise);
        KVSDSetChanging(b.h(), -1);
        for (size_t k = 0; k < r.polys.size(); ++k)
          ASSERT_EQ(b.AddContour(r.polys[k]), static_cast<int32_t>(k));
        KVSDSetChanging(b.h(), 0);
        const std::vector<OutlineCover> cover = DrawAndMeasure(b.h(), probe);
        ASSERT_EQ(cover.size(), 2u) << what;
        const OutlineCover &a = cover[static_cast<size_t>(behind)];
        EXPECT_LE(a.hidden, c.hiddenAtMost) << what << ": mask " << MaskText(MaskOf(b.h(), behind));
        if (c.visibleAtMost >= 0) {
          EXPECT_LE(a.visible, c.visibleAtMost) << what << ": mask " << MaskText(MaskOf(b.h(), behind));
        }
        EXPECT_EQ(cover[static_cast<size_t>(front)].hidden, 0)
            << what << ": mask " << MaskText(MaskOf(b.h(), front));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Interface, SliverCorners,
                         ::testing::Values(SliverCase{"sliver_over_a_long_edge", kLongEdge, kSliver, true,
                                                      IdentityBase(), 0.005 + 1e-6, -1},
                                           SliverCase{"notch_over_a_long_edge", kLongEdge, kNotched, true,
                                                      IdentityBase(), 1e30, 2.0 / 501 + 1e-6},
                                           SliverCase{"mesh_sliver_seen_aslant", kMeshFace, kMeshSliver,
                                                      false, kMeshView, 1e-6, -1},
                                           // projected lengths: 0.24335 hidden, 0.57090 visible
                                           SliverCase{"edge_on_face_behind_its_neighbour", kTorusEdgeOn,
                                                      kTorusFace, false, kTorusView, 0.2434, 0.5710},
                                           // 0.017923 hidden, 0.184962 visible
                                           SliverCase{"passage_beside_a_corner_counted_twice", kUprightA,
                                                      kCapA, false, kCapViewA, 0.0182, 0.1852},
                                           // 0.079863 hidden, 0.151188 visible
                                           SliverCase{"passage_beside_a_corner_not_counted", kUprightB, kCapB,
                                                      false, kCapViewB, 0.0801, 0.1514}),
                         [](const ::testing::TestParamInfo<SliverCase> &param) {
                           return std::string(param.param.name);
                         });

}  // namespace
