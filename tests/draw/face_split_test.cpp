// Planarity measure, tolerance and triangulation of mesh faces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CoordinatePrecision.h"
#include "FaceSplit.h"
#include "draw/mesh_checks.h"
#include "draw/scene_copy.h"

namespace {

using vislin::TScene;

using mesh_checks::ExpectTiling;

// An L-shaped hexagon, counter-clockwise seen from +z, with its reflex corner at point 2. Point 0
// cannot see point 3, so a fan from point 0 would not cover it.
std::vector<TXyz> LShape(double liftOfPoint1 = 0) {
  return {{2, 0, 0}, {2, 1, liftOfPoint1}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}};
}

TEST(PlanarityTolerance, IsTwoBillionthsOfTheBoundingBoxDiagonal) {
  EXPECT_EQ(vislin::PlanarityTolerance({}), 0);
  EXPECT_DOUBLE_EQ(vislin::PlanarityTolerance({{1, 1, 1}, {4, 2, 13}, {2, 5, 1}}), 2e-9 * 13);
}

TEST(CoordinatePrecision, TheDigitsOfAFilesNumbersTellHowTheyWereWritten) {
  struct TCase {
    const char *name;
    std::vector<std::string> numbers;
    double decimalUnit, significantUnit;
  };
  const std::vector<TCase> cases = {
      // Trailing zeros after the point: a fixed number of decimals.
      {"six decimals", {"20.000000", "-7.228360", "0.000000", "1.500000"}, 1e-6, 0},
      {"three decimals", {"1.500", "-0.250", "12.125"}, 1e-3, 0},
      // No trailing zeros: as many significant digits as the longest numbers have.
      {"six significant digits", {"20", "-7.22836", "0.5", "1.23457e-05", "0"}, 0, 1e-5},
      {"seventeen significant digits", {"0.10000000000000001", "7.2283600000000003"}, 0, 1e-16},
      {"with exponents", {"1.500000e+01", "-2.000000e-03"}, 0, 1e-6},
      // Short numbers are exact.
      {"written by hand", {"1", "0.5", "-1.25", "2e-8", "10"}, 0, 0},
      {"nothing", {}, 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    vislin::TDigitCounter digits;
    for (const std::string &n : c.numbers) digits.Note(n);
    const vislin::TCoordinatePrecision p = digits.Precision();
    EXPECT_DOUBLE_EQ(p.decimalUnit, c.decimalUnit);
    EXPECT_DOUBLE_EQ(p.significantUnit, c.significantUnit);
  }
}

TEST(Planarity, FollowsTheRoundingOfTheNumbersWithinTheEnginesReach) {
  // Vertices spanning a box of diagonal 130 (0..120, 0..40, 0..30).
  const std::vector<TXyz> vertices = {{0, 0, 0}, {120, 40, 30}};
  const std::vector<TXyz> near = {{1, 2, 3}, {2, 2, 3}, {2, 3, 3.5}}, far = {{1, 2, 3}, {95, 2, 3}};
  struct TCase {
    const char *name;
    vislin::TCoordinatePrecision precision;
    const std::vector<TXyz> &face;
    double bound;
  };
  const std::vector<TCase> cases = {
      {"exact", {}, near, 2e-9 * 130},
      {"six decimals", {1e-6, 0, 10}, near, 2e-6},
      {"six decimals far out", {1e-6, 0, 10}, far, 2e-6},
      // Two units of the sixth significant digit at the leading digit of the largest coordinate.
      {"six significant digits", {0, 1e-5, 10}, near, 2e-5},
      {"six significant digits far out", {0, 1e-5, 10}, far, 2e-4},
      {"single precision", vislin::TCoordinatePrecision::SinglePrecision(), far, 2 * 0x1p-23 * 64},
      // Never below the bound of exact numbers, never beyond 1e-5 of the diagonal.
      {"seventeen significant digits", {0, 1e-16, 10}, near, 2e-9 * 130},
      {"two decimals", {1e-2, 0, 10}, near, 1e-5 * 130},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(vislin::TPlanarity(vertices, c.precision).Of(c.face), c.bound);
  }
  EXPECT_EQ(vislin::TPlanarity(1e-3).Of(far), 1e-3);
}

TEST(NewellNormal, IsTwiceTheVectorAreaOnTheCounterClockwiseSide) {
  const TXyz n = vislin::NewellNormal({{5, 5, 7}, {6, 5, 7}, {6, 6, 7}, {5, 6, 7}});
  EXPECT_DOUBLE_EQ(n.x, 0);
  EXPECT_DOUBLE_EQ(n.y, 0);
  EXPECT_DOUBLE_EQ(n.z, 2);
}

TEST(PlaneDeviation, MeasuresDistanceFromTheCentroidPlane) {
  // Planar (tilted) faces deviate by rounding only; a saddle by 0.5 / sqrt(6): its Newell normal is
  // (-1, -1, 2) and its corners lie 0.5 above or below the centroid along it.
  EXPECT_LT(vislin::PlaneDeviation({{0, 0, 0}, {1, 0, 0.3}, {1, 1, 0.7}, {0, 1, 0.4}}), 1e-15);
  EXPECT_NEAR(vislin::PlaneDeviation({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}), 0.5 / std::sqrt(6.0),
              1e-15);
  EXPECT_EQ(vislin::PlaneDeviation({{0, 0, 0}, {1, 0, 5}, {1, 1, 1}}), 0);  // triangles are planar
}

TEST(Triangulate, CoversConvexAndConcavePolygons) {
  const std::vector<std::vector<TXyz>> polygons = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
      LShape(),
      LShape(0.5),
      // A comb standing in the x-z plane, seen from -y: three teeth, many reflex corners.
      {{0, 0, 0},
       {0, 0, 3},
       {1, 0, 3},
       {1, 0, 1},
       {2, 0, 1},
       {2, 0, 3},
       {3, 0, 3},
       {3, 0, 1},
       {4, 0, 1},
       {4, 0, 3},
       {5, 0, 3},
       {5, 0, 0}},
  };
  for (size_t i = 0; i < polygons.size(); ++i) {
    SCOPED_TRACE("polygon " + std::to_string(i));
    ExpectTiling(polygons[i], vislin::Triangulate(polygons[i]));
  }
}

TEST(Triangulate, FallsBackToAFanWithoutArea) {
  const std::vector<std::array<int32_t, 3>> fan = {{0, 1, 2}, {0, 2, 3}};
  EXPECT_EQ(vislin::Triangulate({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), fan);
  // A figure eight: its two halves turn opposite ways and cancel out.
  EXPECT_EQ(vislin::Triangulate({{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}), fan);
}

TScene SceneWithVertices(const std::vector<TXyz> &points) {
  TScene scene;
  scene.vertices = points;
  return scene;
}

TEST(AddFace, KeepsFacesWithinToleranceWhole) {
  struct TCase {
    const char *name;
    std::vector<TXyz> points;
    double tolerance;
  };
  const std::vector<TCase> cases = {
      {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0},
      {"planar concave hexagon", LShape(), 0},
      {"lift below tolerance", LShape(1e-9), 1e-9},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    TScene scene = SceneWithVertices(c.points);
    std::vector<int32_t> ids;
    for (size_t i = 0; i < c.points.size(); ++i) ids.push_back(static_cast<int32_t>(c.points.size() - 1 - i));
    vislin::AddFace(scene, ids.data(), ids.size(), 7, 3, c.tolerance);
    ASSERT_EQ(scene.PolygonCount(), 1u);
    const scene_copy::TPolygonCopy p = scene_copy::Copy(scene.Polygon(0));
    EXPECT_EQ(p.vertexIds, ids);
    ASSERT_EQ(p.points.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(p.points[i].x, c.points[ids[i]].x);
    EXPECT_EQ(p.internalEdge, std::vector<bool>(ids.size(), false));
    EXPECT_FALSE(p.hole);
    EXPECT_EQ(p.line, 7);
    EXPECT_EQ(p.face, 3);
  }
}

TEST(AddFace, SplitsNonPlanarFacesMarkingTheDiagonals) {
  // Vertex ids run backwards, so that positions in the face differ from vertex ids.
  TScene scene = SceneWithVertices(LShape(0.25));
  const std::vector<int32_t> ids = {5, 4, 3, 2, 1, 0};
  vislin::AddFace(scene, ids.data(), ids.size(), 9, 4, 1e-3);
  const std::vector<scene_copy::TPolygonCopy> pieces = scene_copy::Polygons(scene);
  ASSERT_EQ(pieces.size(), 4u);
  for (const scene_copy::TPolygonCopy &p : pieces) {
    EXPECT_EQ(p.line, 9);
    EXPECT_EQ(p.face, 4);
    EXPECT_FALSE(p.hole);
  }
  mesh_checks::ExpectSplitFace(pieces, ids, scene.vertices);
}

}  // namespace
