// Settings of a math buffer: refused while a computation runs, options only within their ranges,
// and a built-in view whose eye sits (almost) at the target still gives finite points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "vislin.h"

namespace vislin_test {
namespace {

// A unit cube's six faces, counter-clockwise seen from outside.
void AddUnitCube(Buffer &b) {
  // Vertex i has x, y and z equal to bits 0, 1 and 2 of i, so v[3] is (1,1,0) and v[7] is (1,1,1).
  const TXyz v[8] = {P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0), P3(1, 1, 0),
                     P3(0, 0, 1), P3(1, 0, 1), P3(0, 1, 1), P3(1, 1, 1)};
  // The bottom face {0,2,3,1} runs (0,0,0), (0,1,0), (1,1,0), (1,0,0), which is clockwise seen
  // from +z and so counter-clockwise from below, outside the cube.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  // The faces go in as one batch between -1 and 0. The first test needs a computation to start
  // inside this function so that on_start can try its change.
  KVSDSetChanging(b.h(), -1);
  for (const auto &f : faces) b.AddContour({v[f[0]], v[f[1]], v[f[2]], v[f[3]]});
  KVSDSetChanging(b.h(), 0);
}

TEST(SettingsTest, NoSettingChangesWhileAComputationRuns) {
  struct Change {
    const char *name;
    // The result of the "data" change is not checked, because its set call gives no result to
    // return.
    std::function<int32_t(int32_t)> apply;  // returns the call's result (0 for the void call)
  };
  const TKVSDView view{P3(0, 0, -1), P3(0, 1, 0), P3(0, 0, 0), 0};
  const Change changes[] = {
      {"view", [&](int32_t h) { return KVSDSetView(h, &view); }},
      {"no view", [](int32_t h) { return KVSDSetView(h, nullptr); }},
      {"intersections", [](int32_t h) { return KVSDSetOption(h, KV_OPTION_INTERSECTIONS, 1); }},
      {"threads", [](int32_t h) { return KVSDSetOption(h, KV_OPTION_THREADS, 2); }},
      {"two sides", [](int32_t h) { return KVSDSetOption(h, KV_OPTION_TWO_SIDED, 1); }},
      {"data",
       [](int32_t h) {
         // Reads the whole data block, changes two fields and writes it back, so only these two
         // settings differ.
         TKVSDData d;
         _KVSDGetData(h, &d);
         d.ShowHiddenLines = -1;
         d.ClockWise = 0;
         _KVSDSetData(h, &d);
         return 0;
       }},
  };
  for (const Change &c : changes) {
    SCOPED_TRACE(c.name);
    Probe probe;
    Buffer b(&probe);
    int32_t result = 99;
    std::string error;
    // Runs while the buffer computes, so every change meets a busy buffer.
    probe.on_start = [&](int32_t h) {
      result = c.apply(h);
      error = KVLastError();
    };
    AddUnitCube(b);
    EXPECT_EQ(error, "Buffer is busy");
    if (std::string(c.name) != "data") {
      EXPECT_EQ(result, -1);
    }
    // Nothing changed.
    probe.on_start = nullptr;
    // These are the defaults: no view set, intersections off, one thread, one-sided faces, hidden
    // lines not shown and a nonzero clockwise flag. Each must survive the refused change.
    EXPECT_EQ(KVSDGetView(b.h(), nullptr), 0);
    EXPECT_EQ(KVSDGetOption(b.h(), KV_OPTION_INTERSECTIONS), 0);
    EXPECT_EQ(KVSDGetOption(b.h(), KV_OPTION_THREADS), 1);
    EXPECT_EQ(KVSDGetOption(b.h(), KV_OPTION_TWO_SIDED), 0);
    EXPECT_EQ(b.Data().ShowHiddenLines, 0);
    EXPECT_NE(b.Data().ClockWise, 0);
    // Outside a computation the same change is taken.
    error.clear();
    // The same call made again with no computation running must leave no error text.
    c.apply(b.h());
    EXPECT_STREQ(KVLastError(), "");
  }
}

TEST(SettingsTest, OptionsTakeOnlyValuesInTheirRange) {
  struct Row {
    int32_t option, value, result;
  };
  // Intersections and two-sided faces take only 0 or 1, and threads take 0 to 256. Option numbers
  // 0 and 4 are refused for any value.
  const Row rows[] = {
      {KV_OPTION_INTERSECTIONS, 0, 0},
      {KV_OPTION_INTERSECTIONS, 1, 0},
      {KV_OPTION_INTERSECTIONS, 2, -1},
      {KV_OPTION_INTERSECTIONS, -1, -1},
      {KV_OPTION_INTERSECTIONS, 5, -1},
      {KV_OPTION_THREADS, 0, 0},
      {KV_OPTION_THREADS, 256, 0},
      {KV_OPTION_THREADS, 257, -1},
      {KV_OPTION_THREADS, -1, -1},
      {KV_OPTION_TWO_SIDED, 1, 0},
      {KV_OPTION_TWO_SIDED, 0, 0},
      {KV_OPTION_TWO_SIDED, 2, -1},
      {0, 0, -1},
      {4, 1, -1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE("option " + std::to_string(r.option) + " value " + std::to_string(r.value));
    Buffer b;
    // Kept so that a refused call can be shown to leave the option as it was.
    const int32_t before = KVSDGetOption(b.h(), r.option);
    EXPECT_EQ(KVSDSetOption(b.h(), r.option, r.value), r.result);
    if (r.result == 0) {
      EXPECT_EQ(KVSDGetOption(b.h(), r.option), r.value);
    } else {
      EXPECT_NE(std::string(KVLastError()), "");
      EXPECT_EQ(KVSDGetOption(b.h(), r.option), before);
    }
  }
}

TEST(SettingsTest, AnEyeAtTheTargetStillGivesFinitePoints) {
  // The distances run from the smallest subnormal double, 5e-324, up to 1e-12.
  for (double eye : {5e-324, 1e-310, 1e-300, 1e-20, 1e-12}) {
    SCOPED_TRACE("eye distance " + std::to_string(eye));
    Probe probe;
    Buffer b(&probe);
    // The view aims at the cube's centre (0.5,0.5,0.5). Its last field, the eye distance, goes
    // from near zero to 1e-12.
    const TKVSDView view{P3(-1, -2, -3), P3(0, 0, 1), P3(0.5, 0.5, 0.5), eye};
    ASSERT_EQ(KVSDSetView(b.h(), &view), 0);
    AddUnitCube(b);
    ASSERT_EQ(b.FaceCount(), 6);
    for (int32_t i = 0; i < 6; ++i) {
      for (const TXY &q : Array2d(b.h(), i))
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << "polygon " << i;
      const std::vector<double> mask = MaskOf(b.h(), i);
      ASSERT_FALSE(mask.empty());
      // Each quad has 4 edges, so a mask position (edge index plus fraction) after the sign entry
      // must lie strictly between 0 and 4.
      for (size_t k = 1; k < mask.size(); ++k)
        ASSERT_TRUE(std::isfinite(mask[k]) && mask[k] > 0 && mask[k] < 4);
    }
    // The view keeps what was set.
    TKVSDView got;
    // A set view makes this return 1, where the unset one gave 0 in the first test.
    EXPECT_EQ(KVSDGetView(b.h(), &got), 1);
    EXPECT_EQ(got.EyeDistance, eye);
  }
}

}  // namespace
}  // namespace vislin_test
