// Finding the segments that pass through a point: every segment that looking at each one finds,
// whatever the lengths of the segments, with cells entered in proportion to their number and
// entries looked at in proportion to the segments near the point, not to how much the segments'
// lengths differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "SegmentGrid.h"
#include "support/CaseName.h"

namespace {

using vislin::TPolylines;
using vislin::TSegmentGrid;

constexpr double kNear = 1e-3;

struct THit {
  uint32_t stroke, segment;
  double t;
  bool operator<(const THit &o) const { return std::tie(stroke, segment) < std::tie(o.stroke, o.segment); }
  bool operator==(const THit &o) const { return stroke == o.stroke && segment == o.segment && t == o.t; }
};

std::ostream &operator<<(std::ostream &os, const THit &h) {
  return os << "(" << h.stroke << ", " << h.segment << ", " << h.t << ")";
}

// The segments that pass within tolerance of q strictly inside, each of them looked at.
std::vector<THit> EverySegment(const TPolylines &lines, const TXY &q) {
  std::vector<THit> hits;
  for (uint32_t k = 0; k < lines.size(); ++k) {
    const vislin::TPointSpan p = lines[k].points;
    for (uint32_t i = 0; i + 1 < p.size(); ++i) {
      const TXY a = p[i], b = p[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
      if (!(length2 > 0)) continue;
      const double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / length2;
      const double length = std::sqrt(length2);
      if (t * length <= kNear || (1 - t) * length <= kNear) continue;
      if (std::fabs((q.x - a.x) * dy - (q.y - a.y) * dx) / length <= kNear) hits.push_back({k, i, t});
    }
  }
  return hits;
}

// A line of n steps of length 1 zig-zagging a little along the x axis, then back over them in one
// long diagonal: a long line among many short strokes.
TPolylines DiagonalOverSteps(int n) {
  std::vector<TXY> p;
  for (int i = 0; i <= n; ++i) p.push_back({static_cast<double>(i), (i % 2) * 0.1});
  p.push_back({0, static_cast<double>(n)});
  TPolylines lines;
  lines.Add(p.data(), p.size());
  return lines;
}

// count strokes of a few segments each, about as long as the cells of a mesh's edges, at random
// in a square of side 100 (off by offset).
TPolylines MeshLike(int count, double offset) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> place(0, 100), turn(0, 2 * M_PI), length(0.5, 1.5);
  TPolylines lines;
  for (int s = 0; s < count; ++s) {
    std::vector<TXY> p = {{offset + place(rng), offset + place(rng)}};
    for (int i = 0; i < 4; ++i) {
      const double a = turn(rng), l = length(rng);
      p.push_back({p.back().x + l * std::cos(a), p.back().y + l * std::sin(a)});
    }
    lines.Add(p.data(), p.size());
  }
  return lines;
}

// Segments of every length from 0.01 to 10,000 (as many of each scale), at random in a square of
// side 10,000, and a few of no length.
TPolylines EveryScale() {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> place(0, 1e4), turn(0, 2 * M_PI), scale(-2, 4);
  TPolylines lines;
  for (int s = 0; s < 800; ++s) {
    const TXY a{place(rng), place(rng)};
    const double angle = turn(rng), l = std::pow(10.0, scale(rng));
    lines.Add({a, {a.x + l * std::cos(angle), a.y + l * std::sin(angle)}});
  }
  for (int s = 0; s < 5; ++s) lines.Add({{5.0 * s, 5.0}, {5.0 * s, 5.0}});
  return lines;
}

// Short strokes in a square of side 100 crossed by long lines: level, upright, nearly so (both),
// and at a slant.
TPolylines CrossedCluster() {
  TPolylines lines = MeshLike(300, 0);
  lines.Add({{-5000, 50}, {5000, 50}});
  lines.Add({{50, -5000}, {50, 5000}});
  lines.Add({{-5000, 20}, {5000, 20.3}});
  lines.Add({{70, -5000}, {70.2, 5000}});
  lines.Add({{-3000, -2990}, {3000, 3010}});
  return lines;
}

// Segments of length 1 (so that the finest cells are 2 wide, those of the levels above 32 and 512),
// and long lines passing a hair beside the corners of the cells of their level, at slopes 1, -1 and
// 3: a point just across the corner from a line is in a cell the line does not pass through.
TPolylines PastCellCorners() {
  TPolylines lines;
  for (int i = 0; i < 300; ++i) lines.Add({{3.0 * i + 0.5, -9}, {3.0 * i + 1.5, -9}});
  const double h = 0.5 * kNear;
  lines.Add({{0, h}, {320, 320 + h}});
  lines.Add({{0, 320 + h}, {320, h}});
  lines.Add({{0, h}, {5120, 5120 + h}});
  lines.Add({{0, h}, {1024, 3072 + h}});
  return lines;
}

struct TGridCase {
  std::string name;
  std::function<TPolylines()> make;
  // The most cells a segment is entered in, and the most entries a point looks at, on average.
  double entriesPerSegment, lookedPerQuery;
};

void PrintTo(const TGridCase &row, std::ostream *os) {
  *os << row.name;
}

class SegmentGridTable : public testing::TestWithParam<TGridCase> {};

// Points looked for: the ends of the strokes, and for every segment points near its middle and a
// quarter of the way along, and near where it crosses the lines between the cells of each level
// (those of the finest level twice the median length of the segments wide), just inside and just
// outside the tolerance on either side, and off along the axes just inside it.
std::vector<TXY> QueryPoints(const TPolylines &lines) {
  std::vector<double> lengths;
  for (const vislin::TPolyline &l : lines)
    for (size_t i = 0; i + 1 < l.points.size(); ++i)
      lengths.push_back(std::hypot(l.points[i + 1].x - l.points[i].x, l.points[i + 1].y - l.points[i].y));
  std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2),
                   lengths.end());
  const double finest = 2 * lengths[lengths.size() / 2];
  std::vector<TXY> q;
  for (const vislin::TPolyline &l : lines) {
    q.push_back(l.points.front());
    q.push_back(l.points.back());
    for (size_t i = 0; i + 1 < l.points.size(); ++i) {
      const TXY a = l.points[i], b = l.points[i + 1];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (!(length > 0)) continue;
      const TXY across{-(b.y - a.y) / length, (b.x - a.x) / length};
      const auto near = [&](double t) {
        const TXY p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        for (const double off : {-1.01, -0.99, 0.0, 0.99, 1.01})
          q.push_back({p.x + off * kNear * across.x, p.y + off * kNear * across.y});
        for (const double off : {-0.99, 0.99}) {
          q.push_back({p.x + off * kNear, p.y});
          q.push_back({p.x, p.y + off * kNear});
        }
      };
      near(0.25);
      near(0.5);
      for (double width = finest; width < 16 * length; width *= TSegmentGrid::kLevelRatio) {
        for (const bool alongX : {true, false}) {
          const double from = alongX ? a.x : a.y, to = alongX ? b.x : b.y;
          const double first = std::ceil(std::min(from, to) / width),
                       last = std::floor(std::max(from, to) / width);
          if (last - first > 64) continue;
          for (double m = first; m <= last; ++m) near((m * width - from) / (to - from));
        }
      }
    }
  }
  return q;
}

TEST_P(SegmentGridTable, FindsWhatLookingAtEverySegmentFinds) {
  const TGridCase &c = GetParam();
  const TPolylines lines = c.make();
  std::vector<uint32_t> strokes(lines.size());
  for (uint32_t k = 0; k < strokes.size(); ++k) strokes[k] = k;
  const TSegmentGrid grid(lines, strokes, kNear);
  size_t segments = 0, found = 0, looked = 0, queries = 0;
  for (const vislin::TPolyline &l : lines) segments += l.points.size() - 1;
  for (const TXY &q : QueryPoints(lines)) {
    std::vector<THit> hits;
    looked += grid.Inside(q, [&](uint32_t k, uint32_t segment, double t) {
      hits.push_back({k, segment, t});
    });
    ++queries;
    std::sort(hits.begin(), hits.end());
    const std::vector<THit> expected = EverySegment(lines, q);
    ASSERT_EQ(hits, expected) << "at (" << q.x << ", " << q.y << ")";
    found += hits.size();
  }
  EXPECT_GT(found, segments);  // the points near the segments' middles find them at least
  EXPECT_LE(static_cast<double>(grid.Entries()), c.entriesPerSegment * static_cast<double>(segments));
  EXPECT_LE(static_cast<double>(looked), c.lookedPerQuery * static_cast<double>(queries));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentGridTable,
    testing::Values(
        // The cells of the diagonal's box, of the steps' size, would hold it some 40,000 times:
        // the length of the diagonal squared over that of the steps.
        TGridCase{"long diagonal among short steps", [] { return DiagonalOverSteps(1000); }, 4, 8},
        TGridCase{"mesh-like strokes", [] { return MeshLike(300, 0); }, 4, 8},
        TGridCase{"mesh-like strokes far from the origin", [] { return MeshLike(300, 1e7); }, 4, 8},
        // Lengths over six decades, each segment at the level of its length.
        TGridCase{"segments of every scale", EveryScale, 8, 32},
        // Long lines in every cell of their box would be looked at by every point of the
        // cluster.
        TGridCase{"cluster crossed by long lines", CrossedCluster, 4, 16},
        TGridCase{"long lines past the corners of the cells", PastCellCorners, 4, 8}),
    kvtest::CaseName<TGridCase>);

TEST(SegmentGrid, NoSegmentsFindNothing) {
  TPolylines lines;
  lines.Add({{1, 1}, {1, 1}});
  for (const std::vector<uint32_t> &strokes : {std::vector<uint32_t>{}, std::vector<uint32_t>{0}}) {
    const TSegmentGrid grid(lines, strokes, kNear);
    size_t hits = 0;
    grid.Inside({1, 1}, [&](uint32_t, uint32_t, double) { ++hits; });
    EXPECT_EQ(hits, 0u);
  }
}

}  // namespace
