#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "hidden/BoxTree.h"

namespace kv {
namespace {

// The faces of ids whose boxes are not disjoint from box, both rounded outwards to single
// precision, in increasing order: what the tree must report.
std::vector<int32_t> BruteForce(const std::vector<TXYBox> &boxes, const std::vector<int32_t> &ids,
                                const TXYBox &box) {
  std::vector<bool> indexed(boxes.size(), false);
  for (int32_t k : ids) indexed[static_cast<size_t>(k)] = true;
  std::vector<int32_t> out;
  for (int32_t id = 0; id < static_cast<int32_t>(boxes.size()); ++id)
    if (indexed[static_cast<size_t>(id)] &&
        !BoxesDisjoint(OutwardBox(box), OutwardBox(boxes[static_cast<size_t>(id)])))
      out.push_back(id);
  return out;
}

TXYBox RandomBox(std::mt19937 &rng, double extent, double maxSize) {
  std::uniform_real_distribution<double> at(-extent, extent), size(0, maxSize);
  const double x = at(rng), y = at(rng);
  return TXYBox{{x, y}, {x + size(rng), y + size(rng)}};
}

struct TreeCase {
  const char *name;
  int faces;
  double maxSize;    // largest box side against a scene of half extent 1000
  double nonFinite;  // share of boxes that are not finite
  double indexed;    // share of the faces that are indexed
  bool identical;    // every box the same
  double spot = 0;   // when not 0: all but every 50th box packed into a spot of this half extent
};

void PrintTo(const TreeCase &row, std::ostream *os) {
  *os << row.name;
}

class BoxTreeTest : public ::testing::TestWithParam<TreeCase> {};

TEST_P(BoxTreeTest, ReportsTheIndexedFacesWhoseRoundedBoxesOverlap) {
  const TreeCase &c = GetParam();
  std::mt19937 rng(static_cast<unsigned>(c.faces) * 31u + 7u);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<TXYBox> boxes;
  std::vector<int32_t> ids;
  const TXYBox same{{1, 2}, {3, 4}};
  for (int32_t i = 0; i < c.faces; ++i) {
    TXYBox b = c.identical ? same : RandomBox(rng, 1000, c.maxSize);
    if (c.spot > 0 && i % 50 != 0) b = RandomBox(rng, c.spot, c.spot / 20);
    if (unit(rng) < c.nonFinite)
      b.Max.x = unit(rng) < 0.5 ? std::numeric_limits<double>::quiet_NaN() : INFINITY;
    boxes.push_back(b);
    if (unit(rng) < c.indexed) ids.push_back(i);
  }
  TBoxTree tree;
  {
    // The tree keeps what it needs of the boxes: the array it was built from may change or go.
    std::vector<TXYBox> copy = boxes;
    tree.Build(copy, ids);
    std::fill(copy.begin(), copy.end(), TXYBox{{0, 0}, {0, 0}});
  }
  // The same tree with its work shared out: ranges on threads of their own, the last range first.
  TBoxTree shared;
  shared.Build(boxes, ids, [](size_t count, const std::function<void(size_t, size_t)> &body) {
    const size_t step = count / 3 + 1;
    std::vector<std::thread> threads;
    for (size_t first = (count - 1) / step * step;; first -= step) {
      threads.emplace_back([&body, first, step, count] { body(first, std::min(count, first + step)); });
      if (first == 0) break;
    }
    for (std::thread &t : threads) t.join();
  });
  std::vector<int32_t> got, gotShared;
  for (int q = 0; q < 300; ++q) {
    const double extent = c.spot > 0 && q % 3 == 1 ? c.spot : 1200;
    TXYBox box =
        q % 3 == 0 ? boxes[static_cast<size_t>(q) % boxes.size()] : RandomBox(rng, extent, 3 * c.maxSize + 1);
    if (q % 50 == 49) box.Min.y = -INFINITY;
    tree.Query(box, got);
    ASSERT_EQ(got, BruteForce(boxes, ids, box)) << "query " << q;
    shared.Query(box, gotShared);
    ASSERT_EQ(gotShared, got) << "query " << q;
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxTreeTest,
                         ::testing::Values(TreeCase{"small_faces", 2000, 20, 0, 1, false},
                                           TreeCase{"mixed_with_wide_faces", 800, 900, 0, 1, false},
                                           TreeCase{"some_not_finite", 500, 50, 0.05, 1, false},
                                           TreeCase{"only_some_indexed", 600, 50, 0, 0.4, false},
                                           TreeCase{"all_identical", 100, 0, 0, 1, true},
                                           TreeCase{"single_face", 1, 10, 0, 1, false},
                                           TreeCase{"packed_in_one_spot", 3000, 1500, 0.01, 1, false, 0.5},
                                           TreeCase{"many_faces", 40000, 10, 0.001, 0.9, false}),
                         [](const ::testing::TestParamInfo<TreeCase> &p) {
                           return std::string(p.param.name);
                         });

TEST(BoxTreeTest, EmptyTreeReportsNothing) {
  std::vector<TXYBox> boxes;
  TBoxTree tree;
  tree.Build(boxes, {});
  std::vector<int32_t> got{42};
  tree.Query(TXYBox{{0, 0}, {1, 1}}, got);
  EXPECT_TRUE(got.empty());
}

}  // namespace
}  // namespace kv
