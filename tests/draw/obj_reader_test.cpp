// Reading Wavefront OBJ meshes into scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FaceSplit.h"
#include "ObjReader.h"
#include "draw/mesh_checks.h"
#include "draw/scene_copy.h"
#include "vislin/drawing.h"

namespace {

using scene_copy::TPolygonCopy;
using vislin::TReadError;
using vislin::TScene;

const char *const kCubeVertices =
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n"
    "v 0 0 1\n"
    "v 1 0 1\n"
    "v 1 1 1\n"
    "v 0 1 1\n";

std::vector<std::vector<int32_t>> IdsOf(const TScene &scene) {
  std::vector<std::vector<int32_t>> ids;
  for (const TPolygonCopy &p : scene_copy::Polygons(scene)) ids.push_back(p.vertexIds);
  return ids;
}

TEST(ReadObj, CubeOfQuadsSharesVerticesAndFacesOutwards) {
  const std::string text = std::string(kCubeVertices) +
                           "f 1 4 3 2\n"
                           "f 5 6 7 8\n"
                           "f 1 2 6 5\n"
                           "f 2 3 7 6\n"
                           "f 3 4 8 7\n"
                           "f 4 1 5 8\n";
  const TScene scene = vislin::ReadObj(text, "cube.obj");
  EXPECT_TRUE(scene.meshFormat);
  EXPECT_TRUE(scene.counterClockwiseFront);
  EXPECT_EQ(scene.facesRead, 6);
  ASSERT_EQ(scene.vertices.size(), 8u);
  EXPECT_EQ(scene.vertices[6].x, 1);
  EXPECT_EQ(scene.vertices[6].z, 1);
  const std::vector<std::vector<int32_t>> expected = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                      {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  EXPECT_EQ(IdsOf(scene), expected);
  for (size_t i = 0; i < scene.PolygonCount(); ++i) {
    const TPolygonCopy p = scene_copy::Copy(scene.Polygon(i));
    EXPECT_EQ(p.face, static_cast<int32_t>(i + 1));
    EXPECT_EQ(p.line, static_cast<int32_t>(i + 9));
    EXPECT_FALSE(p.hole);
    EXPECT_EQ(p.internalEdge, std::vector<bool>(4, false));
    ASSERT_EQ(p.points.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(p.points[k].y, scene.vertices[p.vertexIds[k]].y);
    // Points in file order: counter-clockwise seen from outside the cube.
    const TXyz n = vislin::NewellNormal(p.points);
    const TXyz away{p.points[0].x - 0.5, p.points[0].y - 0.5, p.points[0].z - 0.5};
    EXPECT_GT(mesh_checks::Dot(n, away), 0) << "face " << i + 1;
  }
}

TEST(ReadObj, CubeOfTrianglesSharesVertices) {
  const std::string text = std::string(kCubeVertices) +
                           "f 1 4 3\nf 1 3 2\n"
                           "f 5 6 7\nf 5 7 8\n"
                           "f 1 2 6\nf 1 6 5\n"
                           "f 2 3 7\nf 2 7 6\n"
                           "f 3 4 8\nf 3 8 7\n"
                           "f 4 1 5\nf 4 5 8\n";
  const TScene scene = vislin::ReadObj(text, "cube.obj");
  EXPECT_EQ(scene.facesRead, 12);
  ASSERT_EQ(scene.PolygonCount(), 12u);
  EXPECT_EQ(scene.vertices.size(), 8u);
  std::vector<int32_t> uses(8, 0);
  for (const TPolygonCopy &p : scene_copy::Polygons(scene)) {
    EXPECT_EQ(p.internalEdge, std::vector<bool>(3, false));
    for (const int32_t id : p.vertexIds) ++uses[id];
  }
  EXPECT_EQ(uses, (std::vector<int32_t>{5, 4, 5, 4, 5, 4, 5, 4}));
  EXPECT_EQ(scene_copy::Copy(scene.Polygon(11)).vertexIds, (std::vector<int32_t>{3, 4, 7}));
  EXPECT_EQ(scene_copy::Copy(scene.Polygon(11)).line, 20);
}

TEST(ReadObj, AcceptsEveryFormOfVertexReference) {
  const std::string vertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";
  const std::vector<std::string> faces = {
      "f 1 2 3",    "f 1/1 2/1 3/1",       "f 1//1 2//1 3//1", "f 1/1/1 2/1/1 3/1/1",
      "f -3 -2 -1", "f -3/1 -2//1 +3/1/1", "f -3/-1/-1 2 3",   "f\t1  2\t3   # a comment",
      "f 1 2 3\r",
  };
  for (const std::string &face : faces) {
    SCOPED_TRACE(face);
    const TScene scene = vislin::ReadObj(vertices + face + "\n", "forms.obj");
    ASSERT_EQ(scene.PolygonCount(), 1u);
    EXPECT_EQ(scene_copy::Copy(scene.Polygon(0)).vertexIds, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(scene_copy::Copy(scene.Polygon(0)).line, 6);
  }
}

TEST(ReadObj, NegativeIndicesCountBackFromTheLastVertexReadSoFar) {
  const TScene scene = vislin::ReadObj(
      "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
      "f -3 -2 -1\n"
      "v 0 0 1\n"
      "f -1 -3 -2\n",
      "relative.obj");
  EXPECT_EQ(IdsOf(scene), (std::vector<std::vector<int32_t>>{{0, 1, 2}, {3, 1, 2}}));
}

TEST(ReadObj, JoinsContinuedLinesAndIgnoresOtherStatements) {
  const std::string text =
      "\xEF\xBB\xBF# exported by hand\r\n"  // 1
      "mtllib scene.mtl\r\n"                // 2
      "o thing\r\n"                         // 3
      "v 0 0 \\\r\n"                        // 4
      "  +2.5e0\r\n"                        // 5
      "v 1 0 0 1.0\r\n"                     // 6: weight
      "v 0 1 0 0.5 0.5 0.5\r\n"             // 7: colour
      "# a comment ending in a backslash \\\r\n"
      "v 1 1 -2.5\r\n"  // 9: not swallowed by the comment; in the plane of the first three
      "g part \\\r\n"   // 10
      "f 9 9 9\r\n"     // 11: part of the group statement
      "vt 0.5 0.5\r\nvn 0 0 1\r\ns off\r\nusemtl red\r\n"
      "\r\n"
      "l 1 2\r\np 3\r\n"
      "f 1/1/1 \\\r\n"  // 19
      "2/1/1 \\\r\n"
      "4/1/1 3/1/1\r\n";
  const TScene scene = vislin::ReadObj(text, "mixed.obj");
  ASSERT_EQ(scene.vertices.size(), 4u);
  EXPECT_EQ(scene.vertices[0].z, 2.5);
  EXPECT_EQ(scene.vertices[1].x, 1);
  EXPECT_EQ(scene.vertices[2].y, 1);
  EXPECT_EQ(scene.vertices[3].z, -2.5);
  EXPECT_EQ(scene.facesRead, 1);
  ASSERT_EQ(scene.PolygonCount(), 1u);
  EXPECT_EQ(scene_copy::Copy(scene.Polygon(0)).vertexIds, (std::vector<int32_t>{0, 1, 3, 2}));
  EXPECT_EQ(scene_copy::Copy(scene.Polygon(0)).line, 19);
}

TEST(ReadObj, ReportsErrorsWithLineAndFace) {
  struct TCase {
    std::string text;
    int32_t line, face;
    std::string message;
  };
  const std::string cube = kCubeVertices;  // lines 1 to 8
  const std::vector<TCase> cases = {
      {"v 1 x 3\n", 1, 0, "malformed number 'x'"},
      {"v 1..5 0 0\n", 1, 0, "malformed number '1..5'"},
      {"v +-1 0 0\n", 1, 0, "malformed number '+-1'"},
      {"v 0 0 0\nv 1 2\n", 2, 0, "'v' with 2 coordinates, 3 needed"},
      {"v 0 0 0\nv\n", 2, 0, "'v' with 0 coordinates, 3 needed"},
      {"v 1 nan 3\n", 1, 0, "non-finite number 'nan'"},
      {"v -inf 0 0\n", 1, 0, "non-finite number '-inf'"},
      {"v 1e999 0 0\n", 1, 0, "non-finite number '1e999'"},
      {"v 0 0 \\\n 0x1 \n", 2, 0, "malformed number '0x1'"},
      {cube + "f 1 2 3\nf 1 2 0\n", 10, 2, "vertex index 0 is invalid (indices start at 1)"},
      {cube + "f 1 2 9\n", 9, 1, "vertex index 9 out of range (8 vertices)"},
      {cube + "f -9 1 2\n", 9, 1, "vertex index -9 out of range (8 vertices)"},
      {"v 0 0 0\nf 1 2 3\nv 1 0 0\nv 0 1 0\n", 2, 1, "vertex index 2 out of range (1 vertex)"},
      {cube + "f 1 2 \\\n  3 \\\n 9\n", 11, 1, "vertex index 9 out of range (8 vertices)"},
      {cube + "f 1 2 3\n\nf 1 2\n", 11, 2, "face with 2 vertices, at least 3 needed"},
      {cube + "f\n", 9, 1, "face with 0 vertices, at least 3 needed"},
      {cube + "f 1/x 2 3\n", 9, 1, "malformed face vertex '1/x'"},
      {cube + "f 1 2/ 3\n", 9, 1, "malformed face vertex '2/'"},
      {cube + "f 1 2 3/1/1/1\n", 9, 1, "malformed face vertex '3/1/1/1'"},
      {cube + "f 1 2 a\n", 9, 1, "malformed vertex index 'a'"},
      {cube + "f 1 2 //3\n", 9, 1, "malformed vertex index '//3'"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.text);
    try {
      vislin::ReadObj(c.text, "bad.obj");
      ADD_FAILURE() << "no error";
    } catch (const TReadError &e) {
      EXPECT_EQ(e.file(), "bad.obj");
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.face(), c.face);
      const std::string where = "bad.obj:" + std::to_string(c.line) + ": " +
                                (c.face > 0 ? "face " + std::to_string(c.face) + ": " : "");
      EXPECT_EQ(e.what(), where + c.message);
    }
  }
}

// Faces are split when they are off their plane by more than 2e-9 times the diagonal of the
// bounding box of all vertices, and kept whole (even concave ones) otherwise.
TEST(ReadObj, SplitsOnlyFacesThatAreNotPlanar) {
  struct TCase {
    const char *name;
    std::string text;
    size_t pieces;
  };
  // An L-shaped hexagon in the tilted plane z = x / 2 + y / 4, with its reflex corner at vertex 3;
  // vertex 1 cannot see vertex 4, so a fan from it would not cover the face.
  const std::string hexagon = "v 2 0 1\nv 2 1 1.25\nv 1 1 0.75\nv 1 2 1\nv 0 2 0.5\nv 0 0 0\n";
  const std::string lifted = "v 2 0 1\nv 2 1 1.5\nv 1 1 0.75\nv 1 2 1\nv 0 2 0.5\nv 0 0 0\n";
  // A unit square with corner 3 lifted: it lies a quarter of the lift off its plane, against a
  // tolerance of 2.8e-9 (diagonal sqrt(2)), or 3.5e-8 with a far vertex widening the box.
  const auto square = [](const char *lift) {
    return std::string("v 0 0 0\nv 1 0 0\nv 1 1 ") + lift + "\nv 0 1 0\n";
  };
  const std::vector<TCase> cases = {
      {"non-planar quad", square("0.5") + "f 1 2 3 4\n", 2},
      {"concave planar hexagon", hexagon + "f 1 2 3 4 5 6\n", 1},
      {"concave non-planar hexagon", lifted + "f 1 2 3 4 5 6\n", 4},
      {"lift within tolerance", square("8e-9") + "f 1 2 3 4\n", 1},
      {"lift beyond tolerance", square("2e-8") + "f 1 2 3 4\n", 2},
      {"same lift in a larger scene", square("2e-8") + "v 10 10 10\nf 1 2 3 4\n", 1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = "# leading comment\n" + c.text;
    const TScene scene = vislin::ReadObj(text, "split.obj");
    EXPECT_EQ(scene.facesRead, 1);
    ASSERT_EQ(scene.PolygonCount(), c.pieces);
    const auto faceLine = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
    for (const TPolygonCopy &p : scene_copy::Polygons(scene)) {
      EXPECT_EQ(p.face, 1);
      EXPECT_EQ(p.line, faceLine);
    }
    if (c.pieces == 1) {
      const TPolygonCopy whole = scene_copy::Copy(scene.Polygon(0));
      EXPECT_EQ(whole.points.size(), whole.vertexIds.size());
      EXPECT_EQ(whole.internalEdge, std::vector<bool>(whole.points.size(), false));
    } else {
      // The face's vertices are 0 to pieces + 1, in order.
      std::vector<int32_t> faceIds;
      for (size_t i = 0; i < c.pieces + 2; ++i) faceIds.push_back(static_cast<int32_t>(i));
      mesh_checks::ExpectSplitFace(scene_copy::Polygons(scene), faceIds, scene.vertices);
    }
  }
}

// A quad of a torus of radii 3 and 1 (48 x 24 quads, as examples/torus.obj), its corners written
// with the format, the last corner lifted by lift along z; and, as the face, 'f 1 2 3 4'.
std::string TorusQuad(const char *format, double lift = 0) {
  const double pi = 3.14159265358979323846;
  std::string text;
  for (const auto &[i, j] : {std::pair<int, int>{5, 3}, {6, 3}, {6, 4}, {5, 4}}) {
    const double a = 2 * pi * i / 48, b = 2 * pi * j / 24;
    const double xyz[3] = {(3 + std::cos(b)) * std::cos(a), (3 + std::cos(b)) * std::sin(a),
                           std::sin(b) + (i == 5 && j == 4 ? lift : 0)};
    text += "v";
    for (const double c : xyz) {
      char number[64];
      std::snprintf(number, sizeof number, format, c);
      text += std::string(" ") + number;
    }
    text += "\n";
  }
  return text + "f 1 2 3 4\n";
}

// Faces planar but for the rounding of their numbers are kept whole: their corners lie within two
// units of the last place written of their plane. Faces bent by more are split, however their
// numbers are written.
TEST(ReadObj, KeepsFacesWholeThatOnlyTheRoundingOfTheirNumbersBends) {
  struct TCase {
    const char *name;
    std::string text;
    size_t pieces;
  };
  // The quad, written with six decimals, lies off its plane by more than the bound for exact
  // numbers: rounding bends it.
  {
    const TScene exact = vislin::ReadObj(TorusQuad("%.17g"), "exact.obj");
    const TScene rounded = vislin::ReadObj(TorusQuad("%.6f"), "rounded.obj");
    std::vector<TXyz> corners;
    for (size_t k = 0; k < 4; ++k) corners.push_back(rounded.Polygon(0).Point(k));
    ASSERT_GT(vislin::PlaneDeviation(corners), 10 * vislin::PlanarityTolerance(rounded.vertices));
    ASSERT_EQ(exact.PolygonCount(), 1u);
  }
  const std::vector<TCase> cases = {
      {"six decimals", TorusQuad("%.6f"), 1},
      {"six significant digits", TorusQuad("%g"), 1},
      {"single precision floats printed in full", TorusQuad("%.9g"), 1},
      {"six decimals, a corner lifted by forty units of the last place", TorusQuad("%.6f", 4e-5), 2},
      {"six decimals, twisted", TorusQuad("%.6f", 0.01), 2},
      {"six significant digits, twisted", TorusQuad("%g", 0.01), 2},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vislin::ReadObj(c.text, "quad.obj").PolygonCount(), c.pieces);
  }
}

TEST(ReadObj, TheExampleTorusKeepsItsQuads) {
  // Its vertices are written with six decimals; all 1,152 quads are planar up to that rounding.
  const TScene torus = vislin::ReadScene(std::string(VISLIN_SOURCE_DIR) + "/examples/torus.obj");
  EXPECT_EQ(torus.facesRead, 1152);
  EXPECT_EQ(torus.PolygonCount(), 1152u);
}

}  // namespace
