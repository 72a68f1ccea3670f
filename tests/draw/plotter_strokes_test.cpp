// Strokes made ready for a pen plotter: their order, dashes as strokes, strokes too short to plot,
// and the lengths on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "PageLayout.h"
#include "support/CaseName.h"
#include "vislin/drawing.h"

namespace {

using vislin::OrderStrokes;
using vislin::PenUpTravel;
using vislin::TPolyline;
using vislin::TPolylines;
using TPoints = std::vector<TXY>;

double Length(const vislin::TPointSpan &p) {
  double s = 0;
  for (size_t i = 1; i < p.size(); ++i) s += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  return s;
}

// A polyline's points as a key that is the same whichever way round (and, for a closed one,
// from whichever point) it is drawn.
std::vector<std::pair<double, double>> Key(const TPolyline &l) {
  std::vector<std::pair<double, double>> k;
  const bool closed = l.points.size() >= 3 && l.points.front().x == l.points.back().x &&
                      l.points.front().y == l.points.back().y;
  for (size_t i = 0; i + (closed ? 1 : 0) < l.points.size(); ++i)
    k.emplace_back(l.points[i].x, l.points[i].y);
  if (closed) {
    std::sort(k.begin(), k.end());
  } else {
    std::vector<std::pair<double, double>> r(k.rbegin(), k.rend());
    k = std::min(k, r);
  }
  return k;
}

std::multiset<std::vector<std::pair<double, double>>> Keys(const TPolylines &lines) {
  std::multiset<std::vector<std::pair<double, double>>> keys;
  for (const TPolyline &l : lines) keys.insert(Key(l));
  return keys;
}

// ---- Order --------------------------------------------------------------------------------------

TEST(StrokeOrder, StrokesOnALineInScrambledOrderAreDrawnAlongIt) {
  // Strokes [2k, 2k + 1] on the x axis, shuffled and some reversed; from (-1, 0) the best order
  // draws them left to right: travel 1 to the first, then 1 between each.
  constexpr int kStrokes = 200;
  std::vector<int> order(kStrokes);
  for (int k = 0; k < kStrokes; ++k) order[static_cast<size_t>(k)] = k;
  std::mt19937 random(7);
  std::shuffle(order.begin(), order.end(), random);
  TPolylines lines;
  for (const int k : order) {
    const TXY a{2.0 * k, 0}, b{2.0 * k + 1, 0};
    if (random() % 2)
      lines.Add({b, a});
    else
      lines.Add({a, b});
  }
  const TPolylines ordered = OrderStrokes(lines, {-1, 0});
  EXPECT_NEAR(PenUpTravel(ordered, {-1, 0}), kStrokes, 1e-9);
  EXPECT_GT(PenUpTravel(lines, {-1, 0}), 10 * kStrokes);
  EXPECT_EQ(Keys(ordered), Keys(lines));
}

// Travel of plain greedy nearest neighbour over open strokes (the nearest end next), the slow way.
double GreedyTravel(const TPolylines &lines, TXY at) {
  std::vector<bool> used(lines.size(), false);
  double travel = 0;
  for (size_t step = 0; step < lines.size(); ++step) {
    size_t best = 0;
    bool fromEnd = false;
    double bestD = HUGE_VAL;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (used[i]) continue;
      const double ds = std::hypot(lines[i].points.front().x - at.x, lines[i].points.front().y - at.y);
      const double de = std::hypot(lines[i].points.back().x - at.x, lines[i].points.back().y - at.y);
      if (ds < bestD) bestD = ds, best = i, fromEnd = false;
      if (de < bestD) bestD = de, best = i, fromEnd = true;
    }
    used[best] = true;
    travel += bestD;
    at = fromEnd ? lines[best].points.front() : lines[best].points.back();
  }
  return travel;
}

TEST(StrokeOrder, ImprovementGainsOverNearestNeighbour) {
  // Random segments: 2-opt and Or-opt take a good part off the travel of nearest neighbour, and
  // never add to it.
  double greedy = 0, improved = 0;
  for (unsigned seed = 1; seed <= 5; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0, 100), step(-2, 2);
    TPolylines lines;
    for (int i = 0; i < 400; ++i) {
      const TXY a{at(random), at(random)};
      lines.Add({a, {a.x + step(random), a.y + step(random)}});
    }
    const double g = GreedyTravel(lines, {0, 0}), t = PenUpTravel(OrderStrokes(lines, {0, 0}), {0, 0});
    EXPECT_LE(t, g + 1e-9) << "seed " << seed;
    greedy += g;
    improved += t;
  }
  EXPECT_LT(improved, 0.95 * greedy);
}

TEST(StrokeOrder, AClosedStrokeIsEnteredAtItsNearestPoint) {
  TPolylines lines;
  lines.Add({{10, 0}, {11, 0}, {11, 1}, {10, 1}, {10, 0}});  // a square, nearest corner (11, 1)
  lines.Add({{20, 3}, {30, 3}});
  const TPolylines ordered = OrderStrokes(lines, {12, 2});
  ASSERT_EQ(ordered.size(), 2u);
  const vislin::TPointSpan square = ordered[0].points;
  ASSERT_EQ(square.size(), 5u);
  EXPECT_EQ(square.front().x, 11);
  EXPECT_EQ(square.front().y, 1);
  EXPECT_EQ(square.back().x, 11);
  EXPECT_EQ(square.back().y, 1);
  EXPECT_NEAR(Length(square), 4, 1e-12);
  EXPECT_NEAR(PenUpTravel(ordered, {12, 2}), std::sqrt(2.0) + std::hypot(9, 2), 1e-9);
}

struct TRandomCase {
  std::string name;
  unsigned seed;
  int strokes;
  bool closed;  // some strokes are closed polylines
};

void PrintTo(const TRandomCase &row, std::ostream *os) {
  *os << row.name;
}

class StrokeOrderRandom : public testing::TestWithParam<TRandomCase> {};

TPolylines RandomStrokes(const TRandomCase &c) {
  std::mt19937 random(c.seed);
  std::uniform_real_distribution<double> at(0, 100), step(-3, 3);
  TPolylines lines;
  for (int i = 0; i < c.strokes; ++i) {
    std::vector<TXY> p{{at(random), at(random)}};
    std::vector<TXyz> p3d{{p[0].x, p[0].y, static_cast<double>(i)}};
    const int points = 2 + static_cast<int>(random() % 4);
    for (int k = 1; k < points; ++k) {
      p.push_back({p.back().x + step(random), p.back().y + step(random)});
      p3d.push_back({p.back().x, p.back().y, static_cast<double>(i)});
    }
    if (c.closed && i % 3 == 0 && p.size() >= 3) {
      p.push_back(p.front());
      p3d.push_back(p3d.front());
    }
    lines.Add(p.data(), p.size(), static_cast<vislin::TStrokeKind>(i % 6), p3d.data());
  }
  return lines;
}

TEST_P(StrokeOrderRandom, NeverMoreTravelThanTheFileOrderAndTheSameStrokes) {
  const TPolylines lines = RandomStrokes(GetParam());
  const TXY start{0, 0};
  const TPolylines ordered = OrderStrokes(lines, start);
  const double file = PenUpTravel(lines, start), travel = PenUpTravel(ordered, start);
  EXPECT_LE(travel, file);
  if (lines.size() > 20) {
    EXPECT_LT(travel, file / 4);
  }
  EXPECT_EQ(Keys(ordered), Keys(lines));
  // Kinds and 3D points go with their strokes: here each stroke's 3D points carry its number in z
  // and its points in x and y.
  for (const TPolyline &l : ordered) {
    ASSERT_EQ(l.points3d.size(), l.points.size());
    const auto i = static_cast<int>(l.points3d[0].z);
    EXPECT_EQ(l.kind, static_cast<vislin::TStrokeKind>(i % 6));
    for (size_t k = 0; k < l.points.size(); ++k) {
      EXPECT_EQ(l.points3d[k].x, l.points[k].x);
      EXPECT_EQ(l.points3d[k].y, l.points[k].y);
      EXPECT_EQ(l.points3d[k].z, i);
    }
  }
  // The same input gives the same order.
  const TPolylines again = OrderStrokes(lines, start);
  ASSERT_EQ(again.AllPoints().size(), ordered.AllPoints().size());
  for (size_t k = 0; k < again.AllPoints().size(); ++k) {
    EXPECT_EQ(again.AllPoints()[k].x, ordered.AllPoints()[k].x);
    EXPECT_EQ(again.AllPoints()[k].y, ordered.AllPoints()[k].y);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, StrokeOrderRandom,
                         testing::Values(TRandomCase{"empty", 1, 0, false}, TRandomCase{"one", 2, 1, false},
                                         TRandomCase{"few", 3, 5, true},
                                         TRandomCase{"hundreds", 4, 300, false},
                                         TRandomCase{"closed among open", 5, 500, true},
                                         TRandomCase{"thousands", 6, 5000, true}),
                         kvtest::CaseName<TRandomCase>);

TEST(StrokeOrder, AGoodFileOrderIsKept) {
  // Already the best order: nothing to gain, and the strokes come back as they were.
  TPolylines lines;
  for (int k = 0; k < 5; ++k) lines.Add({{2.0 * k, 0}, {2.0 * k + 1, 0}});
  const TPolylines ordered = OrderStrokes(lines, {0, 0});
  ASSERT_EQ(ordered.AllPoints().size(), lines.AllPoints().size());
  for (size_t k = 0; k < lines.AllPoints().size(); ++k)
    EXPECT_EQ(ordered.AllPoints()[k].x, lines.AllPoints()[k].x);
}

TEST(StrokeOrder, StrokesWithoutFiniteEndsComeLast) {
  const double nan = std::nan("");
  TPolylines lines;
  lines.Add({{nan, 0}, {5, 5}});
  lines.Add({{9, 9}, {8, 8}});
  lines.Add({{1, 1}, {2, 2}});
  const TPolylines ordered = OrderStrokes(lines, {0, 0});
  ASSERT_EQ(ordered.size(), 3u);
  EXPECT_EQ(ordered[0].points[0].x, 1);
  EXPECT_EQ(ordered[1].points[0].x, 8);
  EXPECT_TRUE(std::isnan(ordered[2].points[0].x));
}

// ---- Dashes -------------------------------------------------------------------------------------

// Where point q lies along the polyline p (arc length to it), or -1 when it is not on it.
double ArcPosition(const TPoints &p, const TXY &q) {
  double along = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    const double dx = p[i].x - p[i - 1].x, dy = p[i].y - p[i - 1].y, l = std::hypot(dx, dy);
    const double t = l > 0 ? ((q.x - p[i - 1].x) * dx + (q.y - p[i - 1].y) * dy) / (l * l) : 0;
    const double off = std::hypot(p[i - 1].x + t * dx - q.x, p[i - 1].y + t * dy - q.y);
    if (t >= -1e-12 && t <= 1 + 1e-12 && off < 1e-9) return along + t * l;
    along += l;
  }
  return -1;
}

struct TDashCase {
  std::string name;
  TPoints line;
};

void PrintTo(const TDashCase &row, std::ostream *os) {
  *os << row.name;
}

class DashTable : public testing::TestWithParam<TDashCase> {};

TEST_P(DashTable, DashesOfOnLengthEveryPeriodAlongThePolyline) {
  constexpr double kOn = 1.2, kOff = 0.8;
  const TPoints &p = GetParam().line;
  TPolylines lines;
  lines.Add(p.data(), p.size(), vislin::TStrokeKind::kCrease);
  double total = 0;
  for (size_t i = 1; i < p.size(); ++i) total += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  const TPolylines dashes = vislin::DashStrokes(lines, kOn, kOff);
  // Dash k starts at 2 k along the polyline and runs 1.2 along it (the last one what is left), with
  // the polyline's corners in it.
  const auto expected = static_cast<size_t>(std::ceil(total / (kOn + kOff) - 1e-12));
  ASSERT_EQ(dashes.size(), expected);
  for (size_t k = 0; k < dashes.size(); ++k) {
    const TPolyline d = dashes[k];
    EXPECT_EQ(d.kind, vislin::TStrokeKind::kCrease);
    const double from = ArcPosition(p, d.points.front()), to = ArcPosition(p, d.points.back());
    EXPECT_NEAR(from, k * (kOn + kOff), 1e-9) << "dash " << k;
    EXPECT_NEAR(to, std::min(total, from + kOn), 1e-9) << "dash " << k;
    EXPECT_NEAR(Length(d.points), to - from, 1e-9) << "dash " << k << ": the corners are in it";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DashTable,
    testing::Values(
        TDashCase{"straight", {{0, 0}, {10, 0}}}, TDashCase{"ends in a gap", {{0, 0}, {0, 9.5}}},
        TDashCase{"ends within a dash", {{0, 0}, {7, 0}}},
        TDashCase{"corner inside a dash", {{0, 0}, {3, 0}, {3, 3}}},
        TDashCase{"corner where a gap starts", {{0, 0}, {1.2, 0}, {1.2, 5}}},
        TDashCase{"zig-zag of short segments",
                  {{0, 0}, {0.3, 0.3}, {0.6, 0}, {0.9, 0.3}, {1.2, 0}, {1.5, 0.3}, {1.8, 0}, {2.1, 0.3}}},
        TDashCase{"closed square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}},
        TDashCase{"shorter than a dash", {{0, 0}, {0.5, 0.5}}}),
    kvtest::CaseName<TDashCase>);

TEST(Dashes, ThreeDimensionalPointsAreInterpolatedAndBadLengthsRefused) {
  TPolylines lines;
  const TXY p[] = {{0, 0}, {4, 0}};
  const TXyz p3d[] = {{0, 0, 0}, {4, 0, 8}};
  lines.Add(p, 2, vislin::TStrokeKind::kLine, p3d);
  const TPolylines dashes = vislin::DashStrokes(lines, 1, 1);
  ASSERT_EQ(dashes.size(), 2u);
  EXPECT_DOUBLE_EQ(dashes[1].points3d[0].z, 4);
  EXPECT_DOUBLE_EQ(dashes[1].points3d[1].z, 6);
  EXPECT_THROW(vislin::DashStrokes(lines, 0, 1), std::invalid_argument);
  EXPECT_THROW(vislin::DashStrokes(lines, 1, std::nan("")), std::invalid_argument);
}

// ---- The page -----------------------------------------------------------------------------------

// A page 110 mm wide with 5 mm margins: a drawing 100 units wide is drawn at 1 mm a unit.
vislin::TStyle Page(double widthMm = 110) {
  vislin::TStyle style;
  style.widthMm = widthMm;
  style.marginMm = 5;
  style.showHidden = true;
  return style;
}

TEST(PlotterDrawing, MinLengthIsMeasuredOnThePage) {
  // Strokes 0.2, 0.29, 0.3 and 0.5 units long inside a frame 100 units wide; a hidden one 0.25.
  vislin::TDrawing drawing;
  drawing.visible.Add({{0, 0}, {100, 0}, {100, 20}, {0, 20}, {0, 0}});
  for (const double length : {0.2, 0.29, 0.3, 0.5}) drawing.visible.Add({{0, 10}, {length, 10}});
  drawing.hidden.Add({{0, 5}, {0.25, 5}});
  struct TCase {
    double widthMm, minLengthMm;
    size_t visible, hidden;
  };
  const TCase cases[] = {
      {110, 0, 5, 1},    // nothing dropped
      {110, 0.3, 3, 0},  // 1 mm a unit: 0.2, 0.29 and the hidden 0.25 are too short; 0.3 is not
      {210, 0.3, 5, 1},  // 2 mm a unit: 0.4, 0.58, 0.6, 1 and 0.5 mm are all long enough
      {210, 0.5, 4, 1},  // 0.4 mm is too short, the hidden 0.5 mm is not
      {210, 0.6, 3, 0},  // 0.4, 0.58 and the hidden 0.5 mm are too short
      {60, 0.3, 1, 0},   // 0.5 mm a unit: every short stroke is shorter than 0.3 mm
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.widthMm) + " min " + std::to_string(c.minLengthMm));
    vislin::TPlotterOptions options;
    options.minLengthMm = c.minLengthMm;
    const vislin::TDrawing page = vislin::PlotterDrawing(drawing, Page(c.widthMm), options);
    EXPECT_EQ(page.visible.size(), c.visible);
    EXPECT_EQ(page.hidden.size(), c.hidden);
  }
  vislin::TPlotterOptions bad;
  bad.minLengthMm = -1;
  EXPECT_THROW(vislin::PlotterDrawing(drawing, Page(), bad), std::invalid_argument);
}

TEST(PlotterDrawing, KeptStrokesAreLongEnoughOnTheFinalPage) {
  // The short stroke on the right bounds the drawing: without it the page's scale grows from
  // 100 / 100.2 to 1 mm a unit, and what is kept only gets longer.
  vislin::TDrawing drawing;
  drawing.visible.Add({{0, 0}, {100, 0}});
  drawing.visible.Add({{100, 0}, {100.2, 0}});
  drawing.visible.Add({{0, 5}, {0.31, 5}});
  vislin::TPlotterOptions options;
  options.minLengthMm = 0.3;
  const vislin::TStyle style = Page();
  const vislin::TDrawing page = vislin::PlotterDrawing(drawing, style, options);
  ASSERT_EQ(page.visible.size(), 2u);
  const vislin::TPageLayout layout = vislin::MakePageLayout(page, style);
  EXPECT_DOUBLE_EQ(layout.mmPerUnit, 1);
  for (const TPolyline &l : page.visible) EXPECT_GE(Length(l.points) * layout.mmPerUnit, 0.3);
}

TEST(PlotterDrawing, HiddenLinesBecomeDashesOfThePageLengths) {
  vislin::TDrawing drawing;
  drawing.visible.Add({{0, 0}, {200, 0}, {200, 40}, {0, 40}, {0, 0}});  // 200 units: 0.5 mm a unit
  drawing.hidden.Add({{20, 20}, {40, 20}, {40, 30}});                   // 30 units: 15 mm
  vislin::TPlotterOptions options;
  options.dashes = vislin::TDashes::kGeometry;
  options.order = vislin::TStrokeOrder::kNone;
  const vislin::TDrawing page = vislin::PlotterDrawing(drawing, Page(), options);
  ASSERT_EQ(page.visible.size(), 1u);
  // 15 mm: seven whole periods of 2 mm and a last dash of 1 mm.
  ASSERT_EQ(page.hidden.size(), 8u);
  for (size_t k = 0; k < 7; ++k) EXPECT_NEAR(Length(page.hidden[k].points) * 0.5, 1.2, 1e-9);
  EXPECT_NEAR(Length(page.hidden[7].points) * 0.5, 1.0, 1e-9);
  // Without hidden lines on the page, or without dashes, nothing is cut.
  vislin::TStyle solid = Page();
  solid.dashHidden = false;
  EXPECT_EQ(vislin::PlotterDrawing(drawing, solid, options).hidden.size(), 1u);
  vislin::TStyle noHidden = Page();
  noHidden.showHidden = false;
  EXPECT_EQ(vislin::PlotterDrawing(drawing, noHidden, options).hidden.size(), 1u);
}

TEST(PageStats, DrawnLengthAndPenUpTravelInMillimetres) {
  // 1 mm a unit; the page's top left corner is the drawing point (-5, 15).
  vislin::TDrawing drawing;
  drawing.visible.Add({{0, 0}, {100, 0}});
  drawing.visible.Add({{100, 10}, {0, 10}});
  drawing.hidden.Add({{50, 5}, {60, 5}});
  const vislin::TPageStats stats = vislin::PageStats(drawing, Page());
  EXPECT_EQ(stats.visible.strokes, 2u);
  EXPECT_NEAR(stats.visible.drawnMm, 200, 1e-9);
  EXPECT_NEAR(stats.visible.travelMm, std::hypot(5, 15) + 10, 1e-9);
  EXPECT_EQ(stats.hidden.strokes, 1u);
  EXPECT_NEAR(stats.hidden.drawnMm, 10, 1e-9);
  EXPECT_NEAR(stats.hidden.travelMm, std::hypot(55, 10), 1e-9);
  // Twice the page width, twice every length.
  const vislin::TPageStats wide = vislin::PageStats(drawing, Page(210));
  EXPECT_NEAR(wide.visible.drawnMm, 400, 1e-9);
}

TEST(PlotterDrawing, NoSegmentIsDrawnTwiceAfterJoiningOrderingAndDashing) {
  // A torus from the examples with its hidden lines: every segment of the page, in either
  // direction, once, across both layers.
  vislin::TDrawOptions options;
  options.hidden = true;
  options.view.rotations = {{'x', -55}, {'z', 20}};
  options.creaseDeg = 5;
  const vislin::TDrawResult r =
      vislin::Draw(vislin::ReadScene(std::string(VISLIN_SOURCE_DIR) + "/examples/torus.obj"), options);
  for (const vislin::TDashes dashes : {vislin::TDashes::kStyle, vislin::TDashes::kGeometry}) {
    vislin::TPlotterOptions plot;
    plot.dashes = dashes;
    const vislin::TDrawing page = vislin::PlotterDrawing(r.drawing, Page(), plot);
    std::set<std::tuple<long long, long long, long long, long long>> seen;
    size_t segments = 0;
    for (const vislin::TPolylines *layer : {&page.visible, &page.hidden}) {
      for (const TPolyline &l : *layer) {
        for (size_t i = 1; i < l.points.size(); ++i) {
          auto a =
              std::make_pair(std::llround(l.points[i - 1].x * 1e3), std::llround(l.points[i - 1].y * 1e3));
          auto b = std::make_pair(std::llround(l.points[i].x * 1e3), std::llround(l.points[i].y * 1e3));
          if (b < a) std::swap(a, b);
          EXPECT_TRUE(seen.insert({a.first, a.second, b.first, b.second}).second);
          ++segments;
        }
      }
    }
    EXPECT_GT(segments, 100u);
  }
}

}  // namespace
