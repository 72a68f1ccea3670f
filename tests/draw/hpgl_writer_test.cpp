// HPGL output, read back by a small plotter: the commands, the pens, and the strokes against the
// drawing they come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "HpglWriter.h"
#include "PageLayout.h"
#include "draw/tool_run.h"
#include "support/CaseName.h"

namespace {

using vislin::RenderHpgl;
using vislin::TDrawing;
using vislin::TStrokeKind;
using vislin::TStyle;

struct TPlotterPoint {
  int64_t x = 0, y = 0;
  bool operator==(const TPlotterPoint &o) const { return x == o.x && y == o.y; }
};

std::ostream &operator<<(std::ostream &os, const TPlotterPoint &p) {
  return os << "(" << p.x << "," << p.y << ")";
}

// What a pen plotter draws: each pen-down run from where the pen went down, with its pen.
struct TPenStroke {
  int pen = 0;
  std::vector<TPlotterPoint> points;
};

// Plots the HPGL of the writer: commands of two letters with comma-separated integers, each ended
// by ';'. Knows IN, SP, PU and PD; throws std::runtime_error for anything else, for drawing
// without a pen, and for a file that does not start with IN and end with PU;SP0;.
std::vector<TPenStroke> Plot(const std::string &hpgl) {
  std::vector<std::pair<std::string, std::vector<int64_t>>> commands;
  size_t at = 0;
  while (at < hpgl.size()) {
    if (hpgl[at] == '\n') {
      ++at;
      continue;
    }
    const size_t end = hpgl.find(';', at);
    if (end == std::string::npos || end - at < 2)
      throw std::runtime_error("unterminated command at " + std::to_string(at));
    const std::string name = hpgl.substr(at, 2);
    std::vector<int64_t> numbers;
    size_t p = at + 2;
    while (p < end) {
      size_t used = 0;
      numbers.push_back(std::stoll(hpgl.substr(p, end - p), &used));
      p += used;
      if (p < end && hpgl[p++] != ',')
        throw std::runtime_error("expected ',' in " + hpgl.substr(at, end - at));
    }
    commands.emplace_back(name, numbers);
    at = end + 1;
  }
  if (commands.size() < 3 || commands.front().first != "IN" || commands[commands.size() - 2].first != "PU" ||
      !commands[commands.size() - 2].second.empty() || commands.back().first != "SP" ||
      commands.back().second != std::vector<int64_t>{0})
    throw std::runtime_error("does not start with IN; and end with PU;SP0;");

  std::vector<TPenStroke> strokes;
  int pen = 0;
  bool down = false;
  TPlotterPoint here;
  for (const auto &[name, numbers] : commands) {
    if (name == "IN") continue;
    if (name == "SP") {
      if (numbers.size() != 1) throw std::runtime_error("SP takes one pen");
      pen = static_cast<int>(numbers[0]);
      down = false;
      continue;
    }
    if ((name != "PU" && name != "PD") || numbers.size() % 2 != 0)
      throw std::runtime_error("unexpected command " + name);
    if (name == "PU") {
      down = false;
    } else if (!down) {
      if (pen <= 0) throw std::runtime_error("drawing without a pen");
      strokes.push_back({pen, {here}});
      down = true;
    }
    for (size_t i = 0; i < numbers.size(); i += 2) {
      here = {numbers[i], numbers[i + 1]};
      if (down) strokes.back().points.push_back(here);
    }
  }
  return strokes;
}

// The strokes a plotter should draw for the polylines: each point on the page in plotter units,
// y up, repeats left out; a polyline that comes to one point is a dot, that point twice.
std::vector<TPenStroke> Expected(const vislin::TPolylines &lines, const vislin::TPageLayout &layout,
                                 const std::map<TStrokeKind, int> &pens) {
  std::vector<TPenStroke> strokes;
  for (const vislin::TPolyline &line : lines) {
    TPenStroke s{pens.at(line.kind), {}};
    for (const TXY &p : line.points) {
      const TXY mm = layout.ToPage(p);
      const TPlotterPoint q{std::llround(mm.x * 40), std::llround((layout.pageHeightMm - mm.y) * 40)};
      if (s.points.empty() || !(q == s.points.back())) s.points.push_back(q);
    }
    if (s.points.size() == 1) s.points.push_back(s.points.front());  // a dot: down where the pen is
    strokes.push_back(s);
  }
  return strokes;
}

void ExpectSameStrokes(const std::vector<TPenStroke> &plotted, const std::vector<TPenStroke> &expected) {
  ASSERT_EQ(plotted.size(), expected.size());
  for (size_t i = 0; i < plotted.size(); ++i) {
    SCOPED_TRACE("stroke " + std::to_string(i));
    EXPECT_EQ(plotted[i].pen, expected[i].pen);
    EXPECT_EQ(plotted[i].points, expected[i].points);
  }
}

// A drawing of every kind: a long visible silhouette (more points than one PD command takes), a
// visible crease and an intersection line, a hidden crease and a hidden edge.
TDrawing KindsDrawing() {
  TDrawing d;
  std::vector<TXY> arc;
  for (int i = 0; i <= 80; ++i) arc.push_back({10 * std::cos(i * 0.05), 10 * std::sin(i * 0.05)});
  d.visible.Add(arc.data(), arc.size(), TStrokeKind::kSilhouette);
  d.visible.Add({{0, 0}, {10, 0}}, TStrokeKind::kCrease);
  d.visible.Add({{-5, -5}, {5, 5}, {5, 6}}, TStrokeKind::kIntersection);
  d.hidden.Add({{0, 0}, {0, 10}}, TStrokeKind::kCrease);
  d.hidden.Add({{-1, -1}, {1, -1}}, TStrokeKind::kEdge);
  return d;
}

struct TPenCase {
  std::string name;
  vislin::TLayers layers;
  bool showHidden;
  std::map<TStrokeKind, int> visiblePens, hiddenPens;
};

// Shows a row by its name in test listings.
void PrintTo(const TPenCase &row, std::ostream *os) {
  *os << row.name;
}

class HpglPens : public testing::TestWithParam<TPenCase> {};

const std::map<TStrokeKind, int> kAllPen1 = {
    {TStrokeKind::kSilhouette, 1}, {TStrokeKind::kCrease, 1}, {TStrokeKind::kIntersection, 1}};
const std::map<TStrokeKind, int> kAllPen2 = {{TStrokeKind::kCrease, 2}, {TStrokeKind::kEdge, 2}};

TEST_P(HpglPens, PlotTheDrawingsStrokes) {
  const TPenCase &c = GetParam();
  const TDrawing d = KindsDrawing();
  TStyle style;
  style.layers = c.layers;
  style.showHidden = c.showHidden;
  style.page = {297, 210};
  const std::string hpgl = RenderHpgl(d, style);
  std::vector<TPenStroke> plotted;
  ASSERT_NO_THROW(plotted = Plot(hpgl)) << hpgl;
  const vislin::TPageLayout layout = vislin::MakePageLayout(d, style);

  // Hidden strokes first, under the visible ones; within each, by pen.
  std::vector<TPenStroke> expected;
  const auto add = [&](const vislin::TPolylines &lines, const std::map<TStrokeKind, int> &pens) {
    std::vector<TPenStroke> strokes = Expected(lines, layout, pens);
    std::stable_sort(strokes.begin(), strokes.end(),
                     [](const TPenStroke &a, const TPenStroke &b) { return a.pen < b.pen; });
    expected.insert(expected.end(), strokes.begin(), strokes.end());
  };
  if (c.showHidden) add(d.hidden, c.hiddenPens);
  add(d.visible, c.visiblePens);
  ExpectSameStrokes(plotted, expected);
  // Each pen is taken up once.
  for (const TPenStroke &s : expected)
    EXPECT_EQ(vdtest::CountOf(hpgl, "SP" + std::to_string(s.pen) + ";"), 1u) << s.pen;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HpglPens,
    testing::Values(
        TPenCase{"visible only", vislin::TLayers::kVisibility, false, kAllPen1, {}},
        TPenCase{"visible and hidden", vislin::TLayers::kVisibility, true, kAllPen1, kAllPen2},
        TPenCase{"by kind",
                 vislin::TLayers::kKind,
                 true,
                 {{TStrokeKind::kSilhouette, 5}, {TStrokeKind::kCrease, 7}, {TStrokeKind::kIntersection, 9}},
                 {{TStrokeKind::kCrease, 8}, {TStrokeKind::kEdge, 2}}}),
    kvtest::CaseName<TPenCase>);

TEST(Hpgl, IsInPlotterUnitsWithYUpFromTheBottomLeftOfThePage) {
  // A 10 x 5 box on a 110 mm page with 5 mm margins: 10 mm per unit, the page 60 mm high.
  TDrawing d;
  d.visible = {{{{0, 0}, {10, 5}}}};
  TStyle style;
  style.widthMm = 110;
  EXPECT_EQ(RenderHpgl(d, style), "IN;\nSP1;\nPU200,200;\nPD4200,2200;\nPU;SP0;\n");
}

TEST(Hpgl, LongPolylinesAreSplitIntoPdCommandsOfAtMost32Points) {
  TDrawing d;
  std::vector<TXY> zigzag;
  for (int i = 0; i < 100; ++i) zigzag.push_back({static_cast<double>(i), static_cast<double>(i % 2)});
  d.visible.Add(zigzag.data(), zigzag.size());
  const std::string hpgl = RenderHpgl(d, TStyle());
  size_t commands = 0;
  for (size_t at = hpgl.find("PD"); at != std::string::npos; at = hpgl.find("PD", at + 1)) {
    ++commands;
    const std::string command = hpgl.substr(at, hpgl.find(';', at) - at);
    EXPECT_LE(std::count(command.begin(), command.end(), ','), 2 * 32 - 1) << command;
  }
  EXPECT_EQ(commands, 4u);  // 99 points after the first
  const std::vector<TPenStroke> plotted = Plot(hpgl);
  ASSERT_EQ(plotted.size(), 1u);
  EXPECT_EQ(plotted[0].points.size(), 100u);
}

TEST(Hpgl, NonFinitePointsSplitAPolylineAndTinyOnesAreDots) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TDrawing d;
  d.visible = {{{{0, 0}, {10, 0}, {nan, 0}, {10, 10}, {0, 10}}}, {{{5, 5}, {5 + 1e-6, 5}}}};
  TStyle style;
  style.widthMm = 110;  // 10 mm per unit, 4000 plotter units wide
  const std::vector<TPenStroke> plotted = Plot(RenderHpgl(d, style));
  ASSERT_EQ(plotted.size(), 3u);
  EXPECT_EQ(plotted[0].points, (std::vector<TPlotterPoint>{{200, 200}, {4200, 200}}));
  EXPECT_EQ(plotted[1].points, (std::vector<TPlotterPoint>{{4200, 4200}, {200, 4200}}));
  EXPECT_EQ(plotted[2].points, (std::vector<TPlotterPoint>{{2200, 2200}, {2200, 2200}}));
}

TEST(Hpgl, AnEmptyDrawingTakesUpNoPen) {
  EXPECT_EQ(RenderHpgl({}, TStyle()), "IN;\nPU;SP0;\n");
}

TEST(Hpgl, AnInvalidStyleIsRefused) {
  TStyle style;
  style.page = {100, 100};
  style.marginMm = 60;
  EXPECT_THROW(RenderHpgl(KindsDrawing(), style), std::runtime_error);
}

}  // namespace
