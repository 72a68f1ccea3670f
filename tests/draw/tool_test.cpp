// The command-line tool end to end: the real executable on small fixtures, and its parts in process
// where a test needs to look inside (projections, the break path).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "App.h"
#include "ArrReader.h"
#include "CairoWriter.h"
#include "ObjReader.h"
#include "Options.h"
#include "PolylineJoin.h"
#include "Progress.h"
#include "draw/test_paths.h"
#include "draw/tool_options.h"
#include "draw/tool_run.h"
#include "vislin/drawing.h"
#include "vislin/drawing/View.h"

namespace {

using vdtest::CountOf;
using vdtest::Exists;
using vdtest::KeepResults;
using vdtest::kExamples;
using vdtest::Options;
using vdtest::ReadFile;
using vdtest::RunTool;
using vdtest::TempDir;
using vdtest::TRun;

// A unit cube as 12 triangles, counter-clockwise from outside, sharing its 8 vertices.
const char *kCubeObj = R"(# cube
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
f 1 4 3
f 1 3 2
f 5 6 7
f 5 7 8
f 1 2 6
f 1 6 5
f 2 3 7
f 2 7 6
f 3 4 8
f 3 8 7
f 4 1 5
f 4 5 8
)";

// Four triangles over the corners (0,0,0), (1,0,0), (0,1,0) and (0,0,1); every facet normal is
// written as zero, so the drawing can rest only on the vertex coordinates.
const char *kTetraStl = R"(solid t
facet normal 0 0 0
outer loop
vertex 0 0 0
vertex 0 1 0
vertex 1 0 0
endloop
endfacet
facet normal 0 0 0
outer loop
vertex 0 0 0
vertex 1 0 0
vertex 0 0 1
endloop
endfacet
facet normal 0 0 0
outer loop
vertex 0 0 0
vertex 0 0 1
vertex 0 1 0
endloop
endfacet
facet normal 0 0 0
outer loop
vertex 1 0 0
vertex 0 1 0
vertex 0 0 1
endloop
endfacet
endsolid t
)";

// The same tetrahedron as binary STL.
std::string BinaryTetra() {
  // Each row holds one triangle as three x,y,z corners, in the same order as the facets of the
  // ASCII tetrahedron above.
  const float tris[4][9] = {{0, 0, 0, 0, 1, 0, 1, 0, 0},
                            {0, 0, 0, 1, 0, 0, 0, 0, 1},
                            {0, 0, 0, 0, 0, 1, 0, 1, 0},
                            {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  // Binary STL layout: an 80-byte header (spaces here), a 4-byte triangle count, then 50 bytes per
  // triangle. For 4 triangles that is 80 + 4 + 4 * 50 = 284 bytes.
  std::string data(80, ' ');
  uint32_t n = 4;
  // The count goes in as the raw 4 bytes of the uint32_t.
  data.append(reinterpret_cast<const char *>(&n), 4);
  for (const auto &t : tris) {
    // Each record starts with a 12-byte normal of three zero floats, followed by the 36 bytes of
    // the nine vertex floats.
    float normal[3] = {0, 0, 0};
    data.append(reinterpret_cast<const char *>(normal), 12);
    data.append(reinterpret_cast<const char *>(t), 36);
    // The 2-byte attribute count that closes every triangle record, zero here.
    data.append(2, '\0');
  }
  return data;
}

// One input for the format test: with content empty, file is an example path used as it stands;
// otherwise content is written into the scratch directory under the name file.
struct TInputCase {
  const char *name;
  std::string file;
  std::string content;  // empty: an example of the project
  // The least number of stroke elements the SVG must hold for this input.
  size_t minStrokes;
};

// Runs the real executable once per reader and checks that each one gives an SVG with strokes in
// it.
TEST(Tool, EveryInputFormatGivesADrawing) {
  TempDir dir;
  const TInputCase cases[] = {
      {"contour text", kExamples + "demo.arr", "", 3},
      {"obj cube of triangles", "cube.obj", kCubeObj, 1},
      {"ascii stl", "tetra.stl", kTetraStl, 1},
      {"binary stl", "tetra-bin.stl", BinaryTetra(), 1},
  };
  for (const TInputCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The file name's extension is all that tells the tool the format here, so each written file
    // keeps its .obj or .stl name.
    std::string input = c.content.empty() ? c.file : dir.Write(c.file, c.content);
    TRun r = RunTool({input, "-o", dir.File("out.svg")}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string svg = ReadFile(dir.File("out.svg"));
    // Strokes may come out as either polyline or path elements, so both are counted together.
    EXPECT_GE(CountOf(svg, "<polyline") + CountOf(svg, "<path"), c.minStrokes);
  }
}

// Standard input has no file name to take a format from: without --format the run is a usage error
// whose message names the option, and with it the SVG goes to standard output.
TEST(Tool, StandardInputNeedsAFormat) {
  TempDir dir;
  std::string input = dir.Write("cube.obj", kCubeObj);
  // The third argument makes RunTool redirect the tool's standard input from the cube file.
  TRun without = RunTool({"-", "-o", "-"}, dir, input);
  EXPECT_EQ(without.status, vislin::kExitUsage);
  EXPECT_NE(without.err.find("--format"), std::string::npos) << without.err;
  TRun with = RunTool({"-", "--format", "obj", "-o", "-"}, dir, input);
  ASSERT_EQ(with.status, 0) << with.err;
  // rfind at position 0 equals 0 only when the text starts with the XML declaration.
  EXPECT_EQ(with.out.rfind("<?xml", 0), 0u);
  EXPECT_NE(with.out.find("</svg>"), std::string::npos);
}

// Writes the demo scene in each output format, chosen by extension, and checks the first bytes;
// the upper-case .PLT is expected to give HPGL just as .hpgl does.
TEST(Tool, EveryOutputFormatIsWritten) {
  TempDir dir;
  struct {
    const char *name;
    std::string magic;
  } outputs[] = {{"d.svg", "<?xml"},          {"d.png", "\x89PNG"}, {"d.pdf", "%PDF"},
                 {"d.dxf", "  0\nSECTION\n"}, {"d.hpgl", "IN;"},    {"d.PLT", "IN;"}};
  for (const auto &o : outputs) {
    TRun r = RunTool({kExamples + "demo.arr", "--hidden", "-o", dir.File(o.name)}, dir);
    // PNG and PDF are the two formats that need cairo; a build without it must refuse them with
    // exit status 1 and a reason, and write no file.
    if ((o.magic == "\x89PNG" || o.magic == "%PDF") && !vislin::kHaveCairo) {
      // Built without cairo: refused with the reason, nothing written.
      EXPECT_EQ(r.status, 1) << o.name;
      EXPECT_NE(r.err.find("built without it"), std::string::npos) << r.err;
      EXPECT_FALSE(std::ifstream(dir.File(o.name)).good()) << o.name;
      continue;
    }
    ASSERT_EQ(r.status, 0) << o.name << ": " << r.err;
    std::string data = ReadFile(dir.File(o.name));
    // More than 100 bytes rules out a file that holds only its opening bytes.
    EXPECT_GT(data.size(), 100u) << o.name;
    EXPECT_EQ(data.rfind(o.magic, 0), 0u) << o.name;
  }
}

// Without --hidden the SVG has one layer; with it, a second layer labelled hidden is added, and
// the visible layer keeps the same number of strokes.
TEST(Tool, SvgHasAVisibleAndAHiddenLayer) {
  TempDir dir;
  ASSERT_EQ(RunTool({kExamples + "demo.arr", "-o", dir.File("a.svg")}, dir).status, 0);
  ASSERT_EQ(RunTool({kExamples + "demo.arr", "--hidden", "-o", dir.File("b.svg")}, dir).status, 0);
  std::string plain = ReadFile(dir.File("a.svg")), both = ReadFile(dir.File("b.svg"));
  EXPECT_EQ(CountOf(plain, "inkscape:groupmode=\"layer\""), 1u);
  EXPECT_EQ(CountOf(both, "inkscape:groupmode=\"layer\""), 2u);
  EXPECT_NE(both.find("inkscape:label=\"hidden\""), std::string::npos);
  // The visible layer is the same with or without the hidden one.
  auto visibleLayer = [](const std::string &svg) {
    size_t at = svg.find("inkscape:label=\"visible\"");
    return at == std::string::npos ? std::string() : svg.substr(at, svg.find("</g>", at) - at);
  };
  // Guards the comparison below, which would otherwise pass on two empty strings.
  EXPECT_FALSE(visibleLayer(plain).empty());
  EXPECT_EQ(CountOf(visibleLayer(plain), "<polyline") + CountOf(visibleLayer(plain), "<path"),
            CountOf(visibleLayer(both), "<polyline") + CountOf(visibleLayer(both), "<path"));
}

// Page size and per-kind layers checked in SVG, DXF and HPGL from one set of options, with only
// the output name changing.
TEST(Tool, PagesAndLayersByKindInTheFormatsThatKeepLayers) {
  TempDir dir;
  const std::vector<std::string> common = {
      kExamples + "overlap.obj", "--hidden", "--page", "a4", "--landscape", "--layers", "kind"};
  const auto run = [&](const std::string &name) {
    std::vector<std::string> args = common;
    // The output name is added last, so every format gets the same options.
    args.insert(args.end(), {"-o", dir.File(name)});
    const TRun r = RunTool(args, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(dir.File(name));
  };
  // Two cubes through each other, and a beam through a wall: silhouettes, creases (hidden ones too)
  // and the lines where they pass through each other.
  const std::string svg = run("d.svg");
  // An A4 page turned to landscape is 297 mm wide and 210 mm high.
  EXPECT_NE(svg.find("width=\"297mm\" height=\"210mm\""), std::string::npos);
  for (const char *label : {"hidden crease", "visible silhouette", "visible intersection"})
    EXPECT_NE(svg.find("inkscape:label=\"" + std::string(label) + "\""), std::string::npos) << label;
  // With layers by kind, no plain "visible" layer is left.
  EXPECT_EQ(svg.find("inkscape:label=\"visible\""), std::string::npos);
  const std::string dxf = run("d.dxf");
  // The DXF header's $LIMMAX entry, group codes 10 and 20 followed by the page's 297 and 210.
  EXPECT_NE(dxf.find("$LIMMAX\n 10\n297\n 20\n210\n"), std::string::npos);
  for (const char *layer : {"\nHIDDEN_CREASE\n", "\nVISIBLE_SILHOUETTE\n", "\nVISIBLE_INTERSECTION\n"})
    EXPECT_NE(dxf.find(layer), std::string::npos) << layer;
  // Pens: silhouettes 5 (visible) and 6 (hidden), creases 7 and 8, intersection lines 9.
  const std::string hpgl = run("d.hpgl");
  // Each kind's pen is selected exactly once, so all strokes of one kind are drawn together.
  for (const char *pen : {"SP5;", "SP6;", "SP7;", "SP8;", "SP9;"}) EXPECT_EQ(CountOf(hpgl, pen), 1u) << pen;
  // Five pen selections for the kinds plus the closing one make 6 matches of "SP".
  EXPECT_EQ(CountOf(hpgl, "SP"), 6u);  // and SP0 at the end
  // Without the options the layers are "visible" and "hidden" as before.
  ASSERT_EQ(RunTool({kExamples + "demo.arr", "--hidden", "-o", dir.File("plain.svg")}, dir).status, 0);
  const std::string plain = ReadFile(dir.File("plain.svg"));
  EXPECT_EQ(CountOf(plain, "inkscape:groupmode=\"layer\""), 2u);
  // Without --page, the page is 180 mm wide.
  EXPECT_NE(plain.find("width=\"180mm\""), std::string::npos);
}

// A malformed input, and the file:line text its message must contain.
struct TBadCase {
  const char *name;
  const char *file;
  std::string content;
  std::string where;  // expected in the message
};

// Each reader stops at its bad line with exit status kExitFailed and names the file and line, and
// no output file is created.
TEST(Tool, MalformedFilesAreRejectedWithTheirLine) {
  TempDir dir;
  const TBadCase cases[] = {
      {"contour text", "bad.arr", "{0/0/0\n1/0/0\n1/x/0\n}\n", "bad.arr:3"},
      {"obj", "bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "bad.obj:4"},
      {"ascii stl", "bad.stl", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 zz\n",
       "bad.stl:5"},
  };
  for (const TBadCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.File("out.svg");
    TRun r = RunTool({dir.Write(c.file, c.content), "-o", out}, dir);
    EXPECT_EQ(r.status, vislin::kExitFailed);
    EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    // The output path is the same for every case, so a file left by any earlier case would also
    // fail this check.
    EXPECT_FALSE(Exists(out));
  }
}

// An input that cannot be read gives "cannot read" and kExitFailed; each command line below is
// refused with a message and writes nothing.
TEST(Tool, UnreadableFileAndBadCommandLine) {
  TempDir dir;
  TRun missing = RunTool({dir.File("nothing.obj"), "-o", dir.File("x.svg")}, dir);
  EXPECT_EQ(missing.status, vislin::kExitFailed);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
  EXPECT_FALSE(Exists(dir.File("x.svg")));
  // In order: an unknown output extension, a rotation about an axis named q, an unknown option,
  // and an input with no -o at all.
  const std::vector<std::vector<std::string>> bad = {
      {kExamples + "demo.arr", "-o", dir.File("x.gif")},
      {kExamples + "demo.arr", "--rotate", "q:10", "-o", dir.File("x.svg")},
      {kExamples + "demo.arr", "--bogus"},
      {kExamples + "demo.arr"},
  };
  for (const auto &args : bad) {
    TRun r = RunTool(args, dir);
    EXPECT_NE(r.status, 0) << args[1];
    EXPECT_FALSE(r.err.empty());
    // None of these runs may create x.svg, including those that never name it.
    EXPECT_FALSE(Exists(dir.File("x.svg")));
  }
  // --help exits with 0 and writes its text to standard output, where the options are looked for.
  TRun help = RunTool({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  for (const char *option : {"--rotate", "--view-dir", "--perspective", "--edges", "--crease", "--hidden",
                             "--masks", "--stats", "--width", "Examples:"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// --masks writes a text file with one line per polygon; --stats writes its figures to standard
// error.
TEST(Tool, MasksAndStats) {
  TempDir dir;
  TRun r = RunTool({kExamples + "demo.arr", "--masks", dir.File("m.txt"), "--stats"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream masks(ReadFile(dir.File("m.txt")));
  std::string line;
  int lines = 0;
  while (std::getline(masks, line)) {
    std::istringstream fields(line);
    int index;
    std::string m0;
    // Each mask line reads as: the polygon's index, its starting sign +1 or -1, then the edge
    // parameters where visibility changes.
    fields >> index >> m0;
    // Indices start at 0 and follow the line order without gaps.
    EXPECT_EQ(index, lines);
    EXPECT_TRUE(m0 == "+1" || m0 == "-1") << line;
    // last starts at -1 so the first parameter needs only to exceed it; after that each one must
    // be strictly greater than the one before.
    double last = -1, t;
    while (fields >> t) {
      EXPECT_GT(t, last) << line;
      last = t;
    }
    ++lines;
  }
  // One mask line for each of the demo scene's 18 polygons.
  EXPECT_EQ(lines, 18);
  for (const char *item : {"polygons read", "polygons accepted", "faces to the viewer", "compute time",
                           "handover time", "visible length", "hidden length"})
    EXPECT_NE(r.err.find(item), std::string::npos) << item;
}

// Builds a scene from faces given as corner points, giving equal points one shared vertex index,
// so neighbouring faces share edges as they would in a mesh file; mesh sets the scene's
// meshFormat.
vislin::TScene SceneOf(const std::vector<std::vector<TXyz>> &faces, bool mesh) {
  vislin::TScene s;
  s.meshFormat = mesh;
  for (const auto &f : faces) {
    std::vector<int32_t> ids;
    for (const TXyz &q : f) {
      int32_t id = -1;
      // Linear search over every vertex so far, comparing coordinates exactly; points must be
      // written with identical values to be merged.
      for (size_t v = 0; v < s.vertices.size(); ++v)
        if (s.vertices[v].x == q.x && s.vertices[v].y == q.y && s.vertices[v].z == q.z)
          id = static_cast<int32_t>(v);
      if (id < 0) {
        id = static_cast<int32_t>(s.vertices.size());
        s.vertices.push_back(q);
      }
      ids.push_back(id);
    }
    s.AddPolygon(ids.data(), ids.size(), false, 0, 0);
  }
  // facesRead is set to the number of faces passed in.
  s.facesRead = static_cast<int32_t>(faces.size());
  return s;
}

// Sums the lengths of consecutive segments along the point list; it does not add a closing segment
// from the last point back to the first.
double Perimeter(const vislin::TSpan<TXY> &p) {
  double s = 0;
  for (size_t i = 1; i < p.size(); ++i) s += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  return s;
}

// Parallel projection keeps the two squares the same size; with --perspective 10 the far square
// shrinks by the ratio of the two depths.
TEST(Tool, PerspectiveMakesFarEdgesShorter) {
  // Two equal squares facing the viewer (looking down -z), side by side, one 4 units farther away.
  vislin::TScene scene = SceneOf({{{-3, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {-3, 1, 0}},
                                  {{1, -1, -4}, {3, -1, -4}, {3, 1, -4}, {1, 1, -4}}},
                                 false);
  double ratio[2];
  int k = 0;
  for (const char *persp : {"", "10"}) {
    std::vector<std::string> args = {"in.arr", "--view-dir", "0,0,-1", "--stats"};
    // The empty string stands for the run without --perspective.
    if (*persp) args.insert(args.end(), {"--perspective", persp});
    vislin::TOptions o = Options(args);
    // KeepResults makes Draw fill r.polygons, whose 2D points are measured here.
    vislin::TDrawResult r = vislin::Draw(scene, KeepResults(o.draw));
    ASSERT_EQ(r.polygons.size(), 2u);
    // Polygon 1 is the far square at z = -4, polygon 0 the near one at z = 0.
    ratio[k++] = Perimeter(r.polygons[1].points2d) / Perimeter(r.polygons[0].points2d);
  }
  EXPECT_NEAR(ratio[0], 1.0, 1e-12);  // parallel: equal sizes
  // Eye 10 units from the centre (z = -2): the near square at depth 8, the far one at 12.
  EXPECT_NEAR(ratio[1], 8.0 / 12.0, 1e-9);
}

// The scene is built with SceneOf from the same triangles as kCubeObj, so that the test can
// project the corners itself with the same view.
TEST(Tool, FeatureEdgesOfATriangulatedCubeAreItsVisibleEdges) {
  // The cube of 12 triangles seen from a corner: 9 edges visible (6 on the outline, 3 meeting at
  // the near corner), 3 hidden, and none of the 6 face diagonals drawn.
  TempDir dir;
  // The options are parsed with the cube's OBJ file name, so the view is the one the tool would
  // choose for that file.
  vislin::TOptions o = Options({dir.Write("cube.obj", kCubeObj), "--stats", "--hidden"});
  std::vector<std::vector<TXyz>> faces;
  const TXyz v[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const int f[12][3] = {{1, 4, 3}, {1, 3, 2}, {5, 6, 7}, {5, 7, 8}, {1, 2, 6}, {1, 6, 5},
                        {2, 3, 7}, {2, 7, 6}, {3, 4, 8}, {3, 8, 7}, {4, 1, 5}, {4, 5, 8}};
  // The face indices are 1-based as in OBJ, hence the minus one.
  for (const auto &t : f) faces.push_back({v[t[0] - 1], v[t[1] - 1], v[t[2] - 1]});
  vislin::TScene scene = SceneOf(faces, true);
  // MakeView is given the same view options and scene as Draw, so projecting the corners here
  // lands on the points of the drawing.
  vislin::TView view = vislin::MakeView(o.draw.view, scene);
  vislin::TDrawResult r = vislin::Draw(scene, KeepResults(o.draw));
  // Each drawn piece must be a whole cube edge: both ends at projected corners one axis step apart.
  auto corner = [&](const TXY &p) {
    for (int i = 0; i < 8; ++i) {
      TXY q = view.Project(view.ToEngine(v[i]));
      if (std::hypot(p.x - q.x, p.y - q.y) < 1e-6) return i;
    }
    return -1;
  };
  auto isCubeEdge = [&](const vislin::TPolyline &l) {
    int a = corner(l.points.front()), b = corner(l.points.back());
    if (a < 0 || b < 0) return false;
    // Two corners of one cube edge differ in exactly one coordinate; the ends of a face diagonal
    // differ in two, so a drawn diagonal fails here.
    int differing = (v[a].x != v[b].x) + (v[a].y != v[b].y) + (v[a].z != v[b].z);
    return differing == 1;
  };
  // Draw joins pieces that meet; cut into single segments, the drawing shows its edges one by one.
  const vislin::TDrawing cut = vislin::WithoutDuplicateSegments(r.drawing, 0);
  EXPECT_EQ(cut.visible.size(), 9u);
  EXPECT_EQ(cut.hidden.size(), 3u);
  for (const vislin::TPolyline &l : cut.visible) EXPECT_TRUE(isCubeEdge(l));
  for (const vislin::TPolyline &l : cut.hidden) EXPECT_TRUE(isCubeEdge(l));
}

// Compares the visible outline length taken from the kept polygon results with a fixed figure,
// then checks the tool's own --stats figure against it.
TEST(Tool, DemoSceneVisibleLength) {
  // The demonstration scene in its start view: the visible length of all polygon outlines (in
  // model units) that an independent sampling of the scene gives, within the sampling's accuracy.
  vislin::TOptions o = Options({kExamples + "demo.arr", "--stats"});
  TempDir dir;
  std::ifstream in(kExamples + "demo.arr");
  std::stringstream text;
  text << in.rdbuf();
  // The scene is read with the same contour reader the tool uses, so the polygons match the
  // tool's.
  vislin::TScene scene = vislin::ReadArr(text.str(), "demo.arr");
  vislin::TView view = vislin::MakeView(o.draw.view, scene);
  vislin::TDrawResult r = vislin::Draw(scene, KeepResults(o.draw));
  ASSERT_EQ(r.polygons.size(), 18u);
  EXPECT_EQ(r.frontFaces, 8);
  double visible = 0;
  for (size_t i = 0; i < r.polygons.size(); ++i) {
    const vislin::TPolygonResult p = r.polygons[i];
    // Goes over each edge k from point k to point k + 1; ForEachEdgePiece gives the parameter
    // ranges of that edge and whether each is visible.
    for (int32_t k = 0; k + 1 < static_cast<int32_t>(p.points2d.size()); ++k) {
      vislin::ForEachEdgePiece(p.mask, k, [&](double from, double to, bool isVisible) {
        const TXY &a = p.points2d[static_cast<size_t>(k)], &b = p.points2d[static_cast<size_t>(k) + 1];
        // A visible piece adds its share of the edge, (to - from), times the edge's length on the
        // page.
        if (isVisible) visible += (to - from) * std::hypot(b.x - a.x, b.y - a.y);
      });
    }
  }
  // Dividing by view.scale turns page lengths back into model units.
  EXPECT_NEAR(visible / view.scale, 37.97, 0.01);
  // The drawing draws each shared edge once, so it holds less ink than the outlines together.
  TRun run = RunTool({kExamples + "demo.arr", "--stats"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  size_t at = run.err.find("visible length");
  ASSERT_NE(at, std::string::npos);
  // atof skips the spaces after the label and reads the number that follows it.
  double drawn = std::atof(run.err.c_str() + at + std::string("visible length").size());
  // Shared edges count once in the drawing but twice in the outline sum, so the drawn length lies
  // below the sum by at least 1 and above 60 percent of it.
  EXPECT_GT(drawn, 0.6 * visible / view.scale);
  EXPECT_LT(drawn, visible / view.scale - 1);
}

// Thread count: the default, the accepted spellings, the exact message for refused values, and how
// the count shows in --stats and --help.
TEST(Tool, ThreadsGoToTheEngineAndShowInTheStats) {
  // One per processor core unless given; whole numbers from 1 to 256, as the engine takes them.
  EXPECT_GE(vislin::DefaultThreads(), 1);
  EXPECT_LE(vislin::DefaultThreads(), vislin::kMaxThreads);
  EXPECT_EQ(Options({"in.arr", "--stats"}).draw.threads, vislin::DefaultThreads());
  const std::vector<std::pair<std::vector<std::string>, int32_t>> given = {
      {{"--threads", "1"}, 1}, {{"--threads", "256"}, 256}, {{"--threads=3"}, 3}, {{"--threads", "+4"}, 4}};
  for (const auto &[args, threads] : given) {
    std::vector<std::string> all = {"in.arr", "--stats"};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(Options(all).draw.threads, threads) << args[0];
  }
  // Refused: zero, one past the maximum, negative, empty, not a number, a fraction, trailing
  // letters, and a number too large for any integer type.
  for (const char *bad : {"0", "257", "-1", "", "x", "1.5", "2x", "99999999999999999999"}) {
    try {
      Options({"in.arr", "--stats", "--threads", bad});
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const vislin::TUsageError &e) {
      EXPECT_EQ(std::string(e.what()),
                "--threads: expected a whole number from 1 to 256, not '" + std::string(bad) + "'");
    }
  }
  TempDir dir;
  const TRun r = RunTool({kExamples + "demo.arr", "--threads", "3", "--stats"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // The stats label is padded to a fixed width before the value.
  EXPECT_NE(r.err.find("\nthreads              3\n"), std::string::npos) << r.err;
  const TRun refused = RunTool({kExamples + "demo.arr", "--threads", "0", "-o", dir.File("x.svg")}, dir);
  EXPECT_EQ(refused.status, vislin::kExitUsage);
  // The whole of standard error is that one line, prefixed with the program name.
  EXPECT_EQ(refused.err, "vislin-draw: --threads: expected a whole number from 1 to 256, not '0'\n");
  EXPECT_FALSE(Exists(dir.File("x.svg")));
  const TRun help = RunTool({"--help"}, dir);
  EXPECT_NE(help.out.find("--threads N"), std::string::npos);
  // The help text shows the default with this machine's actual thread count, wrapped onto an
  // indented second line.
  EXPECT_NE(help.out.find("default: one per processor core,\n                            " +
                          std::to_string(vislin::DefaultThreads()) + " here"),
            std::string::npos)
      << help.out;
}

// Without --hidden, Draw makes no hidden strokes and the stats report the hidden length as not
// drawn; with it, both appear.
TEST(Tool, HiddenStrokesAreMadeOnlyWhenDrawn) {
  // The cube of 12 triangles seen from a corner has 3 hidden edges; without --hidden the engine is
  // not asked for them, and the stats say that their length is not measured.
  TempDir dir;
  const std::string cube = dir.Write("cube.obj", kCubeObj);
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "--hidden" : "without --hidden");
    std::vector<std::string> args = {cube, "--stats", "--edges", "all"};
    if (hidden) args.push_back("--hidden");
    const vislin::TOptions o = Options(args);
    const vislin::TScene scene = vislin::ReadObj(ReadFile(cube), "cube.obj");
    // The draw options are used as parsed, without KeepResults, so the per-polygon results stay
    // empty.
    const vislin::TDrawResult r = vislin::Draw(scene, o.draw);
    EXPECT_EQ(r.polygonsAccepted, 12);
    EXPECT_TRUE(r.polygons.empty());  // not kept unless asked for
    // Hidden strokes are empty exactly when --hidden is absent.
    EXPECT_EQ(r.drawing.hidden.empty(), !hidden);
    EXPECT_FALSE(r.drawing.visible.empty());
    const TRun run = RunTool(args, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("hidden length"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("hidden length        not drawn") != std::string::npos, !hidden) << run.err;
  }
}

// A break requested before the run stops it with kExitInterrupted and no output file; once the
// request is cleared, the same arguments write the drawing.
TEST(Tool, BreakStopsTheComputationAndNothingIsWritten) {
  TempDir dir;
  const std::string out = dir.File("out.svg");
  const std::string arg0 = "vislin-draw", in = kExamples + "demo.arr", o = "-o";
  const char *argv[] = {arg0.c_str(), in.c_str(), o.c_str(), out.c_str(), "--no-progress"};
  // The request stays in force until ClearInterrupt, which must come before the second run or that
  // run would stop too.
  vislin::RequestInterrupt();
  // 5 is the number of entries in argv.
  int status = vislin::RunApp(5, argv);
  vislin::ClearInterrupt();
  EXPECT_EQ(status, vislin::kExitInterrupted);
  EXPECT_FALSE(Exists(out));
  // Without the request the same run writes the drawing.
  EXPECT_EQ(vislin::RunApp(5, argv), vislin::kExitOk);
  EXPECT_TRUE(Exists(out));
}

}  // namespace

namespace {

// The numbers of a "<layer> on the page" line of --stats: strokes, drawn mm, pen-up travel mm.
struct TPageLine {
  // -1 in every field means the stats line was not found or not parsed.
  int strokes = -1;
  double drawn = -1, travel = -1;
};

// Finds "<layer> on the page" in the stats and reads the three numbers after it; 12 is the length
// of " on the page".
TPageLine PageLine(const std::string &err, const std::string &layer) {
  TPageLine l;
  const size_t at = err.find(layer + " on the page");
  if (at != std::string::npos)
    std::sscanf(err.c_str() + at + layer.size() + 12, " %d strokes, drawn %lf mm, pen-up travel %lf mm",
                &l.strokes, &l.drawn, &l.travel);
  return l;
}

// On the torus, plotter ordering keeps the same strokes and ink while cutting pen-up travel,
// --min-length drops short strokes, and --dashes geometry turns hidden dashes into separate
// strokes.
TEST(Tool, PlotterOrderMinLengthAndDashesAsStrokes) {
  TempDir dir;
  const std::vector<std::string> base = {
      kExamples + "torus.obj", "--rotate", "x:-55,z:20", "--crease", "5", "--hidden", "--stats",
      "--no-progress"};
  const auto run = [&](std::vector<std::string> extra, const std::string &out) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-o", dir.File(out)});
    const TRun r = RunTool(args, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  };
  // --order none keeps the strokes in the order they were found; the run without --order is the
  // ordered one.
  const TRun asFound = run({"--order", "none"}, "none.svg"), ordered = run({}, "plotter.svg");
  for (const char *layer : {"visible", "hidden"}) {
    SCOPED_TRACE(layer);
    const TPageLine a = PageLine(asFound.err, layer), b = PageLine(ordered.err, layer);
    // More than 10 strokes per layer makes the travel comparison meaningful.
    ASSERT_GT(a.strokes, 10);
    EXPECT_EQ(a.strokes, b.strokes);
    // Ordering must not change the strokes, so the drawn length agrees within 0.2 mm.
    EXPECT_NEAR(a.drawn, b.drawn, 0.2);
    // The ordered run must need less than half the pen-up travel of the unordered one.
    EXPECT_LT(b.travel, a.travel / 2);
  }
  // Strokes shorter than 5 mm on the page are left out.
  const TRun longOnly = run({"--min-length", "5"}, "long.svg");
  // Leaving out strokes under 5 mm must lower the visible stroke count.
  EXPECT_LT(PageLine(longOnly.err, "visible").strokes, PageLine(ordered.err, "visible").strokes);
  // Dashes as strokes: the hidden layer has no dash style, and many more strokes of less ink.
  const TRun dashed = run({"--dashes", "geometry"}, "dashed.svg");
  const std::string svg = ReadFile(dir.File("dashed.svg"));
  // With dashes as geometry the SVG needs no dash style, while the default run draws hidden lines
  // with one.
  EXPECT_EQ(svg.find("stroke-dasharray"), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("plotter.svg")).find("stroke-dasharray"), std::string::npos);
  const TPageLine whole = PageLine(ordered.err, "hidden"), dashes = PageLine(dashed.err, "hidden");
  // Dashing must give more than 3 times as many hidden strokes, with about 60 percent of the ink,
  // give or take 10 percent of the whole.
  EXPECT_GT(dashes.strokes, 3 * whole.strokes);
  EXPECT_NEAR(dashes.drawn, 0.6 * whole.drawn, 0.1 * whole.drawn);
  // Each stroke of either layer is written as one polyline element.
  EXPECT_EQ(CountOf(svg, "<polyline"),
            static_cast<size_t>(dashes.strokes + PageLine(dashed.err, "visible").strokes));
}

// Each bad plotter option value gives kExitUsage, a message that starts with the program name and
// the option, and no output file.
TEST(Tool, PlotterOptionsWithBadValuesAreRefused) {
  TempDir dir;
  const std::vector<std::vector<std::string>> cases = {
      {"--order", "fast"},   {"--min-length", "-1"},   {"--min-length", "1e300"},
      {"--dashes", "dots"},  {"--clean-ticks", "101"}, {"--dashes", "geometry", "--solid-hidden"},
      {"--clean-ticks", "x"}};
  for (const std::vector<std::string> &c : cases) {
    std::vector<std::string> args = {kExamples + "torus.obj", "-o", dir.File("out.svg")};
    args.insert(args.end(), c.begin(), c.end());
    // Every case has at least two entries, so c[1] always exists.
    SCOPED_TRACE(c[0] + " " + c[1]);
    const TRun r = RunTool(args, dir);
    EXPECT_EQ(r.status, vislin::kExitUsage) << r.err;
    EXPECT_EQ(r.err.rfind("vislin-draw: " + c[0], 0), 0u) << r.err;
    EXPECT_FALSE(Exists(dir.File("out.svg")));
  }
}

}  // namespace
