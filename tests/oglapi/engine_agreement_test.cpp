// The two engines draw the same scenes alike: the OpenGL buffer's picture and the math buffer's
// visible strokes, rasterised at the same scale, cover the same line pixels within one pixel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "api_support.h"
#include "demo_scene.h"
#include "ogl_window.h"
#include "support/CaseName.h"

namespace {

using kvtest::kWhite;
using kvtest::TPicture;
using vislin_test::kPi;

// The window and the math raster share this size, so both pictures put the view's centre at pixel
// (240, 180).
constexpr int kSceneWidth = 480;
constexpr int kSceneHeight = 360;

// Hole marks a ring that both engines take as a hole of the contour added before it, not as a
// contour of its own.
struct TPolygon {
  bool Hole;
  std::vector<TXyz> Points;
};

// The math demo's scene with its start view, centred on the scene.
std::vector<TPolygon> DemoScene() {
  std::vector<TPolygon> out;
  for (const vislin_test::DemoPoly &p : vislin_test::MakeDemoScene()) out.push_back({p.hole, p.pts});
  return out;
}

// A torus about the z axis (radii 2 and 0.8) of u x v quads, each wound counter-clockwise as seen
// from outside.
std::vector<TPolygon> Torus(int u, int v) {
  // The angle a turns about the z axis and b turns around the tube; for example, b = 0 gives
  // radius 2.8 at z = 0, and b = pi gives radius 1.2.
  auto point = [](double a, double b) {
    const double r = 2.0 + 0.8 * std::cos(b);
    return TXyz{r * std::cos(a), r * std::sin(a), 0.8 * std::sin(b)};
  };
  std::vector<TPolygon> out;
  for (int i = 0; i < u; ++i)
    for (int j = 0; j < v; ++j) {
      // Each quad spans one step of each angle; with u = 24 one step of a is 15 degrees, and the
      // last step ends at 2 pi, meeting the first.
      const double a0 = 2 * kPi * i / u, a1 = 2 * kPi * (i + 1) / u;
      const double b0 = 2 * kPi * j / v, b1 = 2 * kPi * (j + 1) / v;
      const TXyz p0 = point(a0, b0);
      // The ring is closed by repeating p0, so each quad is five points.
      out.push_back({false, {p0, point(a1, b0), point(a1, b1), point(a0, b1), p0}});
    }
  return out;
}

// A set of pixels of a width x height picture.
struct TPixelSet {
  int Width, Height;
  std::vector<char> On;
  TPixelSet(int w, int h) : Width(w), Height(h), On(static_cast<size_t>(w * h), 0) {}
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < Width && y < Height) On[static_cast<size_t>(y * Width + x)] = 1;
  }
  bool Get(int x, int y) const {
    return x >= 0 && y >= 0 && x < Width && y < Height && On[static_cast<size_t>(y * Width + x)] != 0;
  }
  int Count() const { return static_cast<int>(std::count(On.begin(), On.end(), 1)); }
  // The share of this set's pixels that have a pixel of other within one pixel.
  double CoveredBy(const TPixelSet &other) const {
    int covered = 0, total = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        if (!Get(x, y)) continue;
        ++total;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) near = other.Get(x + dx, y + dy);
        covered += near;
      }
    // An empty set scores 0, which fails the test's 0.95 bound instead of passing by default.
    return total == 0 ? 0.0 : static_cast<double>(covered) / total;
  }
};

struct TAgreementCase {
  const char *name;
  // The scene is made by each test run, so cases hold a function rather than polygons.
  std::vector<TPolygon> (*Scene)();
  TXyzBase View;
  double UnitsPerCM;
};

// Only the origin changes; the axes of the given view stay.
TXyzBase Centred(TXyzBase view, TXyz centre) {
  view.Origin = centre;
  return view;
}

TXyzBase TurnedAboutX(double angle) {
  const vislin_test::Matrix m = vislin_test::AxisRotationMatrix(1, angle);
  return vislin_test::TransformBase(m, vislin_test::IdentityBase());
}

std::vector<TPolygon> Torus24x12() {
  return Torus(24, 12);
}

// Each case fixes its own scale, which both pictures use: at 40 pixels per unit a point one unit
// right of the centre lands on column 280.
const TAgreementCase kCases[] = {
    {"demo_scene", &DemoScene, Centred(vislin_test::StartView(), TXyz{2, 2.5, 2}), 40},
    {"torus", &Torus24x12, TurnedAboutX(-kPi / 3), 60},
};

class EngineAgreement : public kvtest::TOglWindowTest<::testing::TestWithParam<TAgreementCase>> {
 protected:
  // No buffer is made here; OpenGLPicture makes and frees its own for the case's settings.
  void SetUp() override { OpenWindow(kSceneWidth, kSceneHeight, false); }
};

// The OpenGL buffer's line pixels: everything not in the background colour.
TPixelSet OpenGLPicture(kvtest::TGLWindow &win, const TAgreementCase &c, const std::vector<TPolygon> &scene) {
  const int32_t h = KVODCreate(win.Id());
  EXPECT_NE(h, 0) << KVLastError();
  TOglSettings d;
  _KVODGetData(h, &d);
  d.UnitsPerCM = static_cast<float>(c.UnitsPerCM);
  // ClockWise is turned off because the scenes are wound counter-clockwise, as MathPicture's
  // buffer is told too.
  d.ClockWise = 0;
  _KVODSetData(h, &d);
  // The adds and the view change happen inside one open change bracket, which closes before the
  // draw.
  KVODSetChanging(h, -1);
  for (const TPolygon &p : scene) {
    const auto n = static_cast<int32_t>(p.Points.size());
    if (p.Hole) {
      KVODAddHole(h, n, p.Points.data());
    } else {
      KVODAddContour(h, n, p.Points.data());
    }
  }
  KVODProjectionBaseChanged(h, &c.View);
  KVODSetChanging(h, 0);
  KVODDraw(h, 0);
  // The picture is read before KVODFree, while the buffer still exists.
  const TPicture picture{win.Read(), win.Width, win.Height};
  KVODFree(h);
  TPixelSet set(picture.Width, picture.Height);
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x)
      if (picture.At(x, y) != kWhite) set.Set(x, y);
  return set;
}

// The math buffer's visible strokes, rasterised at UnitsPerCM pixels per unit around the centre.
TPixelSet MathPicture(const TAgreementCase &c, const std::vector<TPolygon> &scene) {
  vislin_test::Probe probe;
  probe.view = c.View;
  vislin_test::Buffer buffer(&probe);
  buffer.SetClockWise(false);
  KVSDSetChanging(buffer.h(), -1);
  for (const TPolygon &p : scene) {
    if (p.Hole) {
      buffer.AddHole(p.Points);
    } else {
      buffer.AddContour(p.Points);
    }
  }
  KVSDSetChanging(buffer.h(), 0);
  KVSDDraw(buffer.h(), 0);
  TPixelSet set(kSceneWidth, kSceneHeight);
  // The scene's x grows to the right and y upward from the centre; for example, y = 1 at 60 per
  // unit is row 120.
  auto px = [&](double x) { return kSceneWidth / 2.0 + x * c.UnitsPerCM; };
  auto py = [&](double y) { return kSceneHeight / 2.0 - y * c.UnitsPerCM; };
  double lastX = 0, lastY = 0;
  for (const vislin_test::DrawEvent &e : probe.events) {
    const double x = px(e.x), y = py(e.y);
    // Only line events with the pen down are drawn; every event moves the pen, so the next stroke
    // starts where this one ended.
    if (e.line && e.down != 0) {
      // Four samples per pixel of the longer side leave no gaps: a 10-pixel segment gets 40 steps
      // and 41 samples, and a zero-length one still gets 2.
      const double steps = std::max(1.0, 4 * std::max(std::fabs(x - lastX), std::fabs(y - lastY)));
      for (int k = 0; k <= static_cast<int>(steps); ++k) {
        const double t = k / steps;
        set.Set(static_cast<int>(std::floor(lastX + (x - lastX) * t)),
                static_cast<int>(std::floor(lastY + (y - lastY) * t)));
      }
    }
    lastX = x;
    lastY = y;
  }
  return set;
}

TEST_P(EngineAgreement, LinePixelsAgreeWithinOnePixel) {
  const TAgreementCase &c = GetParam();
  const std::vector<TPolygon> scene = c.Scene();
  const TPixelSet gl = OpenGLPicture(*Win, c, scene);
  const TPixelSet math = MathPicture(c, scene);
  // Both sets must exceed 500 pixels, so that the coverage shares come from real drawings.
  ASSERT_GT(gl.Count(), 500);
  ASSERT_GT(math.Count(), 500);
  const double glInMath = gl.CoveredBy(math);
  const double mathInGl = math.CoveredBy(gl);
  std::printf("[ %s ] OpenGL line pixels %d, math %d; OpenGL near math %.2f%%, math near OpenGL %.2f%%\n",
              c.name, gl.Count(), math.Count(), 100 * glInMath, 100 * mathInGl);
  EXPECT_GE(glInMath, 0.95);
  EXPECT_GE(mathInGl, 0.95);
}

INSTANTIATE_TEST_SUITE_P(Scenes, EngineAgreement, ::testing::ValuesIn(kCases),
                         kvtest::CaseName<TAgreementCase>);

}  // namespace
