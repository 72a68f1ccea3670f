// Views: the standard views by the faces of an asymmetric box they show and where its corner lands
// on the page, for y up, z up and other up vectors; the default view of each input format; a
// camera with an eye, a target and a field of view, and the views that cannot be made.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "draw/test_paths.h"
#include "vislin/drawing.h"

namespace {

using vdtest::kExamples;
using vdtest::kFixtures;
using vislin::TViewPreset;

// A box 1 long in x, 2 in y and 4 in z, from the origin, its faces counter-clockwise seen from
// outside, in the order of kFaceNames.
const char *const kFaceNames[6] = {"-z", "+z", "-y", "+x", "+y", "-x"};
const TXyz kBoxCorners[8] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                             {0, 0, 4}, {1, 0, 4}, {1, 2, 4}, {0, 2, 4}};
const TXyz kBoxCentre{0.5, 1, 2};

vislin::TScene Box() {
  const int32_t corners[24] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7};
  const uint32_t sizes[6] = {4, 4, 4, 4, 4, 4};
  return vislin::MeshScene(kBoxCorners, 8, corners, sizes, 6);
}

vislin::TDrawOptions PresetOptions(TViewPreset preset, const TXyz &up) {
  vislin::TDrawOptions o;
  o.view.preset = preset;
  o.view.upGiven = true;
  o.view.up = up;
  o.keepResults = true;
  return o;
}

// The names of the faces of the box that face the viewer.
std::set<std::string> FrontFaces(const vislin::TDrawResult &r) {
  std::set<std::string> names;
  for (size_t i = 0; i < r.polygons.size(); ++i)
    if (r.polygons[i].front) names.insert(kFaceNames[r.polygons[i].scenePolygon]);
  return names;
}

struct TPresetCase {
  TViewPreset preset;
  TXyz up;
  std::set<std::string> front;  // the faces seen
  double width, height;         // of the drawing in model units; 0: not checked
  int right, upward;            // the side of the page (+1, -1) where the corner (1, 2, 4) lands
};

TEST(Views, PresetsShowTheFacesTheyAreNamedFor) {
  const TXyz y{0, 1, 0}, z{0, 0, 1};
  const TPresetCase cases[] = {
      // z up: front looks along +y at the x-z plane.
      {TViewPreset::kFront, z, {"-y"}, 1, 4, +1, +1},
      {TViewPreset::kBack, z, {"+y"}, 1, 4, -1, +1},
      {TViewPreset::kRight, z, {"+x"}, 2, 4, +1, +1},
      {TViewPreset::kLeft, z, {"-x"}, 2, 4, -1, +1},
      {TViewPreset::kTop, z, {"+z"}, 1, 2, +1, +1},
      {TViewPreset::kBottom, z, {"-z"}, 1, 2, +1, -1},
      {TViewPreset::kIso, z, {"+x", "-y", "+z"}, 0, 0, +1, +1},
      // y up: front looks along -z at the x-y plane.
      {TViewPreset::kFront, y, {"+z"}, 1, 2, +1, +1},
      {TViewPreset::kBack, y, {"-z"}, 1, 2, -1, +1},
      {TViewPreset::kRight, y, {"+x"}, 4, 2, -1, +1},
      {TViewPreset::kLeft, y, {"-x"}, 4, 2, +1, +1},
      {TViewPreset::kTop, y, {"+y"}, 1, 4, +1, -1},
      {TViewPreset::kBottom, y, {"-y"}, 1, 4, +1, +1},
      {TViewPreset::kIso, y, {"+x", "+y", "+z"}, 0, 0, -1, -1},
      // Other up vectors: the frame of y up turned along the shortest arc (for -y about x).
      {TViewPreset::kFront, {3, 0, 0}, {"+z"}, 2, 1, -1, +1},
      {TViewPreset::kFront, {0, -1, 0}, {"-z"}, 1, 2, +1, -1},
      {TViewPreset::kTop, {0, 0, 0.5}, {"+z"}, 1, 2, +1, +1},
  };
  for (const TPresetCase &c : cases) {
    SCOPED_TRACE("preset " + std::to_string(static_cast<int>(c.preset)) + ", up " + std::to_string(c.up.x) +
                 "," + std::to_string(c.up.y) + "," + std::to_string(c.up.z));
    const vislin::TDrawResult r = vislin::Draw(Box(), PresetOptions(c.preset, c.up));
    EXPECT_EQ(FrontFaces(r), c.front);
    const vislin::TView &v = r.view;
    // A right-handed frame: x to the right, y up, z towards the viewer.
    const TXyz &X = v.frame.XAxis, &Y = v.frame.YAxis, &Z = v.frame.ZAxis;
    EXPECT_NEAR(X.y * Y.z - X.z * Y.y, Z.x, 1e-12);
    EXPECT_NEAR(X.z * Y.x - X.x * Y.z, Z.y, 1e-12);
    EXPECT_NEAR(X.x * Y.y - X.y * Y.x, Z.z, 1e-12);
    const TXY corner = v.Project(v.ToEngine(kBoxCorners[6]));
    EXPECT_EQ(corner.x > 0 ? 1 : -1, c.right);
    EXPECT_EQ(corner.y > 0 ? 1 : -1, c.upward);
    if (c.width > 0) {
      double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
      for (const TXY &p : r.drawing.visible.AllPoints()) {
        lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
        lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
      }
      EXPECT_NEAR((hi[0] - lo[0]) / v.scale, c.width, 1e-9);
      EXPECT_NEAR((hi[1] - lo[1]) / v.scale, c.height, 1e-9);
    }
  }
}

TEST(Views, PresetNamesAndTheStartView) {
  EXPECT_EQ(vislin::ViewPresetOfName("iso"), TViewPreset::kIso);
  EXPECT_EQ(vislin::ViewPresetOfName("bottom"), TViewPreset::kBottom);
  try {
    vislin::ViewPresetOfName("side");
    ADD_FAILURE() << "accepted 'side'";
  } catch (const std::invalid_argument &e) {
    EXPECT_NE(std::string(e.what()).find("iso, front, back, left, right, top, bottom or start"),
              std::string::npos);
  }
  // The start view is the demonstration programs' three turns, whatever is up.
  vislin::TViewRequest turns;
  turns.rotations = {{'z', 45}, {'x', 45}, {'y', 45}};
  const TXyzBase a = vislin::ViewFrame(turns), b = vislin::PresetFrame(TViewPreset::kStart, {0, 1, 0});
  for (const auto &[p, q] : {std::pair{a.XAxis, b.XAxis}, {a.YAxis, b.YAxis}, {a.ZAxis, b.ZAxis}}) {
    EXPECT_NEAR(p.x, q.x, 1e-15);
    EXPECT_NEAR(p.y, q.y, 1e-15);
    EXPECT_NEAR(p.z, q.z, 1e-15);
  }
}

bool SameFrame(const TXyzBase &a, const TXyzBase &b) {
  const auto same = [](const TXyz &p, const TXyz &q) {
    return std::fabs(p.x - q.x) < 1e-12 && std::fabs(p.y - q.y) < 1e-12 && std::fabs(p.z - q.z) < 1e-12;
  };
  return same(a.XAxis, b.XAxis) && same(a.YAxis, b.YAxis) && same(a.ZAxis, b.ZAxis);
}

TEST(Views, TheDefaultViewFollowsTheInputFormat) {
  const TXyzBase isoY = vislin::PresetFrame(TViewPreset::kIso, {0, 1, 0});
  const TXyzBase isoZ = vislin::PresetFrame(TViewPreset::kIso, {0, 0, 1});
  const TXyzBase start = vislin::PresetFrame(TViewPreset::kStart, {0, 0, 1});
  struct TCase {
    std::string file;
    const TXyzBase *frame;
    bool needsAssimp;
  };
  const TCase cases[] = {
      {kExamples + "demo.arr", &start, false}, {kExamples + "blocks.obj", &isoY, false},
      {kFixtures + "cube.stl", &isoZ, false},  {kFixtures + "box.ply", &isoY, true},
      {kFixtures + "box.off", &isoY, true},    {kFixtures + "box.gltf", &isoY, true},
      {kFixtures + "box.dae", &isoY, true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.file);
    if (c.needsAssimp && !vislin::HaveAssimp()) continue;
    const vislin::TScene scene = vislin::ReadScene(c.file);
    EXPECT_TRUE(SameFrame(vislin::MakeView(vislin::TViewRequest(), scene).frame, *c.frame));
  }
  // Meshes made from arrays are seen as OBJ files are; a preset without an up direction takes the
  // format's.
  EXPECT_TRUE(SameFrame(vislin::MakeView(vislin::TViewRequest(), Box()).frame, isoY));
  vislin::TViewRequest top;
  top.preset = TViewPreset::kTop;
  EXPECT_TRUE(SameFrame(vislin::MakeView(top, vislin::ReadScene(kFixtures + "cube.stl")).frame,
                        vislin::PresetFrame(TViewPreset::kTop, {0, 0, 1})));
  EXPECT_TRUE(
      SameFrame(vislin::MakeView(top, Box()).frame, vislin::PresetFrame(TViewPreset::kTop, {0, 1, 0})));
}

// ---- Camera ---------------------------------------------------------------------------------------

vislin::TDrawOptions Camera(const TXyz &eye) {
  vislin::TDrawOptions o;
  o.view.eyeGiven = true;
  o.view.eye = eye;
  o.hidden = true;
  o.points3d = true;
  return o;
}

double MaxDifference(const vislin::TPolylines &a, const vislin::TPolylines &b) {
  if (a.AllPoints().size() != b.AllPoints().size()) return HUGE_VAL;
  double most = 0;
  for (size_t i = 0; i < a.AllPoints().size(); ++i)
    most = std::max({most, std::fabs(a.AllPoints()[i].x - b.AllPoints()[i].x),
                     std::fabs(a.AllPoints()[i].y - b.AllPoints()[i].y)});
  return most;
}

TEST(Views, AnEyeOnTheAxisIsThePerspectiveViewAlongIt) {
  // From 10 units in front of the centre, looking back at it, with x to the right: the same
  // central projection as looking along -x with the eye 10 from the centre.
  vislin::TDrawOptions eye = Camera({10.5, 1, 2});
  eye.view.upGiven = true;
  eye.view.up = {0, 0, 1};
  vislin::TDrawOptions along;
  along.view.directionGiven = true;
  along.view.direction = {-1, 0, 0};
  along.view.perspective = 10;
  along.hidden = true;
  along.points3d = true;
  const vislin::TDrawResult a = vislin::Draw(Box(), eye), b = vislin::Draw(Box(), along);
  ASSERT_FALSE(a.drawing.visible.empty());
  EXPECT_LT(MaxDifference(a.drawing.visible, b.drawing.visible), 1e-9 * vislin::kSceneRadius);
  EXPECT_LT(MaxDifference(a.drawing.hidden, b.drawing.hidden), 1e-9 * vislin::kSceneRadius);
  // Without an up direction, the scene's (y for arrays) is shown upwards.
  const vislin::TView v = vislin::MakeView(Camera({10.5, 1, 2}).view, Box());
  EXPECT_NEAR(v.frame.YAxis.y, 1, 1e-12);
}

TEST(Views, TheTargetIsTheCentreOfThePage) {
  vislin::TDrawOptions o = Camera({6, -5, 7});
  o.view.targetGiven = true;
  o.view.target = {1, 0, 4};
  const vislin::TDrawResult r = vislin::Draw(Box(), o);
  const vislin::TView &v = r.view;
  const TXY target = v.Project(v.ToEngine({1, 0, 4}));
  EXPECT_NEAR(target.x, 0, 1e-9);
  EXPECT_NEAR(target.y, 0, 1e-9);
  // The line of sight runs from the eye through the target.
  const double d = std::sqrt(25.0 + 25 + 9);
  EXPECT_NEAR(v.frame.ZAxis.x, 5 / d, 1e-12);
  EXPECT_NEAR(v.frame.ZAxis.y, -5 / d, 1e-12);
  EXPECT_NEAR(v.frame.ZAxis.z, 3 / d, 1e-12);
  // Every drawn point shows the 3D point it carries.
  for (const vislin::TPolyline &l : r.drawing.visible)
    for (size_t i = 0; i < l.points.size(); ++i) {
      const TXY q = v.Project(v.ToEngine(l.points3d[i]));
      EXPECT_NEAR(q.x, l.points[i].x, 1e-9 * vislin::kSceneRadius);
      EXPECT_NEAR(q.y, l.points[i].y, 1e-9 * vislin::kSceneRadius);
    }
}

TEST(Views, TheFieldOfViewCutsOffWhatLiesOutsideIt) {
  // Seen from 6 units above the top: the box spans about 20 degrees across, so that 60 and 170
  // degrees see all of it alike, and 8 degrees a square in the middle of the top only.
  const TXyz eye{0.5, 1, 10};
  const auto draw = [&](double fov) {
    vislin::TDrawOptions o = Camera(eye);
    o.view.fovDeg = fov;
    return vislin::Draw(Box(), o);
  };
  const vislin::TDrawResult wide = draw(170), fitting = draw(60), narrow = draw(8);
  EXPECT_EQ(MaxDifference(wide.drawing.visible, fitting.drawing.visible), 0);
  EXPECT_EQ(MaxDifference(wide.drawing.hidden, fitting.drawing.hidden), 0);
  EXPECT_GT(vislin::PolylineLength(fitting.drawing.visible), vislin::PolylineLength(narrow.drawing.visible));
  // In the narrow view the hidden bottom's edges are still seen where they cross the field, cut at
  // its edges: every point within the square, and the cut ends showing their 3D points.
  const vislin::TView &v = narrow.view;
  EXPECT_NEAR(v.window, v.eyeDistance * std::tan(4 * M_PI / 180), 1e-9);
  ASSERT_FALSE(narrow.drawing.hidden.empty());
  size_t onTheEdge = 0;
  for (const vislin::TPolylines *lines : {&narrow.drawing.visible, &narrow.drawing.hidden})
    for (const vislin::TPolyline &l : *lines)
      for (size_t i = 0; i < l.points.size(); ++i) {
        const TXY &p = l.points[i];
        EXPECT_LE(std::fabs(p.x), v.window * (1 + 1e-12));
        EXPECT_LE(std::fabs(p.y), v.window * (1 + 1e-12));
        if (std::fabs(std::fabs(p.x) - v.window) < 1e-9 || std::fabs(std::fabs(p.y) - v.window) < 1e-9)
          ++onTheEdge;
        const TXY q = v.Project(v.ToEngine(l.points3d[i]));
        EXPECT_NEAR(q.x, p.x, 1e-9 * vislin::kSceneRadius);
        EXPECT_NEAR(q.y, p.y, 1e-9 * vislin::kSceneRadius);
      }
  EXPECT_GT(onTheEdge, 0u);
}

TEST(Views, ViewsThatCannotBeMadeAreRefusedWithTheReason) {
  struct TCase {
    const char *name;
    vislin::TViewRequest asked;
    std::string message;
  };
  std::vector<TCase> cases;
  const auto add = [&cases](const char *name, const std::string &message, auto change) {
    vislin::TViewRequest s;
    change(s);
    cases.push_back({name, s, message});
  };
  add("eye inside the box", "--eye 0.5,1,1 lies inside the scene's bounds", [](vislin::TViewRequest &s) {
    s.eyeGiven = true;
    s.eye = {0.5, 1, 1};
  });
  add("eye on a face of the box", "lies inside the scene's bounds", [](vislin::TViewRequest &s) {
    s.eyeGiven = true;
    s.eye = {1, 1, 4};
  });
  add("eye at the target", "--eye 3,3,3 is at the target", [](vislin::TViewRequest &s) {
    s.eyeGiven = true;
    s.eye = {3, 3, 3};
    s.targetGiven = true;
    s.target = {3, 3, 3};
  });
  add("looking away", "part of the scene lies beside or behind the eye", [](vislin::TViewRequest &s) {
    s.eyeGiven = true;
    s.eye = {0.5, 1, 5};
    s.targetGiven = true;
    s.target = {0.5, 1, 9};
  });
  add("up along the line of sight", "--up must not be parallel", [](vislin::TViewRequest &s) {
    s.eyeGiven = true;
    s.eye = {0.5, 1, 9};
    s.upGiven = true;
    s.up = {0, 0, -2};
  });
  add("eye too far", "too far from the target", [](vislin::TViewRequest &s) {
    s.eyeGiven = true;
    s.eye = {1e300, 0, 0};
  });
  add("field of view", "--fov: expected degrees between 0 and 180", [](vislin::TViewRequest &s) {
    s.eyeGiven = true;
    s.eye = {9, 9, 9};
    s.fovDeg = 180;
  });
  add("target alone", "--target needs --eye", [](vislin::TViewRequest &s) { s.targetGiven = true; });
  add("two kinds", "exclude each other", [](vislin::TViewRequest &s) {
    s.preset = TViewPreset::kFront;
    s.directionGiven = true;
  });
  add("up with the start view", "--up has no meaning with --view start", [](vislin::TViewRequest &s) {
    s.preset = TViewPreset::kStart;
    s.upGiven = true;
  });
  add("eye and perspective", "--perspective and --eye exclude each other", [](vislin::TViewRequest &s) {
    s.eyeGiven = true;
    s.eye = {9, 9, 9};
    s.perspective = 20;
  });
  for (const TCase &c : cases) {
    try {
      vislin::MakeView(c.asked, Box());
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::invalid_argument &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // Looking straight down at the box, the scene's up axis (y) stands for the back of a top view.
  vislin::TViewRequest down;
  down.eyeGiven = true;
  down.eye = {0.5, 9, 2};
  EXPECT_TRUE(
      SameFrame(vislin::MakeView(down, Box()).frame, vislin::PresetFrame(TViewPreset::kTop, {0, 1, 0})));
}

}  // namespace
