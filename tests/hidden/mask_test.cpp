#include "hidden/Mask.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/CaseName.h"

namespace kv {
namespace {

struct TMergeCase {
  const char *name;
  TMask m, t, expected;
};

// The union of hidden stretches: negative toggles open a hidden stretch, positive ones close it.
const TMergeCase kMergeCases[] = {
    {"fully hidden wins", {1.0, -1.0, 2.0}, {-1.0}, {-1.0}},
    {"fully visible changes nothing", {1.0, -1.0, 2.0}, {1.0}, {1.0, -1.0, 2.0}},
    {"into fully visible", {1.0}, {1.0, -1.5, 2.5}, {1.0, -1.5, 2.5}},
    {"disjoint stretches", {1.0, -0.5, 1.0}, {1.0, -2.0, 3.0}, {1.0, -0.5, 1.0, -2.0, 3.0}},
    {"overlapping stretches unite", {1.0, -0.5, 2.0}, {1.0, -1.5, 3.0}, {1.0, -0.5, 3.0}},
    {"nested stretch disappears", {1.0, -0.5, 3.0}, {1.0, -1.0, 2.0}, {1.0, -0.5, 3.0}},
    {"wrapping stretch", {-1.0, 0.5, -3.0}, {1.0, -1.0, 2.0}, {-1.0, 0.5, -1.0, 2.0, -3.0}},
    {"wrap united with wrap", {-1.0, 0.5, -3.0}, {-1.0, 1.0, -3.5}, {-1.0, 1.0, -3.0}},
    {"abutting stretches leave no empty gap", {1.0, -0.5, 1.0}, {1.0, -1.0, 2.0}, {1.0, -0.5, 2.0}},
    {"stretch of no length vanishes", {1.0}, {1.0, -1.0, 1.0}, {1.0}},
    {"two wraps leave their common gap", {-1.0, 2.0, -3.0}, {-1.0, 1.0, -2.5}, {-1.0, 2.0, -2.5}},
    // Positions are compared exactly, however close.
    {"stretches a hair apart stay apart",
     {1.0, -0.5, 1.0},
     {1.0, -1.000001, 2.0},
     {1.0, -0.5, 1.0, -1.000001, 2.0}},
    {"a stretch that opens a hair past position 0", {1.0}, {1.0, -1e-7, 2.0}, {1.0, -1e-7, 2.0}},
};

// Shows a row by its name in test listings.
void PrintTo(const TMergeCase &row, std::ostream *os) {
  *os << row.name;
}

class MergeMaskTest : public ::testing::TestWithParam<TMergeCase> {};

TEST_P(MergeMaskTest, UnitesHiddenStretches) {
  TMask m = GetParam().m;
  MergeMask(m, GetParam().t);
  EXPECT_EQ(m, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeMaskTest, ::testing::ValuesIn(kMergeCases),
                         kvtest::CaseName<TMergeCase>);

TEST(MaskTest, InsertToggleKeepsOrderByPosition) {
  TMask t{1.0};
  InsertToggle(t, 2.5);
  InsertToggle(t, -1.5);
  InsertToggle(t, -3.0);
  InsertToggle(t, 0.25);
  EXPECT_EQ(t, (TMask{1.0, 0.25, -1.5, 2.5, -3.0}));
  // Positions are compared exactly: one a hair apart keeps its place, an equal one goes before the
  // entry already there.
  InsertToggle(t, 2.500001);
  EXPECT_EQ(t, (TMask{1.0, 0.25, -1.5, 2.5, 2.500001, -3.0}));
  InsertToggle(t, -2.5);
  EXPECT_EQ(t, (TMask{1.0, 0.25, -1.5, -2.5, 2.5, 2.500001, -3.0}));
}

struct TStretchCase {
  const char *name;
  double from, to;
  TMask expected;  // after inserting into [1.0] and setting the start state
};

// Stretches of a closed outline of 4 edges.
const TStretchCase kStretchCases[] = {
    {"plain stretch", 1.0, 2.5, {1.0, -1.0, 2.5}},
    {"through position 0", 3.5, 0.5, {-1.0, 0.5, -3.5}},
    {"ending at position 0", 3.5, 0.0, {1.0, -3.5, 4.0}},
    {"starting at position 0", 0.0, 0.5, {-1.0, 0.5, -4.0}},
    // However short, a stretch keeps its length: positions are compared exactly.
    {"a hair long", 2.9999948, 3.0, {1.0, -2.9999948, 3.0}},
    {"a hair long before position 0", 3.9999995, 0.0, {1.0, -3.9999995, 4.0}},
    {"a hair long after position 0", 0.0, 1e-12, {-1.0, 1e-12, -4.0}},
    // No length at all: nothing to hide (its toggles would read as hidden all the way round).
    {"no length", 2.5, 2.5, {1.0}},
};

void PrintTo(const TStretchCase &row, std::ostream *os) {
  *os << row.name;
}

class InsertStretchTest : public ::testing::TestWithParam<TStretchCase> {};

TEST_P(InsertStretchTest, HidesTheStretchOrNothing) {
  TMask t{1.0};
  InsertStretch(t, GetParam().from, GetParam().to, 4);
  SetStartState(t);
  EXPECT_EQ(t, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertStretchTest, ::testing::ValuesIn(kStretchCases),
                         kvtest::CaseName<TStretchCase>);

TEST(MaskTest, StartStateFollowsLastToggle) {
  TMask ends{1.0, -1.0, 2.0}, wraps{1.0, 0.5, -3.0}, none{-1.0};
  SetStartState(ends);
  SetStartState(wraps);
  SetStartState(none);
  EXPECT_EQ(ends[0], 1.0);
  EXPECT_EQ(wraps[0], -1.0);
  EXPECT_EQ(none[0], -1.0);
}

}  // namespace
}  // namespace kv
