// Feature edges of meshes where solids touch: edges that more than two faces share.
#include "Features.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ObjReader.h"
#include "Options.h"
#include "PolylineJoin.h"
#include "draw/tool_options.h"
#include "draw/tool_run.h"
#include "vislin/drawing.h"
#include "vislin/drawing/View.h"

namespace {

using vdtest::KeepResults;
using vdtest::Options;

constexpr double kPi = 3.14159265358979323846;

// Projected length of the pieces that lie along the segment p-q.
double LengthAlong(const vislin::TPolylines &lines, const TXY &p, const TXY &q) {
  const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
  auto on = [&](const TXY &a) {
    const double t = ((a.x - p.x) * dx + (a.y - p.y) * dy) / (len * len);
    const double off = std::fabs((a.x - p.x) * dy - (a.y - p.y) * dx) / len;
    return off < 1e-6 * len && t > -1e-9 && t < 1 + 1e-9;
  };
  double total = 0;
  for (const vislin::TPolyline &l : lines) {
    bool along = true;
    for (const TXY &a : l.points) along = along && on(a);
    if (!along) continue;
    for (size_t i = 1; i < l.points.size(); ++i)
      total += std::hypot(l.points[i].x - l.points[i - 1].x, l.points[i].y - l.points[i - 1].y);
  }
  return total;
}

// One face at the edge from (0,0,0) to (0,1,0): it reaches out from the edge in the direction finDeg
// and its normal points to normalDeg, both angles in the x-z plane from +x towards +z. The viewer
// looks down from +z.
struct TFin {
  double finDeg, normalDeg;
};

struct TEdgeCase {
  const char *name;
  std::vector<TFin> faces;
  bool drawn;
};

void PrintTo(const TEdgeCase &c, std::ostream *os) {
  *os << c.name;
}

class EdgeOfManyFaces : public ::testing::TestWithParam<TEdgeCase> {};

TEST_P(EdgeOfManyFaces, IsDrawnWhereSomeSolidHasAnEdge) {
  const TEdgeCase &c = GetParam();
  vislin::TScene scene;
  scene.meshFormat = true;
  scene.vertices = {{0, 0, 0}, {0, 1, 0}};
  vislin::TPolygonResults results;
  for (const TFin &f : c.faces) {
    const double fin = f.finDeg * kPi / 180, normal = f.normalDeg * kPi / 180;
    const TXyz tip{std::cos(fin), 0.5, std::sin(fin)};
    scene.vertices.push_back(tip);
    // The triangle (0,0,0), (0,1,0), tip has its normal at finDeg - 90 degrees; the other way round,
    // at finDeg + 90.
    const bool turned = std::cos(normal - (fin - kPi / 2)) < 0;
    int32_t ids[3] = {0, 1, static_cast<int32_t>(scene.vertices.size()) - 1};
    if (turned) std::swap(ids[0], ids[1]);
    scene.AddPolygon(ids, 3, false, 0, 0);
    results.Add(static_cast<int32_t>(scene.PolygonCount()) - 1, 4, 1, std::sin(normal) > 1e-9);
    TXY *points2d = results.LastPoints();
    for (int k = 0; k < 3; ++k) points2d[k] = {scene.vertices[ids[k]].x, scene.vertices[ids[k]].y};
    points2d[3] = points2d[0];
    results.LastMask()[0] = 1.0;
  }
  // Pieces of the edge itself, from (0,0) to (0,1) in the drawing; other edges of the faces may
  // run along it there.
  const vislin::TDrawing d = vislin::FeatureDrawing(scene, results, 30);
  int pieces = 0;
  for (const vislin::TPolylines *lines : {&d.visible, &d.hidden}) {
    for (const vislin::TPolyline &l : *lines) {
      const TXY &p = l.points.front(), &q = l.points.back();
      pieces += l.points.size() == 2 && p.x == 0 && q.x == 0 && std::fabs(p.y - q.y) == 1;
    }
  }
  EXPECT_EQ(pieces, c.drawn ? 1 : 0);
}

// Cross-sections through the edge.
INSTANTIATE_TEST_SUITE_P(
    FeatureEdges, EdgeOfManyFaces,
    ::testing::Values(
        // Two boxes face to face, written with the wall between them: their top runs flat across
        // the edge, and the two faces of the wall lie back to back.
        TEdgeCase{"top_over_the_wall_between_two_boxes", {{180, 90}, {0, 90}, {270, 0}, {270, 180}}, false},
        // The same with the top bent by 20 degrees, less than the crease angle.
        TEdgeCase{"gently_bent_top_over_a_wall", {{190, 100}, {-10, 80}, {270, 0}, {270, 180}}, false},
        // A tessellated round bar lying on a plate: its facets meet at 20 degrees along the line where
        // it rests.
        TEdgeCase{"round_bar_resting_on_a_plate", {{180, 90}, {0, 90}, {10, -80}, {170, 260}}, false},
        // Two boxes touching along an edge only: the edge is an edge of both.
        TEdgeCase{"boxes_touching_along_an_edge", {{180, 90}, {270, 0}, {0, 270}, {90, 180}}, true},
        // A box standing on one of its edges on a plate.
        TEdgeCase{"box_standing_on_an_edge", {{180, 90}, {0, 90}, {45, -45}, {135, 225}}, true},
        // A single face standing on a plate (a sheet with one side written): three faces.
        TEdgeCase{"wall_on_a_plate", {{180, 90}, {0, 90}, {90, 0}}, true},
        // A top bent by 20 degrees that turns away from the viewer at the edge: an outline.
        TEdgeCase{"top_turning_away_over_a_wall", {{100, 10}, {260, 350}, {180, 270}, {180, 90}}, true},
        // The wall between two boxes face to face, at the diagonal of its faces: four faces in one
        // plane.
        TEdgeCase{
            "diagonal_of_the_wall_between_two_boxes", {{90, 0}, {90, 180}, {270, 0}, {270, 180}}, false},
        // A sheet without thickness, both its sides written, standing on a plate.
        TEdgeCase{"sheet_standing_on_a_plate", {{180, 90}, {0, 90}, {90, 0}, {90, 180}}, true},
        // A face written twice standing on a plate.
        TEdgeCase{"face_written_twice_on_a_plate", {{180, 90}, {0, 90}, {90, 0}, {90, 0}}, true}),
    [](const ::testing::TestParamInfo<TEdgeCase> &param) { return std::string(param.param.name); });

// An OBJ file of axis-parallel boxes, each face two triangles counter-clockwise from outside, with
// equal vertices written once, as an exporter does that puts solids which touch into one mesh.
std::string BoxesObj(const std::vector<std::array<double, 6>> &boxes) {
  std::string vertices, faces;
  std::map<std::tuple<double, double, double>, int> index;
  auto id = [&](double x, double y, double z) {
    auto at = index.find({x, y, z});
    if (at != index.end()) return at->second;
    const int n = static_cast<int>(index.size()) + 1;
    index[{x, y, z}] = n;
    char line[96];
    std::snprintf(line, sizeof line, "v %g %g %g\n", x, y, z);
    vertices += line;
    return n;
  };
  for (const auto &b : boxes) {
    auto corner = [&](int i, int j, int k) { return id(b[i ? 3 : 0], b[j ? 4 : 1], b[k ? 5 : 2]); };
    const int quads[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
    for (const auto &q : quads) {
      int v[4];
      for (int k = 0; k < 4; ++k) v[k] = corner(q[k][0], q[k][1], q[k][2]);
      faces += "f " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
      faces += "f " + std::to_string(v[0]) + " " + std::to_string(v[2]) + " " + std::to_string(v[3]) + "\n";
    }
  }
  return vertices + faces;
}

TEST(FeatureEdges, BoxesThatTouchShowNoSeamsButTheirEdges) {
  // A = [0,1]^3 and B = [1,2]x[0,1]x[0,1] face to face; C = [2,3]x[1,2]x[0,1] touches B along the
  // vertical edge x = 2, y = 1 only. Seen from the front (-y), the right (+x) and above, the wall
  // x = 1 between A and B is no edge of the drawing: not its top and front seams across the flat
  // faces (visible), not its bottom and back seams (hidden), not its diagonal. The edge where B and
  // C touch is the inner corner between B's right face and C's front face: drawn, and visible.
  const vislin::TScene scene =
      vislin::ReadObj(BoxesObj({{0, 0, 0, 1, 1, 1}, {1, 0, 0, 2, 1, 1}, {2, 1, 0, 3, 2, 1}}), "boxes.obj");
  const vislin::TOptions o =
      Options({"boxes.obj", "--view-dir", "-0.5,1,-0.7", "--up", "0,0,1", "--stats", "--hidden"});
  const vislin::TView view = vislin::MakeView(o.draw.view, scene);
  const vislin::TDrawResult r = vislin::Draw(scene, KeepResults(o.draw));
  ASSERT_EQ(r.polygons.size(), 36u);
  auto at = [&](double x, double y, double z) { return view.Project(view.ToEngine({x, y, z})); };
  struct TSegment {
    const char *name;
    TXyz a, b;
    double visible, hidden;  // expected drawn fractions of the segment's projected length
  };
  const TSegment segments[] = {
      {"top seam", {1, 0, 1}, {1, 1, 1}, 0, 0},
      {"front seam", {1, 0, 0}, {1, 0, 1}, 0, 0},
      {"bottom seam", {1, 0, 0}, {1, 1, 0}, 0, 0},
      {"back seam", {1, 1, 0}, {1, 1, 1}, 0, 0},
      {"diagonal of the wall", {1, 0, 0}, {1, 1, 1}, 0, 0},
      {"edge where B and C touch", {2, 1, 0}, {2, 1, 1}, 1, 0},
      {"front top edge of A", {0, 0, 1}, {1, 0, 1}, 1, 0},
      {"front top edge of B", {1, 0, 1}, {2, 0, 1}, 1, 0},
  };
  // Draw joins pieces that meet; cut into single segments, the drawing shows its edges one by one.
  const vislin::TDrawing cut = vislin::WithoutDuplicateSegments(r.drawing, 0);
  for (const TSegment &s : segments) {
    const TXY p = at(s.a.x, s.a.y, s.a.z), q = at(s.b.x, s.b.y, s.b.z);
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    EXPECT_NEAR(LengthAlong(cut.visible, p, q), s.visible * len, 1e-9 * len) << s.name;
    EXPECT_NEAR(LengthAlong(cut.hidden, p, q), s.hidden * len, 1e-9 * len) << s.name;
  }
}

TEST(FeatureEdges, APartKeepsEveryLineWithTheCleaningOn) {
  // A long thin beam behind a wall: its edges go behind the wall and come out again, so that the
  // hidden stretches end on the wall's visible outline and the visible ones where the wall cuts
  // them off. The edges are long, the mean edge length large: none of these is a tick or a speck,
  // and the cleaning, on by default, leaves every line as it is.
  const vislin::TScene scene =
      vislin::ReadObj(BoxesObj({{-3, 1, 0, 3, 1.4, 0.4}, {-0.5, 0, -0.5, 0.5, 0.3, 1.2}}), "beam.obj");
  const vislin::TOptions cleaned =
      Options({"beam.obj", "--view-dir", "-0.5,1,-0.7", "--up", "0,0,1", "--hidden", "--stats"});
  ASSERT_EQ(cleaned.draw.tickLength, 2);
  vislin::TOptions kept = cleaned;
  kept.draw.tickLength = 0;
  const vislin::TDrawResult on = vislin::Draw(scene, cleaned.draw), off = vislin::Draw(scene, kept.draw);
  const auto length = [](const vislin::TPolylines &lines) {
    double total = 0;
    for (const vislin::TPolyline &l : lines)
      for (size_t i = 1; i < l.points.size(); ++i)
        total += std::hypot(l.points[i].x - l.points[i - 1].x, l.points[i].y - l.points[i - 1].y);
    return total;
  };
  ASSERT_GT(length(off.drawing.hidden), 0);
  EXPECT_NEAR(length(on.drawing.visible), length(off.drawing.visible), 1e-9 * length(off.drawing.visible));
  EXPECT_NEAR(length(on.drawing.hidden), length(off.drawing.hidden), 1e-9 * length(off.drawing.hidden));
  EXPECT_EQ(on.drawing.hidden.size(), off.drawing.hidden.size());
}

// The boxes as binary-free ASCII STL with six decimals, as a CAD program exports a union of solids
// into one mesh: every facet repeats its corners, which the reader makes one vertex where they are
// equal, so that an edge where two boxes touch is shared by four facets.
std::string BoxesStl(const std::vector<std::array<double, 6>> &boxes) {
  std::string stl = "solid boxes\n";
  const std::string obj = BoxesObj(boxes);
  std::vector<std::string> vertices;
  for (size_t at = 0; (at = obj.find("v ", at)) != std::string::npos && (at == 0 || obj[at - 1] == '\n');
       at += 2) {
    double x, y, z;
    std::sscanf(obj.c_str() + at, "v %lf %lf %lf", &x, &y, &z);
    char corner[96];
    std::snprintf(corner, sizeof corner, "vertex %.6f %.6f %.6f\n", x, y, z);
    vertices.push_back(corner);
  }
  for (size_t at = 0; (at = obj.find("\nf ", at)) != std::string::npos; ++at) {
    int a, b, c;
    std::sscanf(obj.c_str() + at + 1, "f %d %d %d", &a, &b, &c);
    stl += "facet normal 0 0 0\nouter loop\n" + vertices[static_cast<size_t>(a - 1)] +
           vertices[static_cast<size_t>(b - 1)] + vertices[static_cast<size_t>(c - 1)] +
           "endloop\nendfacet\n";
  }
  return stl + "endsolid boxes\n";
}

TEST(FeatureEdges, TheSeamWhereSolidsOfAnStlFileTouchIsDrawn) {
  // A = [0,2] x [0,2] x [0,1] and B = [2,4] x [2,4] x [0,1] touch along the edge x = y = 2, the inner
  // corner between A's right and B's front face in the default view (from the front, the right and
  // above): drawn, visible. D = [-2,0] x [0,2] x [0,1] lies face to face with A: the seams of the
  // wall between them across the flat front and top are no lines.
  vdtest::TempDir dir;
  const std::string part =
      dir.Write("boxes.stl", BoxesStl({{0, 0, 0, 2, 2, 1}, {2, 2, 0, 4, 4, 1}, {-2, 0, 0, 0, 2, 1}}));
  vislin::TDrawOptions o;
  o.hidden = true;
  const vislin::TScene scene = vislin::ReadScene(part);
  ASSERT_EQ(scene.PolygonCount(), 36u);
  const vislin::TView view = vislin::MakeView(o.view, scene);
  const vislin::TDrawResult r = vislin::Draw(scene, o);
  const vislin::TDrawing cut = vislin::WithoutDuplicateSegments(r.drawing, 0);
  const auto at = [&](double x, double y, double z) { return view.Project(view.ToEngine({x, y, z})); };
  const TXY seam0 = at(2, 2, 0), seam1 = at(2, 2, 1);
  const double seam = std::hypot(seam1.x - seam0.x, seam1.y - seam0.y);
  EXPECT_NEAR(LengthAlong(cut.visible, seam0, seam1), seam, 1e-9 * seam);
  for (const auto &wall :
       {std::array<TXyz, 2>{{{0, 0, 0}, {0, 0, 1}}}, std::array<TXyz, 2>{{{0, 0, 1}, {0, 2, 1}}}}) {
    const TXY p = at(wall[0].x, wall[0].y, wall[0].z), q = at(wall[1].x, wall[1].y, wall[1].z);
    EXPECT_EQ(LengthAlong(cut.visible, p, q) + LengthAlong(cut.hidden, p, q), 0);
  }
}

}  // namespace

// A cone of 24 facets on a flat plate, its apex set off the axis so that the facets meet the
// plate at 27 to 34 degrees, about the 30 degrees of the crease angle (as where a flat face meets
// a tessellated cone). The seam is one crease and is drawn whole; the cone's own edges, whose facets
// meet at a few degrees, stay smooth.
TEST(FeatureEdges, ASeamWhoseAngleWaversAboutTheCreaseAngleIsDrawnWhole) {
  constexpr int n = 24;
  std::string obj;
  char line[128];
  auto vertex = [&](double x, double y, double z) {
    std::snprintf(line, sizeof line, "v %.17g %.17g %.17g\n", x, y, z);
    obj += line;
  };
  for (int k = 0; k < n; ++k)
    vertex(std::cos(2 * kPi * k / n), std::sin(2 * kPi * k / n), 0);  // 1 .. n: base
  for (int k = 0; k < n; ++k)
    vertex(3 * std::cos(2 * kPi * k / n), 3 * std::sin(2 * kPi * k / n), 0);  // plate rim
  vertex(0.15, 0, 0.5724);                                                    // the apex, 2n + 1
  for (int k = 0; k < n; ++k) {
    const int b0 = 1 + k, b1 = 1 + (k + 1) % n, o0 = n + 1 + k, o1 = n + 1 + (k + 1) % n;
    obj += "f " + std::to_string(b0) + " " + std::to_string(o0) + " " + std::to_string(o1) + " " +
           std::to_string(b1) + "\n";
    obj += "f " + std::to_string(b0) + " " + std::to_string(b1) + " " + std::to_string(2 * n + 1) + "\n";
  }
  const vislin::TScene scene = vislin::ReadObj(obj, "cone.obj");
  const vislin::TOptions o =
      Options({"cone.obj", "--view-dir", "0.2,0.3,-1", "--up", "0,1,0", "--hidden", "--stats"});
  const vislin::TView view = vislin::MakeView(o.draw.view, scene);
  const vislin::TDrawResult r = vislin::Draw(scene, o.draw);
  const vislin::TDrawing cut = vislin::WithoutDuplicateSegments(r.drawing, 0);
  auto at = [&](double x, double y, double z) { return view.Project(view.ToEngine({x, y, z})); };
  int seamDrawn = 0, coneEdgesDrawn = 0;
  for (int k = 0; k < n; ++k) {
    const double a0 = 2 * kPi * k / n, a1 = 2 * kPi * (k + 1) / n;
    const TXY p = at(std::cos(a0), std::sin(a0), 0), q = at(std::cos(a1), std::sin(a1), 0);
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    seamDrawn += LengthAlong(cut.visible, p, q) + LengthAlong(cut.hidden, p, q) > (1 - 1e-9) * len;
    const TXY apex = at(0.15, 0, 0.5724);
    coneEdgesDrawn += LengthAlong(cut.visible, p, apex) + LengthAlong(cut.hidden, p, apex) > 0;
  }
  EXPECT_EQ(seamDrawn, n);
  EXPECT_EQ(coneEdgesDrawn, 0);
}
