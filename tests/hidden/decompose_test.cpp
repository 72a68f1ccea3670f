#include "hidden/Decompose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

#include "geometry/ContourOps.h"
#include "support/CaseName.h"

namespace kv {
namespace {

using TRings = std::vector<TXyzPolygon>;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A point of the x-y plane.
TXyz P(double x, double y) {
  return TXyz{x, y, 0};
}

// Appends a copy of every ring to list.
void Fill(const TRings &rings, TlistOFxyzArray &list) {
  for (const TXyzPolygon &r : rings) {
    TGrowArray &a = list.AddArray();
    GrowArraySetCount(a, static_cast<int32_t>(r.size()));
    for (size_t i = 0; i < r.size(); ++i) GrowItems<TXyz>(a)[i] = r[i];
  }
}

// The arrays of list as working polygons.
TRings ToRings(const TlistOFxyzArray &list) {
  TRings r;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TGrowArray &a = list.Arrays(i);
    r.emplace_back(GrowItems<TXyz>(a), GrowItems<TXyz>(a) + a.Count);
  }
  return r;
}

// Decomposes rings and returns the pieces.
TRings Decompose(const TRings &rings) {
  TlistOFxyzArray face, out;
  Fill(rings, face);
  DecomposeFace(face, out);
  return ToRings(out);
}

// The area normal of a triangle (twice its area long).
TXyz TriangleNormal(const TXyz &a, const TXyz &b, const TXyz &c) {
  return XyzCross(XyzSub(b, a), XyzSub(c, a));
}

// The area of a triangle.
double TriangleArea(const TXyz &a, const TXyz &b, const TXyz &c) {
  return 0.5 * XyzLength(TriangleNormal(a, b, c));
}

// The perimeter of the triangle made of the first three points of t.
double Perimeter(const TXyzPolygon &t) {
  return XyzDistance(t[0], t[1]) + XyzDistance(t[1], t[2]) + XyzDistance(t[2], t[0]);
}

// Crossing-number test of q against poly in the x-y plane.
bool InsideXY(const TXyz &q, const TXyzPolygon &poly) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const TXyz &a = poly[i], &b = poly[j];
    if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

// True when q lies strictly inside the triangle in the x-y plane, whatever its winding.
bool InTriangleXY(const TXyz &q, const TXyzPolygon &t) {
  double s[3];
  for (int k = 0; k < 3; ++k) {
    const TXyz &a = t[k], &b = t[(k + 1) % 3];
    s[k] = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
  }
  return (s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0);
}

struct TDecomposeCase {
  const char *name;
  TRings face;        // ring 0 outer, then holes
  int32_t triangles;  // expected number of triangles; -1 where it depends on the bridges
  double area;        // area the triangles cover
  TRings open;        // regions inside the ring that must stay unfilled
};

// Shows a row by its name in test listings.
void PrintTo(const TDecomposeCase &row, std::ostream *os) {
  *os << row.name;
}

const TXyzPolygon kSquare{P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
const TXyzPolygon kHole{P(4, 4), P(4, 6), P(6, 6), P(6, 4)};  // runs against kSquare
const TXyzPolygon kWideRing{P(0, 0), P(20, 0), P(20, 10), P(0, 10)};
const TXyzPolygon kTallRing{P(0, -20), P(20, -20), P(20, 30), P(0, 30)};
const TXyzPolygon kDiamond{P(2, 5), P(3, 6), P(4, 5), P(3, 4)};
const TXyzPolygon kWedge{P(4.5, 5), P(8, 7), P(8, 3)};  // its tip faces the diamond's corner (4, 5)

const TDecomposeCase kDecomposeCases[] = {
    {"square", {kSquare}, 2, 100, {}},
    {"square given closed", {{P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)}}, 2, 100, {}},
    {"square wound clockwise", {{P(0, 10), P(10, 10), P(10, 0), P(0, 0)}}, 2, 100, {}},
    {"square with a repeated corner", {{P(0, 0), P(10, 0), P(10, 0), P(10, 10), P(0, 10)}}, 2, 100, {}},
    {"square with points on its edges",
     {{P(0, 0), P(5, 0), P(10, 0), P(10, 5), P(10, 10), P(5, 10), P(0, 10), P(0, 5)}},
     -1,
     100,
     {}},
    // Every corner of a face this small lies within 1e-5 of straight when measured by the area
    // normal's product; it must still be cut like any square.
    {"square 0.04 across", {{P(0, 0), P(0.04, 0), P(0.04, 0.04), P(0, 0.04)}}, 2, 0.0016, {}},
    {"L shape", {{P(0, 0), P(6, 0), P(6, 2), P(2, 2), P(2, 6), P(0, 6)}}, 4, 20, {}},
    {"comb",
     {{P(0, 0), P(5, 0), P(5, 4), P(4, 4), P(4, 1), P(3, 1), P(3, 4), P(2, 4), P(2, 1), P(1, 1), P(1, 4),
       P(0, 4)}},
     10,
     14,
     {}},
    // 9 points with the bridge's foot on the ring, one hole: 9 + 2 - 2 triangles.
    {"hole wound against the ring", {kSquare, kHole}, 9, 96, {kHole}},
    {"hole wound like the ring", {kSquare, {P(4, 4), P(6, 4), P(6, 6), P(4, 6)}}, -1, 96, {kHole}},
    {"two holes",
     {kWideRing, {P(2, 2), P(2, 4), P(4, 4), P(4, 2)}, {P(12, 5), P(12, 8), P(16, 8), P(16, 5)}},
     -1,
     184,
     {{P(2, 2), P(2, 4), P(4, 4), P(4, 2)}, {P(12, 5), P(12, 8), P(16, 8), P(16, 5)}}},
    {"three holes in a row",
     {{P(0, 0), P(30, 0), P(30, 10), P(0, 10)},
      {P(3, 4), P(3, 6), P(6, 6), P(6, 4)},
      {P(12, 4), P(12, 6), P(15, 6), P(15, 4)},
      {P(21, 4), P(21, 6), P(24, 6), P(24, 4)}},
     -1,
     282,
     {{P(3, 4), P(3, 6), P(6, 6), P(6, 4)},
      {P(12, 4), P(12, 6), P(15, 6), P(15, 4)},
      {P(21, 4), P(21, 6), P(24, 6), P(24, 4)}}},
    // The nearest feet on edges from the wedge lead through the diamond; the bridge must join the
    // two facing corners instead.
    {"holes with facing corners", {kTallRing, kDiamond, kWedge}, -1, 991, {kDiamond, kWedge}},
    {"hole touching the ring", {kSquare, {P(0, 5), P(3, 7), P(3, 3)}}, -1, 94, {{P(0, 5), P(3, 7), P(3, 3)}}},
    {"hole outside the ring", {kSquare, {P(12, 2), P(12, 4), P(14, 4), P(14, 2)}}, 2, 100, {}},
    {"hole partly outside the ring", {kSquare, {P(8, 4), P(8, 6), P(12, 6), P(12, 4)}}, 2, 100, {}},
    {"hole without area", {kSquare, {P(2, 2), P(4, 4), P(6, 6)}}, 2, 100, {}},
    {"hole of two points", {kSquare, {P(2, 2), P(4, 4)}}, 2, 100, {}},
    {"hole with a point that is not a number",
     {kSquare, {P(4, 4), P(4, 6), P(kNaN, 6), P(6, 4)}},
     2,
     100,
     {}},
    {"no rings", {}, 0, 0, {}},
    {"ring of two points", {{P(0, 0), P(10, 0)}}, 0, 0, {}},
    {"ring of two points with a hole", {{P(0, 0), P(10, 0)}, kHole}, 0, 0, {}},
    {"collinear ring", {{P(0, 0), P(5, 0), P(10, 0), P(2, 0)}}, 0, 0, {}},
    {"ring of one repeated point", {{P(1, 1), P(1, 1), P(1, 1), P(1, 1)}}, 0, 0, {}},
    {"ring with a point that is not a number", {{P(0, 0), P(10, 0), P(10, kNaN), P(0, 10)}}, 0, 0, {}},
    {"empty ring with a hole", {{}, kHole}, 0, 0, {}},
};

class DecomposeFaceTest : public ::testing::TestWithParam<TDecomposeCase> {};

TEST_P(DecomposeFaceTest, CoversRingWithoutHoles) {
  const TDecomposeCase &row = GetParam();
  TRings pieces = Decompose(row.face);
  if (row.triangles >= 0) {
    EXPECT_EQ(static_cast<int32_t>(pieces.size()), row.triangles);
  }
  if (row.area == 0) return;
  const TXyzPolygon &ring = row.face[0];
  TXyz ringNormal = XyzArrayNormal(ring.data(), static_cast<int32_t>(ring.size()));
  double area = 0;
  for (const TXyzPolygon &t : pieces) {
    ASSERT_EQ(t.size(), 4u);
    EXPECT_TRUE(XyzEqual(t[3], t[0]));
    // Every triangle has area and keeps the ring's winding, so none can cancel another.
    TXyz n = XyzArrayNormal(t.data(), 3);
    EXPECT_GT(XyzDot(n, ringNormal), 0);
    area += TriangleArea(t[0], t[1], t[2]);
    TXyz centroid = XyzScale(XyzAdd(XyzAdd(t[0], t[1]), t[2]), 1.0 / 3);
    EXPECT_TRUE(InsideXY(centroid, ring)) << centroid.x << " " << centroid.y;
    for (const TXyzPolygon &h : row.open)
      EXPECT_FALSE(InsideXY(centroid, h)) << centroid.x << " " << centroid.y;
  }
  EXPECT_NEAR(area, row.area, 1e-9 * row.area);
  // Points scattered over the ring's box (off every grid line of the shapes) lie in exactly one
  // triangle when they belong to the face, and in none otherwise.
  double minX = ring[0].x, maxX = ring[0].x, minY = ring[0].y, maxY = ring[0].y;
  for (const TXyz &p : ring) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  for (int i = 0; i < 53; ++i)
    for (int j = 0; j < 59; ++j) {
      TXyz q = P(minX + (i + 0.3183) * (maxX - minX) / 53, minY + (j + 0.2718) * (maxY - minY) / 59);
      bool filled = InsideXY(q, ring);
      for (const TXyzPolygon &h : row.open) filled = filled && !InsideXY(q, h);
      int covered = 0;
      for (const TXyzPolygon &t : pieces) covered += InTriangleXY(q, t) ? 1 : 0;
      EXPECT_EQ(covered, filled ? 1 : 0) << q.x << " " << q.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DecomposeFaceTest, ::testing::ValuesIn(kDecomposeCases),
                         kvtest::CaseName<TDecomposeCase>);

// Turns p about the axis (1, 2, 2)/3 by 50 degrees and moves it, off every coordinate plane.
TXyz Tilt(const TXyz &p) {
  const TXyz k{1.0 / 3, 2.0 / 3, 2.0 / 3};
  const double angle = 50 * std::acos(-1.0) / 180;
  const double c = std::cos(angle), s = std::sin(angle);
  TXyz r = XyzAdd(XyzAdd(XyzScale(p, c), XyzScale(XyzCross(k, p), s)), XyzScale(k, XyzDot(k, p) * (1 - c)));
  return XyzAdd(r, TXyz{3, -7, 11});
}

TEST(DecomposeTest, WorksInAnyPlane) {
  TRings face{kSquare, kHole};
  for (TXyzPolygon &r : face)
    for (TXyz &p : r) p = Tilt(p);
  TXyz ringNormal = XyzArrayNormal(face[0].data(), 4);
  TXyz unit = XyzScale(ringNormal, 1 / XyzLength(ringNormal));
  TRings pieces = Decompose(face);
  ASSERT_FALSE(pieces.empty());
  double area = 0;
  for (const TXyzPolygon &t : pieces) {
    ASSERT_EQ(t.size(), 4u);
    area += TriangleArea(t[0], t[1], t[2]);
    EXPECT_GT(XyzDot(XyzArrayNormal(t.data(), 3), ringNormal), 0);
    for (const TXyz &p : t) EXPECT_NEAR(XyzDot(XyzSub(p, face[0][0]), unit), 0, 1e-9);
  }
  EXPECT_NEAR(area, 96, 1e-9);
}

TEST(DecomposeTest, LeavesFaceUnchangedAndRepeatsItself) {
  // A hole wound like the ring and a ring that is not closed: both are changed on the working copies.
  TlistOFxyzArray face;
  Fill({kSquare, {P(4, 4), P(6, 4), P(6, 6), P(4, 6)}}, face);
  TRings before = ToRings(face);
  TlistOFxyzArray first, second;
  DecomposeFace(face, first);
  DecomposeFace(face, second);
  ASSERT_EQ(face.Count(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_EQ(face.Arrays(i).Count, static_cast<int32_t>(before[i].size()));
    EXPECT_EQ(std::memcmp(face.Arrays(i).Items, before[i].data(), before[i].size() * sizeof(TXyz)), 0);
  }
  TRings a = ToRings(first), b = ToRings(second);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].size(), b[i].size());
    EXPECT_EQ(std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(TXyz)), 0);
  }
}

TEST(DecomposeTest, AppendsToWhatOutHolds) {
  TlistOFxyzArray face, out;
  Fill({kSquare}, face);
  Fill({{P(1, 1), P(2, 2)}}, out);
  DecomposeFace(face, out);
  ASSERT_EQ(out.Count(), 3);
  EXPECT_EQ(out.Arrays(0).Count, 2);
}

// Faces that no set of triangles fills correctly must still end, with closed pieces of finite points.
TEST(DecomposeTest, EndsOnFacesThatAreNotSimple) {
  const TRings kFaces[] = {
      {{P(0, 0), P(10, 10), P(10, 0), P(0, 10)}},            // bow tie
      {{P(0, 0), P(10, 0), P(10, 10), P(2, -5), P(0, 10)}},  // edges crossing
      {kSquare,
       {P(2, 2), P(2, 7), P(7, 7), P(7, 2)},
       {P(4, 4), P(4, 9), P(9, 9), P(9, 4)}},               // overlapping holes
      {kSquare, {P(0, 0), P(0, 10), P(10, 10), P(10, 0)}},  // the hole is the ring
      {kSquare, kHole, kHole},                              // the same hole twice
      {{P(0, 0), P(1e12, 0), P(1e12, 1e12), P(0, 1e12)}, {P(1, 1), P(1, 2), P(2, 2), P(2, 1)}},
      {{P(0, 0), P(10, 0), P(10, std::numeric_limits<double>::infinity()), P(0, 10)}},
  };
  for (const TRings &face : kFaces) {
    TRings pieces = Decompose(face);
    for (const TXyzPolygon &t : pieces) {
      ASSERT_GE(t.size(), 4u);
      EXPECT_TRUE(XyzEqual(t.back(), t.front()));
      for (const TXyz &p : t) EXPECT_TRUE(XyzIsFinite(p));
    }
  }
}

struct TRefineCase {
  const char *name;
  TRings pieces;
  double resolution;
  int32_t count;        // pieces appended
  double maxPerimeter;  // largest perimeter of a piece appended
  double area;          // area of all pieces appended
};

// Shows a row by its name in test listings.
void PrintTo(const TRefineCase &row, std::ostream *os) {
  *os << row.name;
}

// A right triangle with the sides 5, 12 and 13: perimeter 30, area 30.
const TXyzPolygon kTriangle{P(0, 0), P(12, 0), P(0, 5), P(0, 0)};
const TXyzPolygon kOpenTriangle{P(0, 0), P(12, 0), P(0, 5)};

const TRefineCase kRefineCases[] = {
    // Two levels: after one the perimeter is 15, still above 10.
    {"perimeter 30 at resolution 10", {kTriangle}, 10, 16, 7.5, 30},
    {"perimeter 30 at resolution 15", {kTriangle}, 15, 4, 15, 30},
    {"perimeter 30 at resolution 30", {kTriangle}, 30, 1, 30, 30},
    {"open triangle", {kOpenTriangle}, 10, 16, 7.5, 30},
    {"two triangles", {kTriangle, kOpenTriangle}, 20, 8, 15, 60},
    {"quad piece as a fan", {{P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)}}, 1000, 2, 40, 100},
    {"piece of two points", {{P(0, 0), P(10, 0)}}, 10, 0, 0, 0},
    {"empty piece", {{}}, 10, 0, 0, 0},
    {"triangle without area", {{P(0, 0), P(5, 0), P(10, 0), P(0, 0)}}, 10, 0, 0, 0},
    // A resolution that is not a positive number would split forever; the triangle stays whole.
    {"resolution 0", {kTriangle}, 0, 1, 30, 30},
    {"negative resolution", {kTriangle}, -5, 1, 30, 30},
    {"resolution not a number", {kTriangle}, kNaN, 1, 30, 30},
    // Eight levels at most: 4^8 pieces with a 256th of the perimeter.
    {"resolution far below the size", {kTriangle}, 1e-12, 65536, 30.0 / 256, 30},
};

class DecomposeRefineTest : public ::testing::TestWithParam<TRefineCase> {};

TEST_P(DecomposeRefineTest, SplitsUntilResolution) {
  const TRefineCase &row = GetParam();
  TlistOFxyzArray pieces, out;
  Fill(row.pieces, pieces);
  RefinePieces(pieces, out, row.resolution);
  TRings refined = ToRings(out);
  ASSERT_EQ(static_cast<int32_t>(refined.size()), row.count);
  double area = 0;
  for (const TXyzPolygon &t : refined) {
    ASSERT_EQ(t.size(), 3u);
    EXPECT_LE(Perimeter(t), row.maxPerimeter + 1e-9);
    // The source triangles run counter-clockwise; the pieces keep that winding.
    EXPECT_GT(TriangleNormal(t[0], t[1], t[2]).z, 0);
    area += TriangleArea(t[0], t[1], t[2]);
  }
  EXPECT_NEAR(area, row.area, 1e-9 * (row.area + 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, DecomposeRefineTest, ::testing::ValuesIn(kRefineCases),
                         kvtest::CaseName<TRefineCase>);

TEST(DecomposeTest, RefinesDecomposedFace) {
  TlistOFxyzArray face, triangles, out;
  Fill({kSquare}, face);
  DecomposeFace(face, triangles);
  // Each half of the square has the perimeter 34.1; one split brings it to 17.1.
  RefinePieces(triangles, out, 20);
  TRings refined = ToRings(out);
  ASSERT_EQ(refined.size(), 8u);
  double area = 0;
  for (const TXyzPolygon &t : refined) area += TriangleArea(t[0], t[1], t[2]);
  EXPECT_NEAR(area, 100, 1e-9);
}

TEST(DecomposeTest, OutMayBeThePiecesThemselves) {
  TlistOFxyzArray list;
  Fill({kTriangle}, list);
  RefinePieces(list, list, 10);
  EXPECT_EQ(list.Count(), 1 + 16);
}

struct TTurnCase {
  const char *name;
  TXyz p0, p1, p2, n;
  int32_t expected;
};

// Shows a row by its name in test listings.
void PrintTo(const TTurnCase &row, std::ostream *os) {
  *os << row.name;
}

// The normal (0, 0, -2) is what XyzArrayNormal gives a counter-clockwise unit square in the x-y plane.
const TTurnCase kTurnCases[] = {
    {"convex corner", P(0, 0), P(1, 0), P(1, 1), {0, 0, -2}, 1},
    {"reflex corner", P(1, 1), P(1, 0), P(0, 0), {0, 0, -2}, -1},
    {"straight corner", P(0, 0), P(1, 0), P(2, 0), {0, 0, -2}, 0},
    {"within 1e-5 of straight", P(0, 0), P(1, 0), P(2, 0.000005), {0, 0, -2}, 0},
    {"just beyond 1e-5 of straight", P(0, 0), P(1, 0), P(2, 0.00003), {0, 0, -2}, 1},
    {"corner of a tiny face", P(0, 0), P(0.01, 0), P(0.01, 0.01), {0, 0, -0.0002}, 1},
    {"normal of any length", P(0, 0), P(1, 0), P(1, 1), {0, 0, -5e6}, 1},
    {"normal flipped", P(0, 0), P(1, 0), P(1, 1), {0, 0, 2}, -1},
    {"zero normal", P(0, 0), P(1, 0), P(1, 1), {0, 0, 0}, 0},
    {"arms of no length", P(1, 0), P(1, 0), P(1, 0), {0, 0, -2}, 0},
};

class DecomposeTurnTest : public ::testing::TestWithParam<TTurnCase> {};

TEST_P(DecomposeTurnTest, ClassifiesCorner) {
  const TTurnCase &row = GetParam();
  EXPECT_EQ(Turn(row.p0, row.p1, row.p2, row.n), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecomposeTurnTest, ::testing::ValuesIn(kTurnCases),
                         kvtest::CaseName<TTurnCase>);

TEST(DecomposePartsTest, PointAtWrapsBothWays) {
  const TXyzPolygon square{P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
  const struct {
    double x;
    TXyz expected;
  } kCases[] = {{0, P(0, 0)},    {0.25, P(2.5, 0)}, {2.5, P(5, 10)}, {3.5, P(0, 5)},
                {-0.5, P(0, 5)}, {4.25, P(2.5, 0)}, {-4, P(0, 0)},   {1.9999999, P(10, 10)}};
  for (const auto &c : kCases) {
    TXyz p = PointAt(square, c.x);
    EXPECT_TRUE(XyzEqual(p, c.expected)) << c.x << ": " << p.x << " " << p.y;
  }
  TGrowArray view = GrowArrayView(square.data(), sizeof(TXyz), 4);
  EXPECT_TRUE(XyzEqual(PointAt(view, 1.5), P(10, 5)));
  EXPECT_TRUE(XyzEqual(PointAt(TXyzPolygon(), 1.5), P(0, 0)));
  EXPECT_FALSE(XyzIsFinite(PointAt(square, kNaN)));
}

TEST(DecomposePartsTest, RemoveDuplicatesDropsRepeatsAndClosingPoint) {
  const TXyz a = P(0, 0), b = P(1, 0), c = P(1, 1), near = P(0.000005, 0);
  const struct {
    TXyzPolygon in, expected;
  } kCases[] = {
      {{a, a, b, c}, {a, b, c}},
      {{a, b, c, a}, {a, b, c}},
      {{a, near, b, c}, {near, b, c}},
      {{a, a}, {a}},
      {{a}, {a}},
      {{}, {}},
      {{a, b, a, b}, {a, b, a, b}},
  };
  for (const auto &row : kCases) {
    TXyzPolygon w = row.in;
    RemoveDuplicates(w);
    ASSERT_EQ(w.size(), row.expected.size());
    for (size_t i = 0; i < w.size(); ++i) EXPECT_TRUE(XyzEqual(w[i], row.expected[i])) << i;
  }
}

TEST(DecomposePartsTest, SpliceHolePassesBridgeBothWays) {
  const TXyzPolygon m{P(0, 0), P(4, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)};
  const TXyzPolygon h{P(4, 4), P(4, 6), P(6, 6), P(6, 4), P(4, 4)};
  TXyzPolygon r = SpliceHole(m, h, 1, 3);
  const TXyzPolygon expected{P(0, 0), P(4, 0), P(6, 4),  P(4, 4),   P(4, 4),  P(4, 6), P(6, 6),
                             P(6, 4), P(4, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)};
  ASSERT_EQ(r.size(), m.size() + h.size() + 2);
  for (size_t i = 0; i < r.size(); ++i) EXPECT_TRUE(XyzEqual(r[i], expected[i])) << i;
  // Positions outside the polygons leave m as it is.
  EXPECT_EQ(SpliceHole(m, h, 6, 0).size(), m.size());
  EXPECT_EQ(SpliceHole(m, h, 0, -1).size(), m.size());
}

TEST(DecomposePartsTest, ClosestPairFindsFootOrCorner) {
  const TXyzPolygon ring{P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)};
  const TXyzPolygon hole{P(4, 4), P(4, 6), P(6, 6), P(6, 4), P(4, 4)};
  // The hole's corner (4, 4) and its foot on the bottom edge, (4, 0), or on the left one, (0, 4): both
  // lie 4 away, and rounding picks one of them.
  TClosestPair pair = ClosestPair(ring, hole);
  EXPECT_NEAR(pair.Distance, 4, 1e-12);
  EXPECT_EQ(pair.SPos, 0);
  EXPECT_EQ(pair.TS, 0);
  TXyz foot = PointAt(ring, pair.RPos + pair.TR);
  EXPECT_TRUE(XyzEqual(foot, P(4, 0)) || XyzEqual(foot, P(0, 4))) << foot.x << " " << foot.y;
  // Facing corners (2, 2) and (3, 3): no foot falls inside an edge near them.
  const TXyzPolygon small{P(0, 0), P(2, 0), P(2, 2), P(0, 2), P(0, 0)};
  const TXyzPolygon wedge{P(3, 3), P(5, 4), P(4, 5), P(3, 3)};
  pair = ClosestPair(small, wedge);
  EXPECT_DOUBLE_EQ(pair.Distance, std::sqrt(2.0));
  EXPECT_EQ(pair.RPos, 2);
  EXPECT_EQ(pair.SPos, 0);
  EXPECT_EQ(pair.TR, 0);
  EXPECT_EQ(pair.TS, 0);
  EXPECT_EQ(ClosestPair(ring, TXyzPolygon()).Distance, kNoBridge);
}

TEST(DecomposePartsTest, EmitPieceWrapsAndDropsFlatPieces) {
  TlistOFxyzArray out;
  TXyzPolygon w{P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
  EmitPiece(w, 3, 3, out);  // corners 3, 0, 1: the tip 0 goes
  ASSERT_EQ(out.Count(), 1);
  TRings pieces = ToRings(out);
  const TXyzPolygon expected{P(0, 10), P(0, 0), P(10, 0), P(0, 10)};
  ASSERT_EQ(pieces[0].size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(XyzEqual(pieces[0][i], expected[i])) << i;
  ASSERT_EQ(w.size(), 3u);
  EXPECT_TRUE(XyzEqual(w[0], P(10, 0)));
  // A straight corner makes no piece, but its tip still goes.
  TXyzPolygon line{P(0, 0), P(5, 0), P(10, 0), P(10, 10)};
  EmitPiece(line, 0, 3, out);
  EXPECT_EQ(out.Count(), 1);
  EXPECT_EQ(line.size(), 3u);
}

TEST(DecomposePartsTest, FindEarSkipsBlockedCorners) {
  // L shape: the triangle of the corner at index 0 holds the reflex corner (2, 2).
  const TXyzPolygon l{P(0, 6), P(0, 0), P(6, 0), P(6, 2), P(2, 2), P(2, 6)};
  TXyz n = XyzArrayNormal(l.data(), 6);
  EXPECT_EQ(FindEar(l, n), 1);
  EXPECT_EQ(FindEar(TXyzPolygon(), n), -1);
}

}  // namespace
}  // namespace kv
