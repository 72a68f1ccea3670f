// Feature strokes cleaned as a draughtsman draws them: cut and joined at T-junctions, joined across
// kinds where they go on smoothly, silhouette ticks, doubled strands and isolated specks left out,
// small gaps bridged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "FeatureCleanup.h"
#include "StopCheck.h"
#include "support/CaseName.h"

namespace {

using vislin::CleanFeatureStrokes;
using vislin::TPolyline;
using vislin::TPolylines;
using vislin::TStopCheck;
using vislin::TStrokeKind;
using TPoints = std::vector<TXY>;

constexpr TStrokeKind kSil = TStrokeKind::kSilhouette;
constexpr TStrokeKind kCrease = TStrokeKind::kCrease;
constexpr double kTolerance = 1e-6;

struct TStroke {
  TPoints points;
  TStrokeKind kind;
};

TPolylines Lines(const std::vector<TStroke> &strokes) {
  TPolylines lines;
  for (const TStroke &s : strokes) lines.Add(s.points.data(), s.points.size(), s.kind);
  return lines;
}

double SpanLength(const vislin::TPointSpan &p) {
  double s = 0;
  for (size_t i = 1; i < p.size(); ++i) s += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  return s;
}

// The strokes as their kinds and lengths, longest first, for comparing.
std::string KindsAndLengths(const TPolylines &lines) {
  std::vector<std::pair<double, int>> strokes;
  for (const TPolyline &l : lines) strokes.emplace_back(SpanLength(l.points), static_cast<int>(l.kind));
  std::sort(strokes.rbegin(), strokes.rend());
  std::string s;
  char buffer[64];
  for (const auto &k : strokes) {
    std::snprintf(buffer, sizeof buffer, "%s%.3f", k.second == static_cast<int>(kSil) ? "s" : "k", k.first);
    s += (s.empty() ? "" : " ") + std::string(buffer);
  }
  return s;
}

struct TCleanCase {
  std::string name;
  std::vector<TStroke> strokes;
  double tickLength;
  std::string expected;  // Describe of the result: 's' silhouette or 'k' another kind, then length
  std::vector<TStroke> otherLayer = {};  // the lines of the drawing's other layer
  TPoints cutEnds = {};                  // where faces in front cut lines off
};

void PrintTo(const TCleanCase &row, std::ostream *os) {
  *os << row.name;
}

class CleanTable : public testing::TestWithParam<TCleanCase> {};

TEST_P(CleanTable, GivesTheStrokesADraughtsmanDraws) {
  const TCleanCase &c = GetParam();
  const TPolylines other = Lines(c.otherLayer);
  const TPolylines out = CleanFeatureStrokes(Lines(c.strokes), c.tickLength, kTolerance, nullptr,
                                             c.otherLayer.empty() ? nullptr : &other, &c.cutEnds);
  EXPECT_EQ(KindsAndLengths(out), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanTable,
    testing::Values(
        // A zig-zagging silhouette: the outline runs along A to where it goes behind B's face, on
        // B at (4, 0), then goes on along B; B's stub from (3, -0.25) to there is a tick, its
        // other end free.
        TCleanCase{"zig-zag crossing", {{{{0, 0}, {4, 0}}, kSil}, {{{3, -0.25}, {8, 1}}, kSil}}, 2, "s8.123"},
        // Kept, B goes on straight through the crossing and A ends on it.
        TCleanCase{"zig-zag crossing, ticks kept",
                   {{{{0, 0}, {4, 0}}, kSil}, {{{3, -0.25}, {8, 1}}, kSil}},
                   0,
                   "s5.154 s4.000"},
        // A line that ends because a face in front cuts it off goes on behind that face: its end
        // is not free, and the stub stays. So for a hidden line that comes out from behind a
        // face onto a visible line there.
        TCleanCase{"stub cut off by a face in front",
                   {{{{0, 0}, {4, 0}}, kSil}, {{{3, -0.25}, {8, 1}}, kSil}},
                   2,
                   "s5.154 s4.000",
                   {},
                   {{3, -0.25}}},
        TCleanCase{"hidden stub coming out onto a visible line",
                   {{{{0, 0}, {4, 0}}, kSil}, {{{3, -0.25}, {8, 1}}, kSil}},
                   2,
                   "s5.154 s4.000",
                   {{{{3, -2}, {3, 2}}, kCrease}}},
        // The edge of a block standing on a box: its foot is a corner inside the stroke of the
        // box's two top edges, its head ends where the block's top edge passes. It is a line of
        // the part, not a tick, however short.
        TCleanCase{"edge ending on a corner of another stroke",
                   {{{{-3, -1}, {0, 0}, {3, -1}}, kCrease},
                    {{{-2, 1.5}, {3, 1.5}}, kCrease},
                    {{{0, 0}, {0, 1.5}}, kSil}},
                   2,
                   "k6.325 k5.000 s1.500"},
        // The same where the stub is longer than the tick length: it stays, and the line through
        // the crossing (B) is one stroke, the line ending on it (A) another.
        TCleanCase{"crossing with a long stub",
                   {{{{0, 0}, {4, 0}}, kSil}, {{{1, -0.75}, {8, 1}}, kSil}},
                   2,
                   "s7.215 s4.000"},
        // A T-junction: a silhouette ending on the middle of another at a right angle stays apart,
        // and the one it ends on stays whole.
        TCleanCase{"T-junction", {{{{0, 0}, {10, 0}}, kSil}, {{{5, 5}, {5, 0}}, kSil}}, 2, "s10.000 s5.000"},
        // Short isolated pieces, both ends free, are noise of any kind; a longer one is a line,
        // and with tick length 0 every piece stays.
        TCleanCase{"isolated pieces",
                   {{{{0, 0}, {10, 0}}, kSil}, {{{3, 3}, {4, 3}}, kSil}, {{{3, 6}, {4, 6}}, kCrease}},
                   2,
                   "s10.000"},
        // A short stretch of a long edge, seen between two faces in front of it that cut it off at
        // both ends, is a line of the part.
        TCleanCase{"stretch of an edge between faces in front",
                   {{{{0, 0}, {10, 0}}, kSil}, {{{3, 6}, {4, 6}}, kCrease}},
                   2,
                   "s10.000 k1.000",
                   {},
                   {{3, 6}, {4, 6}}},
        TCleanCase{"isolated pieces longer than the tick length",
                   {{{{0, 0}, {10, 0}}, kSil}, {{{3, 6}, {5.5, 6}}, kCrease}},
                   2,
                   "s10.000 k2.500"},
        TCleanCase{"isolated pieces, tick length 0",
                   {{{{0, 0}, {10, 0}}, kSil}, {{{3, 6}, {4, 6}}, kCrease}},
                   0,
                   "s10.000 k1.000"},
        // A short crease joining the ends of two lines at a corner is a line of the drawing,
        // however near it lies to them.
        TCleanCase{
            "short crease at a corner",
            {{{{0, 0}, {10, 0}}, kSil}, {{{10, 0}, {10.1, 0.1}}, kCrease}, {{{10.1, 0.1}, {10.1, 10}}, kSil}},
            2,
            "s10.000 s9.900 k0.141"},
        // A strand running a hair beside a longer line, branching off it or free at its ends, is
        // doubled: it goes, the longer line stays. Farther than a quarter of the tick length
        // apart, or crossing at a wide angle, it stays.
        TCleanCase{"doubled strand with free ends",
                   {{{{0, 0}, {10, 0}}, kSil}, {{{3, 0.1}, {7, 0.15}}, kSil}},
                   2,
                   "s10.000"},
        TCleanCase{"doubled strand branching off",
                   {{{{0, 0}, {10, 0}}, kSil}, {{{3, 0}, {3.5, 0.1}, {7, 0.15}}, kSil}},
                   2,
                   "s10.000"},
        TCleanCase{"doubled strand beside two pieces of a line",
                   {{{{0, 0}, {5, 0}}, kSil}, {{{5, 0}, {10, 0.2}}, kCrease}, {{{3, 0.1}, {7, 0.2}}, kSil}},
                   2,
                   "k10.004"},
        TCleanCase{"strand farther apart",
                   {{{{0, 0}, {10, 0}}, kSil}, {{{3, 0.4}, {7, 0.4}}, kSil}},
                   2,
                   "s10.000 s4.000"},
        // Two lines joined at both ends, the shorter (the straight one) a hair beside the longer:
        // the longer is drawn.
        TCleanCase{"doubled strand between junctions",
                   {{{{-2, 0}, {0, 0}}, kSil},
                    {{{0, 0}, {10, 0}}, kSil},
                    {{{0, 0}, {5, 0.1}, {10, 0}}, kSil},
                    {{{10, 0}, {12, 0}}, kSil}},
                   2,
                   "s14.002"},
        // The long edges of a narrow face, close together, each joined to the short edges at both
        // ends: both drawn.
        TCleanCase{"narrow face",
                   {{{{0, 0}, {10, 0}}, kCrease},
                    {{{10, 0}, {10, 0.2}}, kCrease},
                    {{{10, 0.2}, {0, 0.2}}, kCrease},
                    {{{0, 0.2}, {0, 0}}, kCrease}},
                   2,
                   "k20.400"},
        // A chain that changes kind going straight on is one stroke of the longer part's kind; at
        // a sharp corner the kinds stay apart.
        TCleanCase{
            "kind changes going on", {{{{0, 0}, {3, 0}}, kSil}, {{{3, 0}, {5, 0.5}}, kCrease}}, 2, "s5.062"},
        TCleanCase{"kind changes at a corner",
                   {{{{0, 0}, {3, 0}}, kSil}, {{{3, 0}, {3, 2}}, kCrease}},
                   2,
                   "s3.000 k2.000"},
        // Three pieces of one kind meeting: the two going on most smoothly are joined.
        TCleanCase{"three meet",
                   {{{{0, 0}, {5, 0}}, kSil}, {{{5, 0}, {5, 4}}, kSil}, {{{5, 0}, {10, 0.5}}, kSil}},
                   2,
                   "s10.025 s4.000"},
        // A small gap between two pieces going on into each other is bridged; one at a corner,
        // or a wide one, is not.
        TCleanCase{"small gap", {{{{0, 0}, {4, 0}}, kSil}, {{{4.3, 0.1}, {8, 0.1}}, kSil}}, 2, "s8.016"},
        TCleanCase{"wide gap", {{{{0, 0}, {4, 0}}, kSil}, {{{5, 0}, {9, 0}}, kSil}}, 2, "s4.000 s4.000"},
        TCleanCase{"gap at a corner",
                   {{{{0, 0}, {4, 0}}, kSil}, {{{4.2, 0.2}, {4.2, 4}}, kSil}},
                   2,
                   "s4.000 s3.800"}),
    kvtest::CaseName<TCleanCase>);

TEST(FeatureCleanup, ThreeDimensionalPointsGoAlongAndTheCutGetsItsOwn) {
  // B is cut where A ends on it; the cut's 3D point lies halfway along B's 3D segment.
  TPolylines lines;
  const TXY a[] = {{0, 5}, {5, 0}};
  const TXyz a3[] = {{0, 5, 1}, {5, 0, 1}};
  const TXY b[] = {{0, 0}, {10, 0}};
  const TXyz b3[] = {{0, 0, 0}, {10, 0, 4}};
  lines.Add(a, 2, kSil, a3);
  lines.Add(b, 2, kSil, b3);
  const TPolylines out = CleanFeatureStrokes(lines, 0, kTolerance);
  ASSERT_TRUE(out.Has3d());
  bool found = false;
  for (const TPolyline &l : out) {
    ASSERT_EQ(l.points3d.size(), l.points.size());
    for (size_t i = 0; i < l.points.size(); ++i) {
      EXPECT_EQ(l.points3d[i].x, l.points[i].x);
      if (l.points[i].x == 5 && l.points[i].y == 0) found = true;
    }
  }
  EXPECT_TRUE(found);
}

// A silhouette of n steps of length 1 zig-zagging a little along the x axis, then back over them in
// one long diagonal, and a crease along the x axis below it with a stroke ending on it at every
// tenth step: a long line among many short strokes, with junctions to cut at.
TPolylines StepsAndDiagonal(int n) {
  std::vector<TXY> p;
  for (int i = 0; i <= n; ++i) p.push_back({static_cast<double>(i), 1 + (i % 2) * 0.1});
  p.push_back({0, static_cast<double>(n)});
  TPolylines lines;
  lines.Add(p.data(), p.size(), kSil);
  lines.Add({{0, 0}, {static_cast<double>(n), 0}}, kCrease);
  for (int i = 5; i < n; i += 10) lines.Add({{i + 0.5, -3}, {i + 0.5, 0}}, kCrease);
  return lines;
}

// The work of cleaning the strokes, counted.
uint64_t WorkOf(const TPolylines &strokes, double tickLength) {
  TStopCheck check;
  CleanFeatureStrokes(strokes, tickLength, kTolerance, nullptr, nullptr, nullptr, &check);
  return check.Work();
}

TEST(FeatureCleanup, WorkGrowsWithTheStrokesNotWithTheSpreadOfTheirLengths) {
  // Twice the steps make the diagonal twice as long: the cells of its box would be four times as
  // many. For tick lengths from none to far longer than the steps, and far shorter.
  for (const double tickLength : {0.0, 1e-4, 2.0, 1000.0}) {
    SCOPED_TRACE(tickLength);
    const uint64_t small = WorkOf(StepsAndDiagonal(2000), tickLength);
    const uint64_t large = WorkOf(StepsAndDiagonal(4000), tickLength);
    EXPECT_GT(small, 2000u);
    EXPECT_LE(large, small * 9 / 4);
    EXPECT_LE(small, 64u * 2000u);
  }
}

TEST(FeatureCleanup, AStopRequestEndsTheWorkAndLeavesNoStrokes) {
  const TPolylines strokes = StepsAndDiagonal(20000);
  // Not stopped: the whole work, the stop callback asked once per kAskEvery units at most.
  int asks = 0;
  const std::function<bool()> count = [&asks] { return ++asks < 0; };
  TStopCheck whole(nullptr, &count);
  const TPolylines all = CleanFeatureStrokes(strokes, 2, kTolerance, nullptr, nullptr, nullptr, &whole);
  EXPECT_FALSE(whole.Stopped());
  EXPECT_FALSE(all.empty());
  ASSERT_GE(asks, 4);
  EXPECT_LE(static_cast<uint64_t>(asks), whole.Work() / TStopCheck::kAskEvery);
  // Stopped at each ask in turn: nothing comes out, the callback is not asked again, and little
  // work follows the stop, wherever in the clean-up it falls.
  for (int stopAt = 1; stopAt <= asks; ++stopAt) {
    SCOPED_TRACE(stopAt);
    int asked = 0;
    uint64_t workAtStop = 0;
    TStopCheck *running = nullptr;
    const std::function<bool()> stopHere = [&] {
      if (++asked != stopAt) return false;
      workAtStop = running->Work();
      return true;
    };
    TStopCheck check(nullptr, &stopHere);
    running = &check;
    const TPolylines out = CleanFeatureStrokes(strokes, 2, kTolerance, nullptr, nullptr, nullptr, &check);
    EXPECT_TRUE(check.Stopped());
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(asked, stopAt);
    EXPECT_LE(check.Work() - workAtStop, TStopCheck::kAskEvery);
  }
}

TEST(FeatureCleanup, ProgressIsToldTheComputationIsDoneAndAskedBeforeStop) {
  const TPolylines strokes = StepsAndDiagonal(20000);
  std::vector<double> fractions;
  int stops = 0;
  const std::function<bool(double)> progress = [&fractions](double f) {
    fractions.push_back(f);
    return fractions.size() == 3;
  };
  const std::function<bool()> stop = [&stops] { return ++stops < 0; };
  TStopCheck check(&progress, &stop);
  EXPECT_TRUE(CleanFeatureStrokes(strokes, 2, kTolerance, nullptr, nullptr, nullptr, &check).empty());
  EXPECT_TRUE(check.Stopped());
  EXPECT_EQ(fractions, std::vector<double>(3, 1.0));
  EXPECT_EQ(stops, 2);  // not after progress asked for the stop
}

}  // namespace
