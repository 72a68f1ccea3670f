// Joining drawn pieces into long polylines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "PolylineJoin.h"
#include "support/CaseName.h"

namespace {

using vislin::JoinPolylines;
using vislin::TPolyline;
using vislin::TPolylines;
using TPoints = std::vector<TXY>;

struct TJoinCase {
  std::string name;
  std::vector<TPoints> pieces;
  double tolerance;
  std::vector<TPoints> expected;
};

TPolylines Lines(const std::vector<TPoints> &pointLists) {
  TPolylines lines;
  for (const TPoints &p : pointLists) lines.Add(p.data(), p.size());
  return lines;
}

std::string Describe(const TPolylines &lines) {
  std::string s;
  for (const TPolyline &line : lines) {
    s += "[";
    for (const TXY &p : line.points) s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    s += " ]\n";
  }
  return s;
}

// Shows a row by its name in test listings.
void PrintTo(const TJoinCase &row, std::ostream *os) {
  *os << row.name;
}

class JoinTable : public testing::TestWithParam<TJoinCase> {};

TEST_P(JoinTable, GivesTheExpectedPolylinesInOrder) {
  const TJoinCase &c = GetParam();
  const TPolylines actual = JoinPolylines(Lines(c.pieces), c.tolerance);
  const TPolylines expected = Lines(c.expected);
  bool same = actual.size() == expected.size();
  for (size_t i = 0; same && i < actual.size(); ++i) {
    same = actual[i].points.size() == expected[i].points.size();
    for (size_t k = 0; same && k < actual[i].points.size(); ++k)
      same = actual[i].points[k].x == expected[i].points[k].x &&
             actual[i].points[k].y == expected[i].points[k].y;
  }
  EXPECT_TRUE(same) << "actual:\n" << Describe(actual) << "expected:\n" << Describe(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinTable,
    testing::Values(
        TJoinCase{"nothing", {}, 0, {}},
        TJoinCase{"chain in order",
                  {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{2, 0}, {3, 1}}},
                  0,
                  {{{0, 0}, {1, 0}, {2, 0}, {3, 1}}}},
        // The first piece is continued at its start by the later one.
        TJoinCase{"chain out of order", {{{1, 0}, {2, 0}}, {{0, 0}, {1, 0}}}, 0, {{{0, 0}, {1, 0}, {2, 0}}}},
        TJoinCase{"end meets end", {{{0, 0}, {1, 0}}, {{2, 0}, {1, 0}}}, 0, {{{0, 0}, {1, 0}, {2, 0}}}},
        TJoinCase{"start meets start", {{{1, 0}, {0, 0}}, {{1, 0}, {2, 5}}}, 0, {{{2, 5}, {1, 0}, {0, 0}}}},
        // Four sides of a square, one reversed, with gaps within tolerance: one closed polyline that
        // ends exactly where it starts.
        TJoinCase{"loop closes",
                  {{{0, 0}, {1, 0}}, {{1.001, 0}, {1, 1}}, {{0, 1}, {1, 1.001}}, {{0, 1}, {0.001, 0}}},
                  0.01,
                  {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
        // Three pieces meet at (1, 0): the lowest-numbered continues the line, the third stays alone.
        TJoinCase{"T-junction",
                  {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 0}, {2, 0}}},
                  0,
                  {{{0, 0}, {1, 0}, {1, 1}}, {{1, 0}, {2, 0}}}},
        TJoinCase{"gap within tolerance",
                  {{{0, 0}, {1, 0}}, {{1.005, 0}, {2, 0}}},
                  0.01,
                  {{{0, 0}, {1, 0}, {2, 0}}}},
        TJoinCase{"gap beyond tolerance",
                  {{{0, 0}, {1, 0}}, {{1.005, 0}, {2, 0}}},
                  0.001,
                  {{{0, 0}, {1, 0}}, {{1.005, 0}, {2, 0}}}},
        // A negative tolerance joins equal points only.
        TJoinCase{"negative tolerance",
                  {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{2.001, 0}, {3, 0}}},
                  -1,
                  {{{0, 0}, {1, 0}, {2, 0}}, {{2.001, 0}, {3, 0}}}},
        TJoinCase{"short and degenerate pieces dropped",
                  {{{5, 5}, {5.004, 5}}, {{0, 0}, {1, 0}}, {{3, 3}}, {{4, 4}, {4, 4}}, {}},
                  0.01,
                  {{{0, 0}, {1, 0}}}},
        TJoinCase{"zero-length piece dropped without tolerance",
                  {{{4, 4}, {4, 4}, {4, 4}}, {{0, 0}, {1, 0}}},
                  0,
                  {{{0, 0}, {1, 0}}}},
        TJoinCase{"consecutive duplicates removed",
                  {{{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 0}}},
                  0,
                  {{{0, 0}, {1, 0}, {2, 0}}}},
        // Within tolerance the last point of a piece survives in place of the one before it.
        TJoinCase{"near points removed, last point kept",
                  {{{0, 0}, {0.05, 0}, {1, 0}, {1.05, 0}}},
                  0.1,
                  {{{0, 0}, {1.05, 0}}}},
        // The short piece goes; its neighbours are still within tolerance of each other.
        TJoinCase{"short piece between joined ones",
                  {{{0, 0}, {1, 0}}, {{1, 0}, {1.005, 0}}, {{1.005, 0}, {2, 0}}},
                  0.01,
                  {{{0, 0}, {1, 0}, {2, 0}}}}),
    kvtest::CaseName<TJoinCase>);

// Many pieces: rows of unit segments shuffled and half of them reversed must come back as one
// polyline per row, and a star of segments through one point (the worst case for scanning the
// end points of a grid cell) must pair up; both in well under the time a quadratic search needs.
TEST(JoinPolylines, JoinsAMillionPiecesQuickly) {
  constexpr int kRows = 1000, kColumns = 1000;
  std::vector<TPoints> shuffled;
  shuffled.reserve(kRows * kColumns);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      shuffled.push_back({{double(c), double(r)}, {double(c + 1), double(r)}});
  std::mt19937 random(7);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  for (size_t i = 0; i < shuffled.size(); i += 2) std::reverse(shuffled[i].begin(), shuffled[i].end());
  const TPolylines pieces = Lines(shuffled);

  const auto start = std::chrono::steady_clock::now();
  const TPolylines rows = JoinPolylines(pieces, 1e-6);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 30);
  ASSERT_EQ(rows.size(), size_t{kRows});
  std::vector<bool> seen(kRows, false);
  for (const TPolyline &row : rows) {
    ASSERT_EQ(row.points.size(), size_t{kColumns + 1});
    const double y = row.points[0].y;
    const double step = row.points[0].x == 0 ? 1 : -1;
    for (size_t k = 0; k < row.points.size(); ++k) {
      ASSERT_EQ(row.points[k].y, y);
      ASSERT_EQ(row.points[k].x, row.points[0].x + step * double(k));
    }
    seen[static_cast<size_t>(y)] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kRows);

  constexpr int kRays = 200000;
  TPolylines star;
  for (int i = 0; i < kRays; ++i) {
    const double angle = 2 * std::acos(-1.0) * i / kRays;
    star.Add({{0, 0}, {std::cos(angle), std::sin(angle)}});
  }
  for (double tolerance : {0.0, 1e-9}) {
    const auto starStart = std::chrono::steady_clock::now();
    const TPolylines pairs = JoinPolylines(star, tolerance);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - starStart).count(), 30);
    ASSERT_EQ(pairs.size(), size_t{kRays / 2});
    for (const TPolyline &pair : pairs) {
      ASSERT_EQ(pair.points.size(), 3u);
      EXPECT_EQ(pair.points[1].x, 0);
      EXPECT_EQ(pair.points[1].y, 0);
    }
  }
}

// Each segment is drawn once: the same segment again (either way round, or with ends moved by less
// than the tolerance) is dropped, and so is a hidden segment that a visible one draws.
TEST(WithoutDuplicateSegments, DrawsEachSegmentOnce) {
  vislin::TDrawing drawing;
  drawing.visible =
      Lines({{{0, 0}, {1, 0}, {1, 1}}, {{1, 0}, {0, 0}}, {{0, 1e-7}, {1, -1e-7}}, {{1, 1}, {2, 1}}});
  drawing.hidden = Lines({{{1, 1}, {1, 0}}, {{2, 2}, {3, 3}}, {{3, 3}, {2, 2}}, {{0, 0}, {1, 0.01}}});
  const vislin::TDrawing out = vislin::WithoutDuplicateSegments(drawing, 1e-6);
  EXPECT_EQ(Describe(out.visible), Describe(Lines({{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {2, 1}}})));
  EXPECT_EQ(Describe(out.hidden), Describe(Lines({{{2, 2}, {3, 3}}, {{0, 0}, {1, 0.01}}})));
}

// Looking segments up many at a time gives what one at a time gives, also when a segment matches
// one before it in the same call.
TEST(SegmentSet, InsertAllAddsWhatInsertAdds) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> coordinate(0, 6);
  std::vector<TXY> ends;
  for (int i = 0; i < 20000; ++i) ends.push_back({coordinate(random) * 0.5, coordinate(random) * 0.25});
  vislin::TSegmentSet one(1e-6), many(1e-6);
  std::vector<char> expected;
  for (size_t i = 0; i + 1 < ends.size(); i += 2) expected.push_back(one.Insert(ends[i], ends[i + 1]));
  std::vector<char> actual;
  for (size_t first = 0, n = 1; first < ends.size() / 2; first += n, n = n * 3 % 200 + 1) {
    n = std::min(n, ends.size() / 2 - first);
    bool added[200];
    many.InsertAll(ends.data() + 2 * first, n, added);
    actual.insert(actual.end(), added, added + n);
  }
  EXPECT_EQ(actual, expected);
  EXPECT_GT(std::count(expected.begin(), expected.end(), 1), 100);
  EXPECT_GT(std::count(expected.begin(), expected.end(), 0), 1000);
}

// The set keeps the ends of the segments it holds as they were given (not rounded, not turned), in
// the order added, so that they can serve as the drawing; taking them empties the set.
TEST(SegmentSet, KeepsTheEndsOfItsSegmentsAsGiven) {
  vislin::TSegmentSet set(1e-3);
  const TXY ends[] = {{0, 0}, {1, 0.00001}, {1, 0}, {0, 0}, {2, 2}, {3, 3}, {3.0001, 3}, {2, 2}};
  bool added[4];
  set.InsertAll(ends, 4, added);
  EXPECT_EQ(std::vector<bool>(added, added + 4), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(set.size(), 2u);
  const std::vector<TXY> held = set.TakeEnds();
  ASSERT_EQ(held.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const TXY &expected = ends[i < 2 ? i : i + 2];
    EXPECT_TRUE(held[i].x == expected.x && held[i].y == expected.y) << i;
  }
  EXPECT_EQ(set.size(), 0u);
  EXPECT_TRUE(set.Insert(ends[2], ends[3]));
  EXPECT_FALSE(set.Insert(ends[0], ends[1]));
}

}  // namespace
