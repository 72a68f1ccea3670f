// Properties of the results on seeded random scenes: planar polygons (convex, star-shaped, slivers,
// nearly collinear ones, holes, polygons sharing an edge or a vertex with others, coplanar
// overlaps, planes seen edge-on) under random parallel views.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

using vislin_test::Add;
using vislin_test::Buffer;
using vislin_test::DistanceMode;
using vislin_test::Dot;
using vislin_test::DrawAndMeasure;
using vislin_test::kPi;
using vislin_test::MaskOf;
using vislin_test::MaskText;
using vislin_test::OutlineCover;
using vislin_test::P3;
using vislin_test::Probe;
using vislin_test::Scale;
using vislin_test::Sub;

using vislin_test::Cross;

class Generator : public vislin_test::RandomSource {
 public:
  explicit Generator(unsigned seed) : RandomSource(seed) {}

  // A right-handed view frame (X x Y = Z); half of the views look straight down z.
  TXyzBase View() {
    if (Chance(0.5)) return vislin_test::IdentityBase();
    const TXyz z = UnitVector();
    const TXyz x = Perpendicular(z);
    return TXyzBase{P3(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)), x, Cross(z, x), z};
  }

  // 2D outlines around the origin, counter-clockwise, with the origin inside.
  std::vector<TXY> Convex(double r) {
    const int n = Int(3, 8);
    std::vector<double> angles;
    for (;;) {  // no gap of half a turn between neighbours, so the origin lies inside
      angles.clear();
      for (int k = 0; k < n; ++k) angles.push_back(Uniform(0, 2 * kPi));
      std::sort(angles.begin(), angles.end());
      double gap = angles.front() + 2 * kPi - angles.back();
      for (int k = 1; k < n; ++k) gap = std::max(gap, angles[k] - angles[k - 1]);
      if (gap < 0.9 * kPi) break;
    }
    const double ry = r * Uniform(0.3, 1.0);
    std::vector<TXY> out;
    for (double a : angles) out.push_back(TXY{r * std::cos(a), ry * std::sin(a)});
    return out;
  }

  std::vector<TXY> Star(double r) {
    const int n = Int(4, 9);
    std::vector<TXY> out;
    const double step = 2 * kPi / n;
    for (int k = 0; k < n; ++k) {
      const double a = (k + Uniform(0.1, 0.9)) * step;
      const double rr = r * Uniform(0.3, 1.0);
      out.push_back(TXY{rr * std::cos(a), rr * std::sin(a)});
    }
    return out;
  }

  std::vector<TXY> Sliver(double r) {
    const double h = r * std::pow(10.0, Uniform(-4, -2));
    if (Chance(0.5)) return {TXY{-r, 0}, TXY{r, -h}, TXY{r * Uniform(-0.5, 0.5), h}};
    return {TXY{-r, -h}, TXY{r, -h}, TXY{r, h}, TXY{-r, h}};
  }

  // Points along a line with tiny offsets (below the engine's relative tolerance or just above
  // it), and one clear bend in half of the cases.
  std::vector<TXY> NearlyCollinear(double r) {
    const int n = Int(3, 6);
    const double wobble = r * (Chance(0.5) ? 1e-13 : 1e-7);
    std::vector<TXY> out;
    for (int k = 0; k < n; ++k) {
      const double x = -r + 2 * r * k / (n - 1);
      out.push_back(TXY{x, Uniform(-wobble, wobble)});
    }
    if (Chance(0.5)) out[static_cast<size_t>(n / 2)].y += r * 1e-3;
    return out;
  }
};

struct Placed {
  bool hole;
  int face;  // index of the contour of its face
  std::vector<TXyz> pts;
};

struct Plane {
  TXyz origin, u, v;
  TXyz At(const TXY &p) const { return Add(origin, Add(Scale(u, p.x), Scale(v, p.y))); }
};

// Builds the polygons of one scene (before any of them is handed to the library).
std::vector<Placed> MakeScene(Generator &g, const TXyzBase &view) {
  std::vector<Placed> polys;
  const int count = g.Int(3, 7);
  while (static_cast<int>(polys.size()) < count) {
    const int kind = g.Int(0, 9);
    const double r = g.Uniform(0.5, 2.0);
    Plane plane{P3(g.Uniform(-1, 1), g.Uniform(-1, 1), g.Uniform(-1, 1)), P3(0, 0, 0), P3(0, 0, 0)};
    plane.u = g.UnitVector();
    plane.v = g.Perpendicular(plane.u);
    if (g.Chance(0.05)) {  // a plane seen edge-on
      plane.u = view.ZAxis;
      plane.v = g.Perpendicular(view.ZAxis);
    }
    const bool reverse = g.Chance(0.5);
    std::vector<TXY> outline;
    bool with_hole = false;
    if (kind <= 2) {
      outline = g.Convex(r);
      with_hole = g.Chance(0.3);
    } else if (kind <= 4) {
      outline = g.Star(r);
      with_hole = g.Chance(0.3);
    } else if (kind == 5) {
      outline = g.Sliver(r);
    } else if (kind == 6) {
      outline = g.NearlyCollinear(r);
    } else if (!polys.empty()) {
      const Placed &other = polys[static_cast<size_t>(g.Int(0, static_cast<int>(polys.size()) - 1))];
      const size_t n = other.pts.size();
      const size_t k = static_cast<size_t>(g.Int(0, static_cast<int>(n) - 1));
      const TXyz a = other.pts[k], b = other.pts[(k + 1) % n];
      std::vector<TXyz> pts;
      if (kind == 7) {  // a triangle or quad on the edge a-b, folded out of the plane or not
        const TXyz off = Scale(g.UnitVector(), r);
        pts = {a, b, Add(b, off)};
        if (g.Chance(0.5)) pts.push_back(Add(a, off));
      } else if (kind == 8) {  // a triangle sharing the vertex a
        pts = {a, Add(a, Scale(g.UnitVector(), r)), Add(a, Scale(g.UnitVector(), r))};
      } else {  // a coplanar polygon overlapping the other one
        const TXyz d1 = Sub(b, a);
        const TXyz c = other.pts[(k + 2) % n];
        pts = {Add(a, Scale(d1, 0.5)), Add(b, Scale(Sub(c, b), 0.5)), Add(c, Scale(d1, 1.5))};
      }
      if (reverse) std::reverse(pts.begin(), pts.end());
      polys.push_back(Placed{false, static_cast<int>(polys.size()), pts});
      continue;
    } else {
      continue;
    }
    if (reverse) std::reverse(outline.begin(), outline.end());
    std::vector<TXyz> pts;
    for (const TXY &p : outline) pts.push_back(plane.At(p));
    const int face = static_cast<int>(polys.size());
    polys.push_back(Placed{false, face, pts});
    if (with_hole) {
      // A smaller copy about the centre lies inside a star-shaped outline; holes wind the other way.
      const double s = g.Uniform(0.2, 0.7);
      std::vector<TXyz> hole;
      for (auto it = outline.rbegin(); it != outline.rend(); ++it)
        hole.push_back(plane.At(TXY{it->x * s, it->y * s}));
      polys.push_back(Placed{true, face, hole});
    }
  }
  return polys;
}

// Twice the signed area of a projected polygon, positive for clockwise order with y up.
double Area2Clockwise(const std::vector<TXY> &p) {
  double s = 0;
  for (size_t k = 0; k + 1 < p.size(); ++k) s += p[k + 1].x * p[k].y - p[k].x * p[k + 1].y;
  return s;
}

TEST(RandomScenes, MasksAreWellFormedAndDrawingsCoverEveryOutline) {
  int partly_hidden = 0, fully_hidden = 0, polygons = 0, rejected = 0;
  for (unsigned seed = 1; seed <= 600; ++seed) {
    Generator g(seed);
    Probe probe;
    probe.view = g.View();
    probe.distance = DistanceMode::kAlongView;
    Buffer b(&probe);
    const bool clockwise = g.Chance(0.5);
    b.SetClockWise(clockwise);
    const std::vector<Placed> scene = MakeScene(g, probe.view);

    // Add in one batch or one by one; keep track of what was accepted and of each face's contour.
    const bool batch = g.Chance(0.5);
    if (batch) KVSDSetChanging(b.h(), -1);
    std::vector<int> face_of;     // buffer index -> buffer index of its face's contour
    std::vector<int> buffer_idx;  // scene index -> buffer index or -1
    for (const Placed &p : scene) {
      const int32_t before = b.FaceCount();
      if (p.hole && buffer_idx[static_cast<size_t>(p.face)] < 0) {  // its contour was rejected
        buffer_idx.push_back(-1);
        continue;
      }
      const int32_t r = p.hole ? b.AddHole(p.pts) : b.AddContour(p.pts);
      const bool accepted = b.FaceCount() == before + 1;
      ASSERT_EQ(r, b.FaceCount() - 1) << "seed " << seed;
      buffer_idx.push_back(accepted ? r : -1);
      if (accepted) face_of.push_back(p.hole ? buffer_idx[static_cast<size_t>(p.face)] : r);
      rejected += accepted ? 0 : 1;
    }
    if (batch) KVSDSetChanging(b.h(), 0);
    const int faces = b.FaceCount();
    ASSERT_EQ(faces, static_cast<int>(face_of.size())) << "seed " << seed;
    if (faces == 0) continue;

    std::vector<std::vector<double>> masks;
    for (int i = 0; i < faces; ++i) {
      ++polygons;
      const int n = KVSDGetArray3d(b.h(), i, nullptr);
      ASSERT_GE(n, 4) << "seed " << seed << " polygon " << i;
      const std::vector<TXY> p2 = vislin_test::Array2d(b.h(), i);
      ASSERT_EQ(static_cast<int>(p2.size()), n) << "seed " << seed << " polygon " << i;
      const std::vector<double> mask = MaskOf(b.h(), i);
      masks.push_back(mask);
      ASSERT_FALSE(mask.empty());
      EXPECT_TRUE(mask[0] == 1.0 || mask[0] == -1.0) << "seed " << seed << " polygon " << i << MaskText(mask);
      for (size_t k = 1; k < mask.size(); ++k) {
        EXPECT_GE(mask[k], 0) << "seed " << seed << " polygon " << i << MaskText(mask);
        EXPECT_LT(mask[k], n) << "seed " << seed << " polygon " << i << MaskText(mask);
        if (k > 1) {
          EXPECT_GT(mask[k], mask[k - 1]) << "seed " << seed << " polygon " << i << MaskText(mask);
        }
      }
      if (mask.size() > 1) ++partly_hidden;
      if (mask.size() == 1 && mask[0] < 0) ++fully_hidden;

      // A polygon of a face that clearly faces away is fully hidden.
      const double a = Area2Clockwise(vislin_test::Array2d(b.h(), face_of[static_cast<size_t>(i)]));
      if (std::fabs(a) > 1e-3 && (a > 0) != clockwise) {
        EXPECT_EQ(mask, std::vector<double>{-1.0}) << "seed " << seed << " polygon " << i;
      }
    }

    const std::vector<OutlineCover> cover = DrawAndMeasure(b.h(), probe);
    for (size_t i = 0; i < cover.size(); ++i) {
      const OutlineCover &c = cover[i];
      EXPECT_NEAR(c.hidden + c.visible, c.perimeter, 1e-6 * c.perimeter + 1e-12)
          << "seed " << seed << " polygon " << i;
    }

    // A second computation of the same buffer gives the same result.
    KVSDChanged(b.h());
    for (int i = 0; i < faces; ++i)
      EXPECT_EQ(MaskOf(b.h(), i), masks[static_cast<size_t>(i)]) << "seed " << seed;
  }
  // The scenes do exercise the interesting cases.
  EXPECT_GT(partly_hidden, 250);
  EXPECT_GT(fully_hidden, 1000);
  EXPECT_GT(rejected, 40);
  RecordProperty("polygons", polygons);
}

}  // namespace
