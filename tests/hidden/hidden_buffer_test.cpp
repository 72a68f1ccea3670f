/*
 * Tests TkvHiddenbuffer through TProjectedBuffer, which projects points by dropping z and counts
 * each computation it starts. The AddContour table checks which polygons are stored and closed,
 * and which are rejected and with what reason. The other tests cover holes that need a contour
 * before them, the stored plane frame, the padded projected box and the winding. They also cover
 * the Changing batch counter, nested computation, refusal of changes made from inside the buffer's
 * own events, and the masks of front- and back-facing polygons.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "hidden/HiddenBuffer.h"
#include "support/CaseName.h"
#include "support/KvError.h"

namespace kv {
namespace {

// A buffer that projects onto x, y and counts its computations.
struct TProjectedBuffer : TkvHiddenbuffer {
  int computations = 0;
  TProjectedBuffer() {
    // The projection is orthographic onto x and y, so projected coordinates equal the input ones
    // and the expected boxes and windings can be read straight off the points.
    OnProjection = [](const TXyz &p, TXY &q) { q = {p.x, p.y}; };
    // Counts computations so tests can see when adding a polygon or a SetChanging call triggers
    // one.
    OnStartCompute = [this](TkvHiddenbuffer &) { ++computations; };
  }
};

struct TAddCase {
  const char *name;
  std::vector<TXyz> points;
  TRejectReason reason;  // kNone: accepted
  // An open triangle of 3 points gains a closing copy of its first point, giving 4 corners, while
  // an already closed one keeps its 4.
  int32_t storedCount;
};

// The sliver rows pin the threshold: on a unit base, a height of 1e-12 is rejected and a height of
// 1e-9 is accepted.
const TAddCase kAddCases[] = {
    {"open triangle is closed", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, TRejectReason::kNone, 4},
    {"closed triangle is kept", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, TRejectReason::kNone, 4},
    {"two points", {{0, 0, 0}, {1, 0, 0}}, TRejectReason::kTooFewPoints, 0},
    {"collinear points", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, TRejectReason::kNoArea, 0},
    {"identical points", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, TRejectReason::kNoArea, 0},
    {"not a number", {{0, 0, 0}, {1, 0, 0}, {0, NAN, 0}}, TRejectReason::kNotFinite, 0},
    {"infinite coordinate", {{0, 0, 0}, {INFINITY, 0, 0}, {0, 1, 0}}, TRejectReason::kNotFinite, 0},
    // Acceptance goes by the polygon's own proportions, not by its size or position.
    {"tiny triangle", {{0, 0, 0}, {1e-6, 0, 0}, {0, 1e-6, 0}}, TRejectReason::kNone, 4},
    {"tiny triangle closed", {{0, 0, 0}, {1e-9, 0, 0}, {0, 1e-9, 0}, {0, 0, 0}}, TRejectReason::kNone, 4},
    {"huge triangle", {{0, 0, 0}, {2e291, 0, 0}, {0, 2e291, 0}}, TRejectReason::kNone, 4},
    {"far triangle",
     {{1e10, 1e10, 1e10}, {1e10 + 1, 1e10, 1e10}, {1e10, 1e10 + 1, 1e10}},
     TRejectReason::kNone,
     4},
    {"far collinear points",
     {{1e10, 1e10, 1e10}, {1e10 + 1, 1e10, 1e10}, {1e10 + 2, 1e10, 1e10}},
     TRejectReason::kNoArea,
     0},
    {"sliver below the relative tolerance",
     {{0, 0, 0}, {1, 0, 0}, {0.5, 1e-12, 0}},
     TRejectReason::kNoArea,
     0},
    {"thin sliver above it", {{0, 0, 0}, {1, 0, 0}, {0.5, 1e-9, 0}}, TRejectReason::kNone, 4},
};

// Shows a row by its name in test listings.
void PrintTo(const TAddCase &row, std::ostream *os) {
  *os << row.name;
}

class AddContourTest : public ::testing::TestWithParam<TAddCase> {};

TEST_P(AddContourTest, StoresClosedPolygonsAndRejectsDegenerateOnes) {
  TProjectedBuffer b;
  const TAddCase &c = GetParam();
  const bool accepted = c.reason == TRejectReason::kNone;
  EXPECT_EQ(b.AddContour(c.points.data(), static_cast<int32_t>(c.points.size())), accepted);
  EXPECT_EQ(b.LastReject(), c.reason);
  EXPECT_EQ(b.Count(), accepted ? 1 : 0);
  // With no batch open, each accepted polygon triggers exactly one computation and a rejected one
  // none, and Changing is back at 0 afterwards.
  EXPECT_EQ(b.computations, accepted ? 1 : 0);
  EXPECT_EQ(b.Changing, 0);
  if (accepted) {
    const TPolygonStore &store = b.Store();
    ASSERT_EQ(store.CornerCount(0), c.storedCount);
    const TXyz &first = store.Point(0, 0), &last = store.Point(0, c.storedCount - 1);
    // The stored outline must be closed, so its first and last corners are compared exactly in all
    // three coordinates.
    EXPECT_TRUE(first.x == last.x && first.y == last.y && first.z == last.z);
    EXPECT_FALSE(b.Store().IsHole(0));
    // The frame is a unit one whatever the polygon's size.
    const TXyzBase f = b.Store().Plane(0);
    EXPECT_NEAR(XyzLength(f.XAxis), 1, 1e-12);
    EXPECT_NEAR(XyzLength(f.YAxis), 1, 1e-12);
    EXPECT_NEAR(XyzLength(f.ZAxis), 1, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AddContourTest, ::testing::ValuesIn(kAddCases), kvtest::CaseName<TAddCase>);

const std::vector<TXyz> kUnitSquare = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};

TEST(HiddenBufferTest, HoleNeedsAContourBeforeIt) {
  TProjectedBuffer b;
  // With no contour stored yet, a hole is refused with kNoContour.
  EXPECT_FALSE(b.AddHole(kUnitSquare.data(), 4));
  EXPECT_EQ(b.LastReject(), TRejectReason::kNoContour);
  EXPECT_EQ(b.Count(), 0);
  ASSERT_TRUE(b.AddContour(kUnitSquare.data(), 4));
  std::vector<TXyz> collinear = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  // A degenerate hole is refused and marks nothing, so polygon 0 stays an outer contour.
  EXPECT_FALSE(b.AddHole(collinear.data(), 3));
  EXPECT_FALSE(b.Store().IsHole(0));
  std::vector<TXyz> hole = {{0.2, 0.2, 0}, {0.8, 0.2, 0}, {0.8, 0.8, 0}, {0.2, 0.8, 0}};
  // The accepted hole is stored as polygon 1, right after its contour.
  EXPECT_TRUE(b.AddHole(hole.data(), 4));
  EXPECT_TRUE(b.Store().IsHole(1));
}

TEST(HiddenBufferTest, FrameOfTheStoredPolygon) {
  TProjectedBuffer b;
  std::vector<TXyz> pts = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}};
  ASSERT_TRUE(b.AddContour(pts.data(), 5));
  const TXyzBase f = b.Store().Plane(0);
  // The origin is the first corner, the x axis runs along the first edge (from (0,0,0) to (0,2,0),
  // normalised to (0,1,0)), and the normal is +z for this winding.
  EXPECT_TRUE(XyzEqual(f.Origin, {0, 0, 0}));
  EXPECT_TRUE(XyzEqual(f.XAxis, {0, 1, 0}));
  EXPECT_TRUE(XyzEqual(f.ZAxis, {0, 0, 1}));
}

TEST(HiddenBufferTest, ProjectionGivesPaddedBoxAndWinding) {
  TProjectedBuffer b;
  ASSERT_TRUE(b.AddContour(kUnitSquare.data(), 4));
  // Visited (0,0), (0,1), (1,1), (1,0): clockwise with y up.
  EXPECT_EQ(b.Store().Orientation(0), 1);
  // IsFront depends on both the stored orientation and ClockWise, so flipping ClockWise turns the
  // same polygon to the back.
  EXPECT_TRUE(b.IsFront(0));
  b.ClockWise = false;
  EXPECT_FALSE(b.IsFront(0));
  // The projected box is padded by 1 on each side, so the unit square's x range [0, 1] becomes
  // [-1, 2].
  EXPECT_DOUBLE_EQ(b.ProjectedBox(0).Min.x, -1);
  EXPECT_DOUBLE_EQ(b.ProjectedBox(0).Max.x, 2);
  std::vector<TXyz> wide = {{0, 0, 0}, {5, 3, 0}, {10, 0, 0}};
  ASSERT_TRUE(b.AddContour(wide.data(), 3));
  // The padding stays 1 whatever the polygon's size: an x range of [0, 10] gives [-1, 11].
  EXPECT_DOUBLE_EQ(b.ProjectedBox(1).Min.x, -1);
  EXPECT_DOUBLE_EQ(b.ProjectedBox(1).Max.x, 11);
}

TEST(HiddenBufferTest, BatchCounterRecomputesWhenItReturnsToZero) {
  TProjectedBuffer b;
  // Nested opens raise the counter, and a computation runs only when a SetChanging call brings it
  // back to 0, here on the second close.
  b.SetChanging(true);
  b.SetChanging(true);
  b.SetChanging(false);
  EXPECT_EQ(b.computations, 0);
  b.SetChanging(false);
  EXPECT_EQ(b.computations, 1);
  // An unbalanced close leaves the counter at -1; the next open brings it back to 0 and computes.
  b.SetChanging(false);
  EXPECT_EQ(b.Changing, -1);
  EXPECT_EQ(b.computations, 1);
  b.SetChanging(true);
  EXPECT_EQ(b.computations, 2);
}

TEST(HiddenBufferTest, NestedComputationReturnsAtOnce) {
  TProjectedBuffer b;
  int nested = 0;
  // The end handler calls Changed from inside the computation. That call must return at once
  // without starting a second computation, and Busy must be clear afterwards.
  b.OnEndCompute = [&](TkvHiddenbuffer &self) {
    if (nested++ == 0) self.Changed();
  };
  ASSERT_TRUE(b.AddContour(kUnitSquare.data(), 4));
  EXPECT_EQ(b.computations, 1);
  EXPECT_FALSE(b.Busy);
}

TEST(HiddenBufferTest, BackFacingPolygonsAreHidden) {
  TProjectedBuffer b;
  std::vector<TXyz> ccw(kUnitSquare.rbegin(), kUnitSquare.rend());
  // The open batch defers computation until both polygons are added: the same square in opposite
  // windings.
  b.SetChanging(true);
  ASSERT_TRUE(b.AddContour(kUnitSquare.data(), 4));
  ASSERT_TRUE(b.AddContour(ccw.data(), 4));
  b.SetChanging(false);
  // A mask of {1.0} marks the front polygon as fully visible and {-1.0} the back one as fully
  // hidden; flipping ClockWise and recomputing swaps them.
  EXPECT_EQ(b.Store().MaskCopy(0), (TMask{1.0}));
  EXPECT_EQ(b.Store().MaskCopy(1), (TMask{-1.0}));
  b.ClockWise = false;
  b.Changed();
  EXPECT_EQ(b.Store().MaskCopy(0), (TMask{-1.0}));
  EXPECT_EQ(b.Store().MaskCopy(1), (TMask{1.0}));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(HiddenBufferTest, AddingOrClearingInsideItsOwnEventsIsRefused) {
  TProjectedBuffer b;
  ASSERT_TRUE(b.AddContour(kUnitSquare.data(), 4));
  int refused = 0;
  // Clear and AddContour are each tried from inside a handler and must each throw EKvError, so
  // every call of tryChange adds 2 to refused.
  auto tryChange = [&](TkvHiddenbuffer &self) {
    try {
      self.Clear();
    } catch (const EKvError &e) {
      // Only Clear's message is checked; AddContour's refusal is just counted.
      EXPECT_STREQ(e.what(), "Buffer is busy");
      ++refused;
    }
    try {
      self.AddContour(kUnitSquare.data(), 4);
    } catch (const EKvError &) {
      ++refused;
    }
  };
  b.OnEndCompute = tryChange;
  // Changed runs the computation, whose end handler brings refused to 2.
  b.Changed();
  b.OnEndCompute = nullptr;
  // Draw emits one move-to here, which brings refused to 4.
  b.OnMoveTo = [&](TkvHiddenbuffer &self, double, double) { tryChange(self); };
  b.Draw();
  EXPECT_EQ(refused, 4);
  // No change got through, so the one polygon added at the start is still the only one.
  EXPECT_EQ(b.Count(), 1);
}

}  // namespace
}  // namespace kv
