// Geometry that nearly coincides: edges a hair beside each other, vertices a hair off an outline,
// faces seen almost edge-on, edges lying on a face. Results are checked against the scene's own
// geometry, sampled point by point (parallel views), or against lengths worked out by hand.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

using vislin_test::Buffer;
using vislin_test::Cross;
using vislin_test::Dot;
using vislin_test::MaskOf;
using vislin_test::MaskText;
using vislin_test::P3;
using vislin_test::Probe;
using vislin_test::Sub;

TXyz Unit(const TXyz &a) {
  const double l = std::sqrt(Dot(a, a));
  return P3(a.x / l, a.y / l, a.z / l);
}

using Polys = std::vector<std::vector<TXyz>>;

// A buffer holding the polygons as contours, counter-clockwise faces towards the viewer, seen in the
// built-in parallel view along dir with up shown upwards.
struct Scene {
  Probe probe;
  Buffer buffer{&probe};
  Scene(const Polys &polys, const TXyz &dir, const TXyz &up, double eye = 0,
        const TXyz &target = P3(0, 0, 0)) {
    buffer.SetClockWise(false);
    TKVSDView view{dir, up, target, eye};
    EXPECT_EQ(KVSDSetView(buffer.h(), &view), 0);
    KVSDSetChanging(buffer.h(), -1);
    for (const auto &p : polys) buffer.AddContour(p);
    KVSDSetChanging(buffer.h(), 0);
  }
  int32_t h() const { return buffer.h(); }
};

// Whether visibility flips between positions p and q of a mask (as handed out: entry 0 the state at
// 0, then the positions where it flips).
bool VisibleAt(const std::vector<double> &mask, double pos) {
  bool visible = mask[0] > 0;
  for (size_t k = 1; k < mask.size() && mask[k] <= pos; ++k) visible = !visible;
  return visible;
}

// The projected length of polygon i that its mask hides.
double HiddenLength(int32_t h, int32_t i) {
  const std::vector<TXY> p = vislin_test::Array2d(h, i);
  const std::vector<double> mask = MaskOf(h, i);
  std::vector<double> cuts;
  for (size_t k = 0; k + 1 < p.size(); ++k) cuts.push_back(static_cast<double>(k));
  for (size_t k = 1; k < mask.size(); ++k) cuts.push_back(mask[k]);
  cuts.push_back(static_cast<double>(p.size() - 1));
  std::sort(cuts.begin(), cuts.end());
  double hidden = 0;
  for (size_t c = 0; c + 1 < cuts.size(); ++c) {
    const double a = cuts[c], b = cuts[c + 1];
    if (!(b > a) || VisibleAt(mask, (a + b) / 2)) continue;
    const size_t k = static_cast<size_t>(std::floor(a));
    const double len = std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
    hidden += (b - a) * len;
  }
  return hidden;
}

// The scene's own answer for a point of polygon i, in a parallel view along dir: hidden when the
// polygon faces away, or when another face that faces the viewer covers the point's projection
// farther than margin from its outline and lies nearer than the point by more than depthTol there.
// Returns 0 visible, 1 hidden, -1 too near an outline or a depth tie to tell.
int SampleHidden(const Polys &polys, size_t i, const TXyz &p, const TXyz &x, const TXyz &y, const TXyz &z,
                 double margin, double depthTol) {
  auto normal = [&](const std::vector<TXyz> &poly) {
    TXyz n = P3(0, 0, 0);
    for (size_t k = 0; k < poly.size(); ++k) {
      const TXyz &a = poly[k], &b = poly[(k + 1) % poly.size()];
      n = P3(n.x + (a.y - b.y) * (a.z + b.z), n.y + (a.z - b.z) * (a.x + b.x),
             n.z + (a.x - b.x) * (a.y + b.y));
    }
    return n;
  };
  if (Dot(normal(polys[i]), z) <= 0) return 1;
  const double px = Dot(p, x), py = Dot(p, y), pz = Dot(p, z);
  int result = 0;
  for (size_t j = 0; j < polys.size(); ++j) {
    if (j == i) continue;
    const std::vector<TXyz> &f = polys[j];
    const TXyz n = normal(f);
    if (Dot(n, z) <= 0) continue;
    bool inside = false;
    double nearest = 1e300;
    for (size_t k = 0; k < f.size(); ++k) {
      const TXyz &a3 = f[k], &b3 = f[(k + 1) % f.size()];
      const double ax = Dot(a3, x), ay = Dot(a3, y), bx = Dot(b3, x), by = Dot(b3, y);
      if ((ay > py) != (by > py) && px < ax + (bx - ax) * (py - ay) / (by - ay)) inside = !inside;
      const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::min(1.0, std::max(0.0, ((px - ax) * dx + (py - ay) * dy) / l2)) : 0;
      nearest = std::min(nearest, std::hypot(px - ax - t * dx, py - ay - t * dy));
    }
    if (nearest <= margin) {
      result = -1;
      continue;
    }
    if (!inside) continue;
    // The face's depth along the line of sight through the point.
    const double faceZ = pz + Dot(Sub(f[0], p), n) / Dot(z, n);
    if (std::fabs(faceZ - pz) <= depthTol) return -1;
    if (faceZ > pz) return 1;
  }
  return result;
}

// Compares every polygon's mask with the scene sampled along its edges; returns the projected
// length where they disagree (samples near an outline or at a depth tie left out).
double Disagreement(const Scene &scene, const Polys &polys, const TXyz &dir, const TXyz &up, double margin,
                    double depthTol, std::string &where) {
  const TXyz z = Unit(P3(-dir.x, -dir.y, -dir.z));
  const TXyz x = Unit(Cross(up, z));
  const TXyz y = Cross(z, x);
  double wrong = 0;
  for (size_t i = 0; i < polys.size(); ++i) {
    const std::vector<double> mask = MaskOf(scene.h(), static_cast<int32_t>(i));
    const std::vector<TXyz> &poly = polys[i];
    for (size_t k = 0; k < poly.size(); ++k) {
      const TXyz &a = poly[k], &b = poly[(k + 1) % poly.size()];
      const TXyz d = Sub(b, a);
      const double len = std::hypot(Dot(d, x), Dot(d, y));
      constexpr int kSamples = 400;
      for (int s = 0; s < kSamples; ++s) {
        const double f = (s + 0.5) / kSamples;
        const int truth = SampleHidden(polys, i, P3(a.x + d.x * f, a.y + d.y * f, a.z + d.z * f), x, y, z,
                                       margin, depthTol);
        if (truth < 0) continue;
        if ((truth == 1) == VisibleAt(mask, static_cast<double>(k) + f)) {
          wrong += len / kSamples;
          where =
              "polygon " + std::to_string(i) + " at " + std::to_string(k + f) + ": mask " + MaskText(mask);
        }
      }
    }
  }
  return wrong;
}

// A unit square at z = 0 under a nearer square whose left edge runs e beside the square's left edge,
// both in scene units s and moved by o: the nearer square hides all of the square but its left edge
// and the two hairs of e beside it, however small e.
struct NearEdgeCase {
  double e, s, o;
};

void PrintTo(const NearEdgeCase &c, std::ostream *os) {
  *os << "e " << c.e << ", units " << c.s << ", moved by " << c.o;
}

class NearEdge : public ::testing::TestWithParam<NearEdgeCase> {};

TEST_P(NearEdge, NearerFaceHidesAllItCovers) {
  const NearEdgeCase c = GetParam();
  auto at = [&](double px, double py, double pz) {
    return P3(c.o + px * c.s, c.o + py * c.s, c.o + pz * c.s);
  };
  const Polys polys = {{at(0, 0, 0), at(1, 0, 0), at(1, 1, 0), at(0, 1, 0)},
                       {at(c.e, -1, 1), at(2, -1, 1), at(2, 2, 1), at(c.e, 2, 1)}};
  // The hair as it is stored (an offset rounds it).
  const double e = (polys[1][0].x - polys[0][0].x) / c.s;
  ASSERT_GT(e, 0);
  for (bool reversed : {false, true}) {
    Polys order = polys;
    if (reversed) std::swap(order[0], order[1]);
    Scene scene(order, P3(0, 0, -1), P3(0, 1, 0), 0, at(0.5, 0.5, 0));
    const int32_t square = reversed ? 1 : 0;
    EXPECT_NEAR(HiddenLength(scene.h(), square) / c.s, 3 - 2 * e, 1e-9)
        << "mask " << MaskText(MaskOf(scene.h(), square));
    EXPECT_EQ(HiddenLength(scene.h(), 1 - square), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Interface, NearEdge,
                         ::testing::Values(NearEdgeCase{1e-9, 1, 0}, NearEdgeCase{1e-7, 1, 0},
                                           NearEdgeCase{1e-6, 1, 0}, NearEdgeCase{1e-5, 1, 0},
                                           NearEdgeCase{2e-5, 1, 0}, NearEdgeCase{1e-4, 1, 0},
                                           NearEdgeCase{1e-6, 1e-6, 0}, NearEdgeCase{1e-9, 1e-6, 0},
                                           NearEdgeCase{1e-6, 1e6, 0}, NearEdgeCase{1e-9, 1e6, 0},
                                           NearEdgeCase{1e-6, 1, 1e7}, NearEdgeCase{1e-7, 1, 1e7}));

// Two triangles of a mesh far apart in depth; a vertex of the one behind lies within 5e-8 of the
// scene of the front one's outline, and the front one covers most of it.
TEST(NearCoincidence, VertexBesideAnOutlineDoesNotFlipTheStretch) {
  const Polys polys = {
      {P3(16.7283, -18.5786, 0), P3(16.3627, -18.1726, -5.19779), P3(20.2254, -14.6946, 0)},
      {P3(9.19717, -9.28931, -8.36413), P3(10.1127, -7.34731, -10.1127), P3(8.80248, -8.80248, -8.80248)}};
  const TXyz dir = P3(-1, 1, -1), up = P3(0, 0, 1);
  for (bool reversed : {false, true}) {
    Polys order = polys;
    if (reversed) std::reverse(order.begin(), order.end());
    Scene scene(order, dir, up);
    std::string where;
    EXPECT_LT(Disagreement(scene, order, dir, up, 1e-9, 1e-9, where), 1e-9) << where;
    EXPECT_GT(HiddenLength(scene.h(), reversed ? 0 : 1), 1.0);
  }
}

// Boxes side by side, stacked and with coplanar tops, seen within 1e-3 to 1e-9 degrees of looking
// straight at their faces: every edge is hidden where the scene hides it, in both orders of adding.
TEST(NearCoincidence, BoxesSeenAlmostEdgeOn) {
  auto box = [](double x0, double y0, double z0, double x1, double y1, double z1) {
    auto v = [&](int i, int j, int k) { return P3(i ? x1 : x0, j ? y1 : y0, k ? z1 : z0); };
    return Polys{
        {v(0, 0, 0), v(0, 1, 0), v(1, 1, 0), v(1, 0, 0)}, {v(0, 0, 1), v(1, 0, 1), v(1, 1, 1), v(0, 1, 1)},
        {v(0, 0, 0), v(1, 0, 0), v(1, 0, 1), v(0, 0, 1)}, {v(0, 1, 0), v(0, 1, 1), v(1, 1, 1), v(1, 1, 0)},
        {v(0, 0, 0), v(0, 0, 1), v(0, 1, 1), v(0, 1, 0)}, {v(1, 0, 0), v(1, 1, 0), v(1, 1, 1), v(1, 0, 1)}};
  };
  Polys polys;
  for (const Polys &b : {box(0, 0, 0, 1, 1, 1), box(1, 0, 0, 2, 1, 2), box(0.25, 0.25, 1, 0.75, 0.75, 1.5),
                         box(2.5, 0, 0, 3.5, 1, 2), box(-1, -1, -0.5, 4, 2, 0)})
    polys.insert(polys.end(), b.begin(), b.end());
  vislin_test::RandomSource random(7);
  for (double degrees : {1e-3, 1e-5, 1e-7, 1e-9}) {
    for (const TXyz &base : {P3(0, -1, 0), P3(0, 0, -1), P3(-1, 0, 0), P3(-1, -1, 0)}) {
      // The base direction turned by the angle about a random axis.
      const TXyz axis = Unit(P3(random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1)));
      const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
      const TXyz b = Unit(base), k = Cross(axis, b);
      const TXyz dir = P3(b.x * c + k.x * s + axis.x * Dot(axis, b) * (1 - c),
                          b.y * c + k.y * s + axis.y * Dot(axis, b) * (1 - c),
                          b.z * c + k.z * s + axis.z * Dot(axis, b) * (1 - c));
      const TXyz up = std::fabs(dir.z) > 0.9 ? P3(0, 1, 0) : P3(0, 0, 1);
      for (bool reversed : {false, true}) {
        Polys order = polys;
        if (reversed) std::reverse(order.begin(), order.end());
        Scene scene(order, dir, up);
        std::string where;
        const double wrong = Disagreement(scene, order, dir, up, 1e-12, 1e-12, where);
        EXPECT_LT(wrong, 1e-6) << degrees << " degrees off " << base.x << "," << base.y << "," << base.z
                               << (reversed ? ", reversed: " : ": ") << where;
      }
    }
  }
}

// A triangle behind a square, its right-hand vertex moved across the square's left edge (x = 0) by
// tiny steps: the hidden length follows the move, with no jump bigger than the move allows (the
// two edges from that vertex gain about 2.6 times the move).
TEST(NearCoincidence, HiddenLengthChangesContinuouslyAcrossAnEdge) {
  const std::vector<TXyz> square = {P3(0, 0, 1), P3(1, 0, 1), P3(1, 1, 1), P3(0, 1, 1)};
  auto triangle = [](double dx) {
    return std::vector<TXyz>{P3(dx, 0.3, 0), P3(dx - 0.4, 0.8, 0), P3(dx - 0.5, 0.2, 0)};
  };
  const TXyz dir = P3(0, 0, -1), up = P3(0, 1, 0);
  auto hidden = [&](double dx) {
    Scene scene({square, triangle(dx)}, dir, up);
    return HiddenLength(scene.h(), 1);
  };
  EXPECT_EQ(hidden(0), 0);
  for (double move : {1e-12, 1e-10, 1e-8, 1e-6, 1e-4}) {
    EXPECT_EQ(hidden(-move), 0) << "move " << move;
    const double in = hidden(move);
    EXPECT_GT(in, 2 * move) << "move " << move;
    EXPECT_LT(in, 3 * move) << "move " << move;
  }
}

// Edges lying on a nearer face (on its outline or inside it) are not hidden by it, in the polygon's
// mask and as a line along the same edge alike.
TEST(NearCoincidence, EdgesOnAFaceAreNotHiddenByItMasksAndLinesAlike) {
  const Polys scenes[] = {
      // A wall under a flap that shares its top edge.
      {{P3(0, 1, 0), P3(0, 1, 1), P3(1, 1, 1), P3(1, 1, 0)},
       {P3(0, 1, 1), P3(1, 1, 1), P3(1, 2, 1), P3(0, 2, 1)}},
      // A wall under a slab whose plane holds the wall's top edge.
      {{P3(0, 1, 1), P3(4, 1, 1), P3(4, 5, 1), P3(0, 5, 1)},
       {P3(3, 1.5, 0), P3(3, 2, 0), P3(3, 2, 1), P3(3, 1.5, 1)}},
  };
  const TXyz dir = P3(-0.5, -0.707106781187, -0.5), up = P3(0, 0, 1);
  for (const Polys &polys : scenes) {
    Scene scene(polys, dir, up);
    // Every edge again as a line.
    for (const auto &poly : polys)
      for (size_t k = 0; k < poly.size(); ++k) {
        const TXyz line[2] = {poly[k], poly[(k + 1) % poly.size()]};
        ASSERT_GE(KVSDAddLine(scene.h(), 2, line), 0);
      }
    KVSDChanged(scene.h());
    std::string where;
    EXPECT_LT(Disagreement(scene, polys, dir, up, 1e-9, 1e-9, where), 1e-9) << where;
    int32_t line = 0;
    for (size_t i = 0; i < polys.size(); ++i) {
      const std::vector<double> mask = MaskOf(scene.h(), static_cast<int32_t>(i));
      for (size_t k = 0; k < polys[i].size(); ++k, ++line) {
        std::vector<double> lineMask(static_cast<size_t>(KVSDGetLineMask(scene.h(), line, nullptr)));
        KVSDGetLineMask(scene.h(), line, lineMask.data());
        for (double f : {0.1, 0.3, 0.5, 0.7, 0.9})
          EXPECT_EQ(VisibleAt(mask, static_cast<double>(k) + f), VisibleAt(lineMask, f))
              << "polygon " << i << " edge " << k << " at " << f << ": mask " << MaskText(mask) << ", line "
              << MaskText(lineMask);
      }
    }
  }
}

// An edge that passes through a face close to where it goes behind it, in a perspective view: it is
// hidden only up to the point where it passes through.
TEST(NearCoincidence, PerspectivePierceNearTheOutline) {
  const Polys polys = {{P3(0.73611102925047767, 0.22088178045769008, -0.039371336798525496),
                        P3(0.64522424713372406, 0.12937585233888763, 0.24833690237760486),
                        P3(0.84412484748080685, 0.13728289702568822, 0.31368427318358894),
                        P3(0.93501162959756046, 0.22878882514449067, 0.025976034007458591)},
                       {P3(1.131636372066205, 0.52072560133411172, 0.23037098047328364),
                        P3(1.0381978239521221, 0.16073035699321375, 0.14850423593336309),
                        P3(0.75606680404168636, 0.25847765894623603, 0.040686940626584449),
                        P3(0.84950535215576928, 0.61847290328713389, 0.122553685166505)}};
  const TXyz eye = P3(2.15222040732078, 2.10260802247574, -0.346898682997171);
  const TXyz target = P3(0.041640995276435389, -0.0079713895686046587, -0.045387338419407786);
  const TXyz dir = Sub(target, eye);
  Scene scene(polys, dir, P3(0, 0, 1), std::sqrt(Dot(dir, dir)), target);
  const std::vector<double> mask = MaskOf(scene.h(), 1);
  ASSERT_EQ(mask.size(), 3u) << MaskText(mask);
  EXPECT_NEAR(mask[1], 1.46289, 1e-4) << MaskText(mask);
  EXPECT_NEAR(mask[2], 1.46768, 1e-4) << MaskText(mask);
}

}  // namespace
