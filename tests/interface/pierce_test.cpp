// Faces that pass through each other: where an edge passes through a front face, visibility
// changes at the pierce point, in parallel and in perspective views. Hand-worked scenes through
// vislin.h: a square F at z = 0 over [0,4]x[0,4] and a tilted quad P in the plane z = y - 2, both
// counter-clockwise seen from +z (ClockWise false), the viewer out on +z.
#include <cmath>
#include <vector>

#include "api_support.h"

namespace {

using vislin_test::Buffer;
using vislin_test::MaskNear;
using vislin_test::MaskOf;
using vislin_test::P3;
using vislin_test::Probe;

const std::vector<TXyz> kFace = {P3(0, 0, 0), P3(4, 0, 0), P3(4, 4, 0), P3(0, 4, 0)};

// A perspective view from the eye (0, 0, kEye) onto the plane z = 0, with the callbacks a caller
// of such a view writes: projection, distance along the line of sight, and the 3D point at a
// projected fraction of an edge.
constexpr double kEye = 10;

void PerspectiveProject(int32_t, const TXyz *p, TXY *q) {
  const double w = kEye / (kEye - p->z);
  *q = TXY{p->x * w, p->y * w};
}

double PerspectiveDistance(int32_t, const TXyz *pkt, const TXyz *plane, const TXyz *normal) {
  const TXyz eye = P3(0, 0, kEye);
  const TXyz ray = vislin_test::Sub(*pkt, eye);
  const double dn = vislin_test::Dot(ray, *normal);
  if (std::fabs(dn) < 1e-12) return 0;
  const double t =
      vislin_test::Dot(vislin_test::Sub(*plane, eye), *normal) / dn;  // eye + t * ray on the plane
  return (t - 1) * vislin_test::Length(ray);  // positive when pkt lies before the plane
}

void PerspectiveInterpolate(int32_t, const TXyz *a, const TXyz *b, double t, TXyz *r) {
  const double wa = kEye - a->z, wb = kEye - b->z;
  const double s = t * wa / (wb + t * (wa - wb));
  *r = vislin_test::Add(*a, vislin_test::Scale(vislin_test::Sub(*b, *a), s));
}

void UsePerspective(Buffer &b) {
  TKVSDData d = b.Data();
  d.Projection = PerspectiveProject;
  d.Distance = PerspectiveDistance;
  d.Interpolate = PerspectiveInterpolate;
  _KVSDSetData(b.h(), &d);
}

struct PierceCase {
  const char *name;
  std::vector<TXyz> p;
  bool perspective;
  std::vector<double> mask;   // of P
  std::vector<double> fMask;  // of F
};

void PrintTo(const PierceCase &row, std::ostream *os) {
  *os << row.name;
}

class Pierce : public ::testing::TestWithParam<PierceCase> {};

// Each case runs with the caller's callbacks and with the library's built-in view of the same
// projection (looking down the z axis, y up; the eye kEye out on z for the perspective cases).
TEST_P(Pierce, VisibilityChangesWhereTheEdgePassesThroughTheFace) {
  const PierceCase &c = GetParam();
  for (bool builtIn : {false, true}) {
    Probe probe;
    Buffer b(&probe);
    b.SetClockWise(false);
    if (c.perspective) UsePerspective(b);
    if (builtIn) {
      const TKVSDView view{P3(0, 0, -1), P3(0, 1, 0), P3(0, 0, 0), c.perspective ? kEye : 0};
      ASSERT_EQ(KVSDSetView(b.h(), &view), 0);
    }
    KVSDSetChanging(b.h(), -1);
    b.AddContour(kFace);
    b.AddContour(c.p);
    KVSDSetChanging(b.h(), 0);
    ASSERT_EQ(b.FaceCount(), 2);
    EXPECT_TRUE(MaskNear(MaskOf(b.h(), 0), c.fMask, 1e-9)) << (builtIn ? "built-in view" : "callbacks");
    EXPECT_TRUE(MaskNear(MaskOf(b.h(), 1), c.mask, 1e-9)) << (builtIn ? "built-in view" : "callbacks");
    if (builtIn) {
      EXPECT_EQ(probe.projections, 0);
      EXPECT_EQ(probe.distances, 0);
    }
  }
}

// P inside F's projection: edge 0 (z = -1) lies behind F, edge 2 (z = 1) in front; edges 1 and 3 pass
// through F at y = 2, half way along in a parallel view. In the perspective view the pierce point
// (1, 2, 0) lies at 0.55 of edge 3's projection: t = s wB / (wA + s (wB - wA)) with s = 0.5 and the
// depths wA = 9, wB = 11 of its ends; that of edge 1, (3, 2, 0), at 0.45 (wA = 11, wB = 9).
// P reaching beyond F (x up to 5): P's outline enters F's projection on edge 2 and leaves it on edge
// 0, at x = 4; inside, edge 3 passes through F. Parallel: x = 4 is at 0.75 of edge 0 and at 0.25 of
// edge 2. Perspective: edge 0 (z = -1) projects scaled by 10/11, so x = 4 falls at x = 4.4, 0.85 of
// the edge; edge 2 (z = 1) scaled by 10/9 meets it at x = 3.6, 0.35 of the edge; the pierce point
// of edge 3 at 0.55 as before. There P also hides F's edge 1 (x = 4, y 0 -> 4) from where P passes
// through it (y = 2) up to P's edge 2: y = 3 in the parallel view, 3 * 10/9 in perspective.
const std::vector<TXyz> kInside = {P3(1, 1, -1), P3(3, 1, -1), P3(3, 3, 1), P3(1, 3, 1)};
const std::vector<TXyz> kAcross = {P3(1, 1, -1), P3(5, 1, -1), P3(5, 3, 1), P3(1, 3, 1)};

INSTANTIATE_TEST_SUITE_P(
    Interface, Pierce,
    ::testing::Values(
        PierceCase{"inside_parallel", kInside, false, {-1.0, 1.5, 3.5}, {1.0}},
        PierceCase{"inside_perspective", kInside, true, {-1.0, 1.45, 3.55}, {1.0}},
        PierceCase{"across_parallel", kAcross, false, {-1.0, 0.75, 3.5}, {1.0, 1.5, 1.75}},
        PierceCase{"across_perspective", kAcross, true, {-1.0, 0.85, 3.55}, {1.0, 1.5, 1.0 + 10.0 / 12.0}}),
    [](const ::testing::TestParamInfo<PierceCase> &p) { return std::string(p.param.name); });

// The same, with the handedness turned round: P and F given clockwise and ClockWise true.
TEST(Pierce, SameWithClockwiseFaces) {
  Probe probe;
  Buffer b(&probe);
  KVSDSetChanging(b.h(), -1);
  b.AddContour({P3(0, 0, 0), P3(0, 4, 0), P3(4, 4, 0), P3(4, 0, 0)});
  b.AddContour({P3(1, 1, -1), P3(1, 3, 1), P3(3, 3, 1), P3(3, 1, -1)});
  KVSDSetChanging(b.h(), 0);
  // Edge 0 from (1,1,-1) up to (1,3,1) passes through F half way; edge 3 from (3,1,-1) back to (1,1,-1)
  // lies behind; edge 2 from (3,3,1) down to (3,1,-1) passes through half way.
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 1), {-1.0, 0.5, 2.5}, 1e-9));
}

// A plate with a square hole and the hole's walls: the far wall, seen through the hole, has its top
// edge on the rim of the hole. The plate does not cover the wall beside that edge (the wall stands
// in the hole), so the edge stays visible; only the part of the wall behind the plate beyond the
// hole's side is hidden.
TEST(HoleRim, WallEdgeAlongTheRimStaysVisible) {
  Probe probe;
  const double s = std::sqrt(0.5);
  probe.view = TXyzBase{P3(0, 0, 0), P3(s, -s, 0), P3(0.5, 0.5, -s), P3(0.5, 0.5, s)};
  Buffer b(&probe);
  b.SetClockWise(false);
  KVSDSetChanging(b.h(), -1);
  b.AddContour({P3(-2, -2, 0), P3(2, -2, 0), P3(2, 2, 0), P3(-2, 2, 0)});      // plate, seen from above
  b.AddHole({P3(-1, -1, 0), P3(-1, 1, 0), P3(1, 1, 0), P3(1, -1, 0)});         // its hole
  b.AddContour({P3(1, -1, 0), P3(1, -1, -1), P3(-1, -1, -1), P3(-1, -1, 0)});  // far wall y = -1
  KVSDSetChanging(b.h(), 0);
  ASSERT_EQ(b.FaceCount(), 3);
  // The wall's edge 3 runs from (-1,-1,0) to (1,-1,0) along the rim: visible. Its edge 0 goes down
  // from (1,-1,0) and lies behind the plate beyond the hole's side x = 1.
  const std::vector<double> wall = MaskOf(b.h(), 2);
  EXPECT_LT(wall[0], 0) << "hidden at its corner (1,-1,0), going down";
  const auto spans = vislin_test::HiddenSpans(wall, 5);
  ASSERT_EQ(spans.size(), 1u) << vislin_test::MaskText(wall);
  // From the corner through edge 0 into edge 1, and nothing of edge 3 (positions 3 to 4).
  EXPECT_EQ(spans[0].first, 0) << vislin_test::MaskText(wall);
  EXPECT_GT(spans[0].second, 1) << vislin_test::MaskText(wall);
  EXPECT_LT(spans[0].second, 2) << vislin_test::MaskText(wall);
}

// Two triangles of a CAD mesh far apart in depth whose projections only touch: the long thin one's
// first vertex lies a hair inside the small one's projection, and its outline passes through the
// small one's plane far away from it. Nothing of it is hidden: no piece outside the small face's
// projection is judged against its plane. Its tip, far in front, covers a hair of the small one's
// edge 1, and exactly that much of it is hidden.
TEST(Pierce, OnlyPiecesInsideTheFaceAreJudged) {
  const TXyz dir = P3(0.45, 0.31, -0.22), up = P3(0, 0, 1);
  const TXyz z = vislin_test::Scale(dir, -1 / vislin_test::Length(dir));
  TXyz x = P3(up.y * z.z - up.z * z.y, up.z * z.x - up.x * z.z, up.x * z.y - up.y * z.x);
  x = vislin_test::Scale(x, 1 / vislin_test::Length(x));
  const TXyz y = P3(z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x);
  Probe probe;
  probe.view = TXyzBase{P3(0, 0, 0), x, y, z};
  Buffer b(&probe);
  b.SetClockWise(false);
  KVSDSetChanging(b.h(), -1);
  const std::vector<TXyz> thin = {P3(-0.185069, -0.167416, 0.0217069), P3(0.170631, -0.178201, 0.351076),
                                  P3(0.151709, -0.161804, 0.369997)};
  const std::vector<TXyz> small = {P3(0.375, 0.233463, -0.264726), P3(0.5, 0.233463, -0.264726),
                                   P3(0.375, 0.226067, -0.25733)};
  b.AddContour(thin);
  b.AddContour(small);
  KVSDSetChanging(b.h(), 0);
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 0), {1.0})) << vislin_test::MaskText(MaskOf(b.h(), 0));
  // Where the thin one's two edges from its tip cross the small one's edge 1, as fractions of it.
  auto project = [&](const TXyz &p) { return TXY{vislin_test::Dot(p, x), vislin_test::Dot(p, y)}; };
  auto fractionAlong = [&](const TXyz &p0, const TXyz &p1) {
    const TXY a0 = project(small[1]), a1 = project(small[2]), b0 = project(p0), b1 = project(p1);
    const TXY d1{a1.x - a0.x, a1.y - a0.y}, d2{b1.x - b0.x, b1.y - b0.y}, w{b0.x - a0.x, b0.y - a0.y};
    return (w.x * d2.y - w.y * d2.x) / (d1.x * d2.y - d1.y * d2.x);
  };
  const double f1 = fractionAlong(thin[0], thin[1]), f2 = fractionAlong(thin[2], thin[0]);
  ASSERT_GT(f1, 0);
  ASSERT_LT(f2, 1);
  const std::vector<double> want = {1.0, 1 + std::min(f1, f2), 1 + std::max(f1, f2)};
  EXPECT_TRUE(MaskNear(MaskOf(b.h(), 1), want, 1e-9)) << vislin_test::MaskText(MaskOf(b.h(), 1));
}

}  // namespace
