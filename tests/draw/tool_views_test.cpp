// The tool's views and input formats end to end: the default view of each format is the preset it
// is said to be, explicit views override it, the view options that do not go together are usage
// errors that write nothing, and the model formats come in by extension, by --format and on
// standard input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App.h"
#include "draw/test_paths.h"
#include "draw/tool_run.h"
#include "vislin/drawing.h"

namespace {

using vdtest::Exists;
using vdtest::kExamples;
using vdtest::kFixtures;
using vdtest::ReadFile;
using vdtest::RunTool;
using vdtest::TempDir;
using vdtest::TRun;

// The SVG the tool writes for the arguments, "" when it fails.
std::string Svg(const std::vector<std::string> &args, const TempDir &dir) {
  std::vector<std::string> all = args;
  all.insert(all.end(), {"-o", dir.File("out.svg")});
  const TRun r = RunTool(all, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status == 0 ? ReadFile(dir.File("out.svg")) : "";
}

struct TDefaultCase {
  std::string input;
  std::vector<std::string> same;   // options that give the default drawing
  std::vector<std::string> other;  // options of another view
  bool needsAssimp;
};

TEST(ToolViews, TheDefaultViewIsThePresetOfTheFormat) {
  TempDir dir;
  const TDefaultCase cases[] = {
      {kExamples + "demo.arr", {"--view", "start"}, {"--view", "iso"}, false},
      {kExamples + "demo.arr", {"--rotate", "z:45,x:45,y:45"}, {"--view", "iso", "--up", "y"}, false},
      {kFixtures + "cube.stl", {"--view", "iso", "--up", "z"}, {"--view", "start"}, false},
      {kFixtures + "cube.stl", {"--view", "iso"}, {"--view", "iso", "--up", "y"}, false},
      {kExamples + "torus.obj", {"--view", "iso", "--up", "0,1,0"}, {"--view", "start"}, false},
      {kExamples + "torus.obj", {"--view", "iso"}, {"--view", "iso", "--up", "z"}, false},
      {kFixtures + "box.ply", {"--view", "iso", "--up", "y"}, {"--view", "iso", "--up", "z"}, true},
      {kFixtures + "box.off", {"--view", "iso", "--up", "y"}, {"--view", "iso", "--up", "z"}, true},
      {kFixtures + "box.gltf", {"--view", "iso", "--up", "y"}, {"--view", "front", "--up", "y"}, true},
  };
  for (const TDefaultCase &c : cases) {
    SCOPED_TRACE(c.input + " " + c.same[0] + " " + c.same[1]);
    if (c.needsAssimp && !vislin::HaveAssimp()) continue;
    const std::string plain = Svg({c.input}, dir);
    std::vector<std::string> same = {c.input}, other = {c.input};
    same.insert(same.end(), c.same.begin(), c.same.end());
    other.insert(other.end(), c.other.begin(), c.other.end());
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(Svg(same, dir), plain);
    EXPECT_NE(Svg(other, dir), plain);
  }
}

TEST(ToolViews, AnUpDirectionAloneTurnsTheDefaultView) {
  TempDir dir;
  const std::string cube = kFixtures + "cube.stl", demo = kExamples + "demo.arr";
  EXPECT_EQ(Svg({cube, "--up", "y"}, dir), Svg({cube, "--view", "iso", "--up", "y"}, dir));
  EXPECT_NE(Svg({cube, "--up", "y"}, dir), Svg({cube}, dir));
  // A contour file's start view has no up direction: an up direction alone asks for the iso view.
  EXPECT_EQ(Svg({demo, "--up", "z"}, dir), Svg({demo, "--view", "iso", "--up", "z"}, dir));
}

struct TUsageCase {
  std::vector<std::string> args;
  std::string message;  // the whole of standard error after "vislin-draw: "
};

TEST(ToolViews, ViewOptionsThatDoNotGoTogetherAreUsageErrors) {
  TempDir dir;
  const std::string cube = kFixtures + "cube.stl";
  const TUsageCase cases[] = {
      {{"--view", "front", "--rotate", "x:10"}, "--view and --rotate exclude each other"},
      {{"--view-dir", "1,1,1", "--eye", "5,5,5"}, "--view-dir and --eye exclude each other"},
      {{"--rotate", "x:10", "--view-dir", "1,1,1"}, "--rotate and --view-dir exclude each other"},
      {{"--rotate", "x:10", "--up", "z"}, "--up has no meaning with --rotate"},
      {{"--view", "start", "--up", "z"},
       "--up has no meaning with --view start (it turns the view about fixed axes)"},
      {{"--target", "0,0,0"}, "--target needs --eye"},
      {{"--fov", "30"}, "--fov needs --eye"},
      {{"--eye", "5,5,5", "--perspective", "9"},
       "--perspective and --eye exclude each other (the eye gives the distance)"},
      {{"--view", "side"},
       "--view: expected a view iso, front, back, left, right, top, bottom or start, not 'side'"},
      {{"--up", "w", "--view", "top"}, "--up: expected y, z or a vector X,Y,Z, not 'w'"},
      {{"--eye", "1,2"}, "--eye: expected X,Y,Z, not '1,2'"},
      {{"--eye", "5,5,5", "--fov", "180"}, "--fov: expected a value from 1 to 179 degrees, not 180"},
      {{"--format", "svg"},
       "--format: expected arr, obj, stl, off or a model format that Assimp reads (ply, gltf, glb, 3mf, dae, "
       "fbx, ...), not 'svg'"},
      // The camera's faults, found once the scene is read.
      {{"--eye", "0.5,0.5,0.5"},
       "--eye 0.5,0.5,0.5 lies inside the scene's bounds (x from 0 to 1, y from 0 to 1, z "
       "from 0 to 1): put the eye outside them"},
      {{"--eye", "0.5,0.5,3", "--target", "0.5,0.5,3"},
       "--eye 0.5,0.5,3 is at the target: the camera looks nowhere"},
      {{"--eye", "0.5,0.5,3", "--target", "0.5,0.5,9"},
       "--eye 0.5,0.5,3: part of the scene lies beside or behind the eye; move the eye farther away or turn "
       "it "
       "towards the scene with --target"},
  };
  for (const TUsageCase &c : cases) {
    std::vector<std::string> args = {cube, "-o", dir.File("x.svg")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0]);
    const TRun r = RunTool(args, dir);
    EXPECT_EQ(r.status, vislin::kExitUsage);
    EXPECT_EQ(r.err, "vislin-draw: " + c.message + "\n");
    EXPECT_FALSE(Exists(dir.File("x.svg")));
  }
}

TEST(ToolViews, ACameraDrawsFromItsEye) {
  // From straight in front of the cube's face x = 1, 4 units out, looking at its centre: the face
  // is a square on the page, 4.5 / 4 times its size (the page's scale is that of the centre, 4.5
  // from the eye), and the field of view of 10 degrees cuts its edges off.
  TempDir dir;
  const std::string cube = kFixtures + "cube.stl";
  const TRun seen = RunTool({cube, "--eye", "5,0.5,0.5", "--stats"}, dir);
  ASSERT_EQ(seen.status, 0) << seen.err;
  EXPECT_NE(seen.err.find("faces to the viewer  2\n"), std::string::npos) << seen.err;  // its two triangles
  EXPECT_NE(seen.err.find("visible length       4.5\n"), std::string::npos) << seen.err;
  const TRun cut = RunTool({cube, "--eye", "5,0.5,0.5", "--fov", "10", "--stats"}, dir);
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_NE(cut.err.find("visible length       0\n"), std::string::npos) << cut.err;
  EXPECT_NE(Svg({cube, "--eye", "5,0.5,0.5", "--fov", "60"}, dir),
            Svg({cube, "--eye", "5,0.5,0.5", "--fov", "10"}, dir));
  EXPECT_EQ(Svg({cube, "--eye", "5,0.5,0.5", "--fov", "60"}, dir), Svg({cube, "--eye", "5,0.5,0.5"}, dir));
}

TEST(ToolViews, ModelFormatsByExtensionFormatAndStandardInput) {
  TempDir dir;
  const std::string ply = kFixtures + "box.ply";
  if (!vislin::HaveAssimp()) {
    const TRun r = RunTool({ply, "-o", dir.File("x.svg")}, dir);
    EXPECT_EQ(r.status, vislin::kExitFailed);
    EXPECT_EQ(r.err,
              "vislin-draw: " + ply + ": reading .ply needs Assimp, and this vislin was built without it\n");
    EXPECT_FALSE(Exists(dir.File("x.svg")));
    return;
  }
  const std::string byExtension = Svg({ply}, dir);
  ASSERT_FALSE(byExtension.empty());
  const std::string renamed = dir.Write("scan.data", ReadFile(ply));
  // The same drawing, its title aside.
  const auto body = [](const std::string &svg) { return svg.substr(svg.find("<g ")); };
  EXPECT_EQ(body(Svg({renamed, "--format", "PLY"}, dir)), body(byExtension));
  const TRun piped = RunTool({"-", "--format", "ply", "-o", "-"}, dir, ply);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(body(piped.out), body(byExtension));
  // A fault that Assimp finds reaches the user with the file's name; nothing is written.
  const std::string broken = dir.Write("broken.gltf", ReadFile(kFixtures + "box.gltf").substr(0, 300));
  const TRun r = RunTool({broken, "-o", dir.File("x.svg")}, dir);
  EXPECT_EQ(r.status, vislin::kExitFailed);
  EXPECT_EQ(r.err.rfind("vislin-draw: " + broken + ": ", 0), 0u) << r.err;
  EXPECT_FALSE(Exists(dir.File("x.svg")));
}

TEST(ToolViews, HelpTellsTheViewsAndTheirDefaults) {
  TempDir dir;
  const TRun help = RunTool({"--help"}, dir);
  ASSERT_EQ(help.status, 0);
  for (const char *text :
       {"--view NAME", "--up y|z|X,Y,Z", "--eye X,Y,Z", "--target X,Y,Z", "--fov DEG", "(default 40)",
        "z up for\n.stl, .3mf, .ply and .off", "y up for .obj, .gltf, .glb, .dae",
        ".arr files keep --view start", "--format NAME", ".ply .off .gltf .glb .3mf .dae"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

}  // namespace
