/*
 * Checks TFaceGrid against a brute-force scan. Each parameter row builds random boxes, turns some
 * of them non-finite and indexes only some of them, then builds the grid over the indexed ids. It
 * then runs 300 queries, and each must return exactly the ids that BruteForce finds, in increasing
 * order. Queries alternate between copies of stored boxes and random boxes that reach past the
 * scene, and every 50th query gets an infinite lower y bound. A separate test checks that querying
 * an empty grid clears the output vector.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "hidden/FaceGrid.h"

namespace kv {
namespace {

// The faces of ids whose boxes are not disjoint from box, in increasing order: what the grid must
// report.
std::vector<int32_t> BruteForce(const std::vector<TXYBox> &boxes, const std::vector<int32_t> &ids,
                                const TXYBox &box) {
  // Marks the indexed ids so the loop below can walk every box in id order, which gives the
  // increasing order the grid must match; a duplicate id is simply marked once.
  std::vector<bool> indexed(boxes.size(), false);
  for (int32_t k : ids) indexed[static_cast<size_t>(k)] = true;
  std::vector<int32_t> out;
  for (int32_t id = 0; id < static_cast<int32_t>(boxes.size()); ++id)
    if (indexed[static_cast<size_t>(id)] && !BoxesDisjoint(box, boxes[static_cast<size_t>(id)]))
      out.push_back(id);
  return out;
}

TXYBox RandomBox(std::mt19937 &rng, double extent, double maxSize) {
  std::uniform_real_distribution<double> at(-extent, extent), size(0, maxSize);
  const double x = at(rng), y = at(rng);
  // Sides are drawn from [0, maxSize), so a finite box never has Min above Max, and maxSize 0
  // gives a point box.
  return TXYBox{{x, y}, {x + size(rng), y + size(rng)}};
}

struct GridCase {
  const char *name;
  int faces;
  double maxSize;    // largest box side against a scene of half extent 1000
  double nonFinite;  // share of boxes that are not finite
  double indexed;    // share of the faces that are indexed
  bool identical;    // every box the same
};

void PrintTo(const GridCase &row, std::ostream *os) {
  *os << row.name;
}

class FaceGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(FaceGridTest, ReportsExactlyTheOverlappingIndexedFaces) {
  const GridCase &c = GetParam();
  // The seed depends only on the face count, so each row is reproducible; for example, 2000 faces
  // give 2000 * 31 + 7 = 62007.
  std::mt19937 rng(static_cast<unsigned>(c.faces) * 31u + 7u);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<TXYBox> boxes;
  std::vector<int32_t> ids;
  const TXYBox same{{1, 2}, {3, 4}};
  for (int32_t i = 0; i < c.faces; ++i) {
    TXYBox b = c.identical ? same : RandomBox(rng, 1000, c.maxSize);
    // Only Max.x is spoiled, with NaN or +infinity at even odds, so the grid meets both kinds of
    // non-finite value.
    if (unit(rng) < c.nonFinite)
      b.Max.x = unit(rng) < 0.5 ? std::numeric_limits<double>::quiet_NaN() : INFINITY;
    boxes.push_back(b);
    // Ids are pushed in increasing order, and with indexed 1 every face is listed.
    if (unit(rng) < c.indexed) ids.push_back(i);
  }
  TFaceGrid grid;
  grid.Build(boxes, ids);
  std::vector<int32_t> got;
  for (int q = 0; q < 300; ++q) {
    TXYBox box =
        q % 3 == 0 ? boxes[static_cast<size_t>(q) % boxes.size()] : RandomBox(rng, 1200, 3 * c.maxSize + 1);
    // Queries 49, 99, 149, 199, 249 and 299 get Min.y at minus infinity, so six of the 300 queries
    // are unbounded below.
    if (q % 50 == 49) box.Min.y = -INFINITY;
    grid.Query(box, got);
    ASSERT_EQ(got, BruteForce(boxes, ids, box)) << "query " << q;
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, FaceGridTest,
                         ::testing::Values(GridCase{"small_faces", 2000, 20, 0, 1, false},
                                           GridCase{"mixed_with_wide_faces", 800, 900, 0, 1, false},
                                           GridCase{"some_not_finite", 500, 50, 0.05, 1, false},
                                           GridCase{"only_some_indexed", 600, 50, 0, 0.4, false},
                                           GridCase{"all_identical", 100, 0, 0, 1, true},
                                           GridCase{"single_face", 1, 10, 0, 1, false}),
                         [](const ::testing::TestParamInfo<GridCase> &p) {
                           return std::string(p.param.name);
                         });

TEST(FaceGridTest, EmptyGridReportsNothing) {
  std::vector<TXYBox> boxes;
  TFaceGrid grid;
  grid.Build(boxes, {});
  // The vector is filled with 42 first, so the test shows that Query clears its output rather than
  // only appending to it.
  std::vector<int32_t> got{42};
  grid.Query(TXYBox{{0, 0}, {1, 1}}, got);
  EXPECT_TRUE(got.empty());
}

}  // namespace
}  // namespace kv
