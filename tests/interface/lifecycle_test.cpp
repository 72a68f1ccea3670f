// Handles, the settings record, adding polygons, batches of changes and the result arrays.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "api_support.h"

namespace {

using vislin_test::Array2d;
using vislin_test::Array3d;
using vislin_test::Buffer;
using vislin_test::MaskOf;
using vislin_test::P3;
using vislin_test::Probe;

const std::vector<TXyz> kTriangle = {P3(0, 0, 0), P3(0, 1, 0), P3(1, 0, 0)};
const std::vector<TXyz> kSquare = {P3(0, 0, 0), P3(0, 2, 0), P3(2, 2, 0), P3(2, 0, 0)};

bool ErrorSet() {
  return KVLastError() != nullptr && KVLastError()[0] != '\0';
}

// Zero is the only handle that Free accepts without complaint, so the error text stays empty.
TEST(Handles, FreeOfZeroIsSilent) {
  KVSDFree(0);
  EXPECT_STREQ(KVLastError(), "");
}

TEST(Handles, CreateGivesDistinctNonZeroHandles) {
  Buffer a, b;
  EXPECT_NE(a.h(), 0);
  EXPECT_NE(b.h(), 0);
  EXPECT_NE(a.h(), b.h());
  // With a null record, _KVSDGetData copies nothing and returns the record's size, which lets a
  // caller check that its TKVSDData layout has the size the library expects.
  EXPECT_EQ(_KVSDGetData(a.h(), nullptr), static_cast<int32_t>(sizeof(TKVSDData)));
  EXPECT_STREQ(KVLastError(), "");
}

// Every export on a handle that is not a live buffer: nothing happens, integer results are -1 and
// KVLastError says why.
TEST(Handles, UnknownFreedAndZeroHandlesAreRefused) {
  // This handle was once live, so the refusal is checked for a stale handle as well as for values
  // never issued: zero, a large positive value and a negative one.
  const int32_t freed = KVSDCreate();
  ASSERT_NE(freed, 0);
  KVSDFree(freed);
  EXPECT_STREQ(KVLastError(), "");

  TKVSDData data;
  // The 0x5a fill lets the check at the end spot any byte that a refused read wrote into the
  // record.
  std::memset(&data, 0x5a, sizeof data);
  TXyz pts[4];
  TXY pts2[4];
  double mask[4];
  // Exports that return an int32_t: each must return -1 and set an error for every bad handle,
  // both as a size query (null output) and as a copy.
  const std::vector<std::pair<const char *, std::function<int32_t(int32_t)>>> calls = {
      {"AddContour", [](int32_t h) { return KVSDAddContour(h, 3, kTriangle.data()); }},
      {"AddHole", [](int32_t h) { return KVSDAddHole(h, 3, kTriangle.data()); }},
      {"GetData", [&](int32_t h) { return _KVSDGetData(h, &data); }},
      {"GetData size", [](int32_t h) { return _KVSDGetData(h, nullptr); }},
      {"GetArray3d", [&](int32_t h) { return KVSDGetArray3d(h, 0, pts); }},
      {"GetArray2d", [&](int32_t h) { return KVSDGetArray2d(h, 0, pts2); }},
      {"GetMask", [&](int32_t h) { return KVSDGetMask(h, 0, mask); }},
  };
  // These exports return nothing, so a refusal shows only in the error text.
  const std::vector<std::pair<const char *, std::function<void(int32_t)>>> procs = {
      {"Free", [](int32_t h) { KVSDFree(h); }},
      {"Clear", [](int32_t h) { KVSDClear(h); }},
      {"SetChanging", [](int32_t h) { KVSDSetChanging(h, -1); }},
      {"Changed", [](int32_t h) { KVSDChanged(h); }},
      {"Draw", [](int32_t h) { KVSDDraw(h, 0); }},
      {"SetData", [&](int32_t h) { _KVSDSetData(h, &data); }},
  };
  for (int32_t h : {freed, int32_t{0}, int32_t{0x7ffffff0}, int32_t{-5}}) {
    for (const auto &c : calls) {
      EXPECT_EQ(c.second(h), -1) << c.first << " on handle " << h;
      EXPECT_TRUE(ErrorSet()) << c.first << " on handle " << h;
    }
    for (const auto &c : procs) {
      // Free(0) is silent, as FreeOfZeroIsSilent checks, so it is the one pair that must not set
      // an error; every other pair on handle 0 must.
      if (h == 0 && std::strcmp(c.first, "Free") == 0) continue;  // Free(0) is allowed
      c.second(h);
      EXPECT_TRUE(ErrorSet()) << c.first << " on handle " << h;
    }
  }
  // Nothing was written into the record by the refused reads.
  unsigned char untouched[sizeof data];
  std::memset(untouched, 0x5a, sizeof untouched);
  EXPECT_EQ(std::memcmp(&data, untouched, sizeof data), 0);

  // The next good call clears the error.
  Buffer live;
  // One successful call on a live buffer resets KVLastError to empty, so an earlier refusal's
  // message does not linger.
  EXPECT_EQ(live.AddContour(kTriangle), 0);
  EXPECT_STREQ(KVLastError(), "");
}

TEST(Records, DefaultsOfANewBuffer) {
  Buffer b;
  TKVSDData d;
  // Unlike the 0x5a fill above, this fill guarantees that every null and zero read back was
  // written by the library and not left over on the stack.
  std::memset(&d, 0x77, sizeof d);
  ASSERT_EQ(_KVSDGetData(b.h(), &d), 0);
  EXPECT_EQ(d.Distance, nullptr);
  EXPECT_EQ(d.Projection, nullptr);
  EXPECT_EQ(d.Interpolate, nullptr);
  EXPECT_EQ(d.LineTo, nullptr);
  EXPECT_EQ(d.MoveTo, nullptr);
  EXPECT_EQ(d.CheckBreak, nullptr);
  EXPECT_EQ(d.StartCompute, nullptr);
  EXPECT_EQ(d.EndCompute, nullptr);
  // The flags read back as -1 for true, so a new buffer treats clockwise faces as front faces and
  // has hidden-line drawing off.
  EXPECT_EQ(d.ClockWise, -1);
  EXPECT_EQ(d.ShowHiddenLines, 0);
  EXPECT_EQ(d.UserData1, 0);
  EXPECT_EQ(d.UserData2, 0);
  EXPECT_EQ(d.FaceCount, 0);

  // FaceCount is kept by the library: three accepted triangles give 3.
  for (int k = 0; k < 3; ++k) b.AddContour(kTriangle);
  EXPECT_EQ(b.FaceCount(), 3);
}

// These callbacks do nothing useful; they only give distinct addresses to store and compare.
// NoInterpolate still writes its result, copying the first endpoint.
void NoMove(int32_t, const TXY *) {}
void NoLine(int32_t, uint8_t, const TXY *) {}
void NoProjection(int32_t, const TXyz *, TXY *) {}
double NoDistance(int32_t, const TXyz *, const TXyz *, const TXyz *) {
  return 0;
}
void NoInterpolate(int32_t, const TXyz *a, const TXyz *, double, TXyz *r) {
  *r = *a;
}
void NoBreak(int32_t, TWordBool *) {}
void NoNotify(int32_t) {}

TEST(Records, SetDataTakesEverythingButFaceCount) {
  Buffer b;
  b.AddContour(kTriangle);
  int owner = 0;
  TKVSDData d = b.Data();
  d.Distance = &NoDistance;
  d.Projection = &NoProjection;
  d.Interpolate = &NoInterpolate;
  d.LineTo = &NoLine;
  d.MoveTo = &NoMove;
  d.CheckBreak = &NoBreak;
  d.StartCompute = &NoNotify;
  d.EndCompute = &NoNotify;
  // Setting 1 reads back as -1, and so does 0x100: every non-zero flag is stored as the canonical
  // true value -1.
  d.ClockWise = 1;
  d.ShowHiddenLines = 0x100;  // any non-zero bit pattern is true
  d.UserData1 = reinterpret_cast<intptr_t>(&owner);
  d.UserData2 = -42;
  // FaceCount in the record is ignored on the way in: with one stored triangle it reads back as 1.
  d.FaceCount = 7;
  _KVSDSetData(b.h(), &d);
  EXPECT_STREQ(KVLastError(), "");

  const TKVSDData r = b.Data();
  EXPECT_EQ(r.Distance, &NoDistance);
  EXPECT_EQ(r.Projection, &NoProjection);
  EXPECT_EQ(r.Interpolate, &NoInterpolate);
  EXPECT_EQ(r.LineTo, &NoLine);
  EXPECT_EQ(r.MoveTo, &NoMove);
  EXPECT_EQ(r.CheckBreak, &NoBreak);
  EXPECT_EQ(r.StartCompute, &NoNotify);
  EXPECT_EQ(r.EndCompute, &NoNotify);
  EXPECT_EQ(r.ClockWise, -1);
  EXPECT_EQ(r.ShowHiddenLines, -1);
  EXPECT_EQ(reinterpret_cast<int *>(r.UserData1), &owner);
  EXPECT_EQ(r.UserData2, -42);
  EXPECT_EQ(r.FaceCount, 1);

  // False flags and null code fields go back in just as well; a null record changes nothing.
  d = r;
  d.ClockWise = 0;
  d.ShowHiddenLines = 0;
  d.Projection = nullptr;
  _KVSDSetData(b.h(), &d);
  // A null record leaves the buffer as the previous call set it; the reads below confirm this.
  _KVSDSetData(b.h(), nullptr);
  const TKVSDData back = b.Data();
  EXPECT_EQ(back.ClockWise, 0);
  EXPECT_EQ(back.ShowHiddenLines, 0);
  EXPECT_EQ(back.Projection, nullptr);
  EXPECT_EQ(back.Distance, &NoDistance);
}

// Add results and the face count along one sequence of accepted and rejected polygons.
TEST(AddPolygons, ReturnsLastIndexAndRejectsDegenerateInput) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Step {
    const char *what;
    bool hole;
    std::vector<TXyz> pts;
    int count;  // points passed; -1: all of pts
    int32_t result;
    int32_t faces;
  };
  // The steps run in order on one buffer, so each expected result depends on what the earlier
  // steps stored. The result is the index of the last stored polygon, or -1 while none is stored.
  // After "second triangle" stores index 1, every rejected step returns 1 again, and holes take
  // indices and count as faces like contours do.
  const std::vector<Step> steps = {
      {"hole on an empty buffer", true, kTriangle, -1, -1, 0},
      {"two points on an empty buffer", false, {P3(0, 0, 0), P3(1, 1, 1)}, -1, -1, 0},
      {"triangle", false, kTriangle, -1, 0, 1},
      {"second triangle", false, {P3(5, 5, 1), P3(5, 6, 1), P3(6, 5, 1)}, -1, 1, 2},
      {"two points", false, {P3(0, 0, 0), P3(3, 1, 0)}, -1, 1, 2},
      {"one point", false, {P3(0, 0, 0)}, -1, 1, 2},
      {"count 0", false, kTriangle, 0, 1, 2},
      {"negative count", false, kTriangle, -3, 1, 2},
      {"collinear points", false, {P3(0, 0, 0), P3(1, 1, 1), P3(2, 2, 2), P3(3, 3, 3)}, -1, 1, 2},
      {"one point repeated", false, {P3(1, 2, 3), P3(1, 2, 3), P3(1, 2, 3)}, -1, 1, 2},
      {"NaN coordinate", false, {P3(0, 0, 0), P3(0, nan, 0), P3(1, 0, 0)}, -1, 1, 2},
      {"infinite coordinate", false, {P3(0, 0, 0), P3(0, 1, inf), P3(1, 0, 0)}, -1, 1, 2},
      {"contour for the holes", false, {P3(0, 0, 2), P3(0, 4, 2), P3(4, 4, 2), P3(4, 0, 2)}, -1, 2, 3},
      {"collinear hole", true, {P3(1, 1, 2), P3(2, 2, 2), P3(3, 3, 2)}, -1, 2, 3},
      {"NaN hole", true, {P3(1, 1, 2), P3(nan, 2, 2), P3(2, 1, 2)}, -1, 2, 3},
      {"hole", true, {P3(1, 1, 2), P3(2, 1, 2), P3(2, 2, 2), P3(1, 2, 2)}, -1, 3, 4},
      {"closed square", false, {P3(9, 0, 0), P3(9, 1, 0), P3(10, 1, 0), P3(10, 0, 0), P3(9, 0, 0)}, -1, 4, 5},
  };
  Probe probe;
  Buffer b(&probe);
  int32_t faces_before = 0;
  for (const Step &s : steps) {
    // A count of -1 in a step means "all points"; 0 and -3 are passed through unchanged to test
    // the refusal of non-positive counts.
    const int32_t count = s.count == -1 ? static_cast<int32_t>(s.pts.size()) : s.count;
    // probe.starts counts StartCompute calls, so its growth during one add shows how many
    // recomputations that add caused.
    const int before = probe.starts;
    const int32_t r =
        s.hole ? KVSDAddHole(b.h(), count, s.pts.data()) : KVSDAddContour(b.h(), count, s.pts.data());
    EXPECT_EQ(r, s.result) << s.what;
    EXPECT_EQ(b.FaceCount(), s.faces) << s.what;
    // Outside a batch an accepted polygon recomputes once, a rejected one not at all.
    EXPECT_EQ(probe.starts - before, s.faces > faces_before ? 1 : 0) << s.what;
    faces_before = s.faces;
  }
  // The accepted points are stored as given, closed.
  const std::vector<TXyz> square = Array3d(b.h(), 4);
  ASSERT_EQ(square.size(), 5u);
  EXPECT_EQ(square[4].x, 9);
  EXPECT_EQ(square[2].x, 10);
  // Index 3 is the four-corner hole, stored closed as 5 points; point 3 is its corner (1,2) as
  // given.
  const std::vector<TXyz> hole = Array3d(b.h(), 3);
  ASSERT_EQ(hole.size(), 5u);
  EXPECT_EQ(hole[3].x, 1);
  EXPECT_EQ(hole[3].y, 2);
}

TEST(ResultArrays, OpenTriangleIsStoredClosed) {
  Buffer b;
  ASSERT_EQ(b.AddContour({P3(1, 2, 3), P3(4, 5, 6), P3(7, 8, 10)}), 0);
  // With a null output the call returns the point count: the 3 corners plus the closing copy of
  // the first corner make 4.
  EXPECT_EQ(KVSDGetArray3d(b.h(), 0, nullptr), 4);
  const std::vector<TXyz> pts = Array3d(b.h(), 0);
  ASSERT_EQ(pts.size(), 4u);
  const double want[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}, {1, 2, 3}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(pts[k].x, want[k][0]);
    EXPECT_EQ(pts[k].y, want[k][1]);
    EXPECT_EQ(pts[k].z, want[k][2]);
  }
}

TEST(ResultArrays, IndexOutOfRangeCopiesNothing) {
  Buffer b;
  b.AddContour(kTriangle);
  TXyz p3[8];
  TXY p2[8];
  double m[8];
  std::memset(p3, 0, sizeof p3);
  std::memset(p2, 0, sizeof p2);
  // The 123.0 and zero fills let the checks after the loop prove that no refused call wrote
  // anything.
  for (double &v : m) v = 123.0;
  // With one stored polygon only index 0 is valid: 1 and 7 are past the end, and -1 is negative.
  for (int32_t index : {1, 7, -1}) {
    EXPECT_EQ(KVSDGetArray3d(b.h(), index, nullptr), -1) << index;
    // The error text names the refused index in parentheses, for example "(7)".
    EXPECT_NE(std::string(KVLastError()).find("(" + std::to_string(index) + ")"), std::string::npos)
        << KVLastError();
    EXPECT_EQ(KVSDGetArray3d(b.h(), index, p3), -1);
    EXPECT_TRUE(ErrorSet());
    EXPECT_EQ(KVSDGetArray2d(b.h(), index, nullptr), -1);
    EXPECT_TRUE(ErrorSet());
    EXPECT_EQ(KVSDGetArray2d(b.h(), index, p2), -1);
    EXPECT_EQ(KVSDGetMask(b.h(), index, nullptr), -1);
    EXPECT_TRUE(ErrorSet());
    EXPECT_EQ(KVSDGetMask(b.h(), index, m), -1);
  }
  // The last call in the loop was GetMask with index -1, so its message is the one left.
  EXPECT_STREQ(KVLastError(), "List index out of bounds (-1)");
  for (const TXyz &p : p3) EXPECT_EQ(p.x, 0);
  for (double v : m) EXPECT_EQ(v, 123.0);
  // A valid query afterwards returns 4 (triangle plus closing point) and clears the error.
  EXPECT_EQ(KVSDGetArray3d(b.h(), 0, nullptr), 4);
  EXPECT_STREQ(KVLastError(), "");
}

// Recomputations counted through StartCompute/EndCompute for sequences of batch calls and adds.
TEST(Batches, RecomputeCounts) {
  enum Op { kOpen, kClose, kAdd, kAddBad, kChanged };
  struct Case {
    const char *what;
    std::vector<Op> ops;
    // Each entry is the running total of StartCompute calls after the operation at the same
    // position in ops.
    std::vector<int> starts;  // StartCompute count after each op
  };
  // Batches nest: only the close matching the outermost open recomputes. Closing a batch
  // recomputes even when it stored nothing ("rejected adds"), while a rejected add outside a batch
  // never does. On a fresh buffer an unmatched close does not recompute, but the open after it
  // does. Changed recomputes at once even inside a batch.
  const std::vector<Case> cases = {
      {"three adds outside a batch", {kAdd, kAdd, kAdd}, {1, 2, 3}},
      {"three adds in a batch", {kOpen, kAdd, kAdd, kAdd, kClose}, {0, 0, 0, 0, 1}},
      {"nested batches", {kOpen, kOpen, kAdd, kClose, kAdd, kClose}, {0, 0, 0, 0, 0, 1}},
      {"close on a fresh buffer, then open", {kClose, kOpen, kOpen, kClose}, {0, 1, 1, 2}},
      {"rejected adds", {kAddBad, kOpen, kAddBad, kClose, kAddBad}, {0, 0, 0, 1, 1}},
      {"Changed ignores the batch counter", {kOpen, kAdd, kChanged, kClose, kChanged}, {0, 0, 1, 2, 3}},
  };
  for (const Case &c : cases) {
    Probe probe;
    Buffer b(&probe);
    for (size_t k = 0; k < c.ops.size(); ++k) {
      switch (c.ops[k]) {
        case kOpen:
          KVSDSetChanging(b.h(), -1);
          break;
        case kClose:
          KVSDSetChanging(b.h(), 0);
          break;
        case kAdd:
          b.AddContour(kTriangle);
          break;
        case kAddBad:
          // Three collinear points enclose no area, so this add is always rejected.
          b.AddContour({P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0)});
          break;
        case kChanged:
          KVSDChanged(b.h());
          break;
      }
      EXPECT_EQ(probe.starts, c.starts[k]) << c.what << ", step " << k;
      // After every operation ends equals starts: each computation that begins has finished before
      // the call returns.
      EXPECT_EQ(probe.ends, probe.starts) << c.what << ", step " << k;
    }
  }
}

TEST(Batches, AnyNonZeroWordOpensABatch) {
  Probe probe;
  Buffer b(&probe);
  // A value of 1 opens a batch just as -1 does; only zero closes one.
  KVSDSetChanging(b.h(), 1);
  b.AddContour(kTriangle);
  EXPECT_EQ(probe.starts, 0);
  KVSDSetChanging(b.h(), 0);
  EXPECT_EQ(probe.starts, 1);
}

TEST(Batches, NothingToDrawBeforeTheFirstComputation) {
  Probe probe;
  Buffer b(&probe);
  KVSDSetChanging(b.h(), -1);
  ASSERT_EQ(b.AddContour(kSquare), 0);
  // No projection has run before the first computation, so a stored polygon has no 2D points yet.
  EXPECT_EQ(KVSDGetArray2d(b.h(), 0, nullptr), 0);
  // An uncomputed polygon's mask is the single entry 1.0, the same value a fully visible outline
  // has in the other tests.
  const std::vector<double> mask = MaskOf(b.h(), 0);
  ASSERT_EQ(mask.size(), 1u);
  EXPECT_EQ(mask[0], 1.0);
  b.SetShowHidden(true);
  // Drawing before any computation emits no events and calls no projection, even with hidden lines
  // shown.
  KVSDDraw(b.h(), 0);
  EXPECT_TRUE(probe.events.empty());
  EXPECT_EQ(probe.projections, 0);

  KVSDSetChanging(b.h(), 0);
  // Closing the batch computes once and projects each of the square's 5 stored points once.
  EXPECT_EQ(probe.projections, 5);
  const std::vector<TXY> p2 = Array2d(b.h(), 0);
  ASSERT_EQ(p2.size(), 5u);
  EXPECT_EQ(p2[2].x, 2);
  EXPECT_EQ(p2[2].y, 2);
  KVSDDraw(b.h(), 0);
  EXPECT_EQ(probe.events.size(), 10u);  // hidden pass: 5 moves; visible pass: move + 4 strokes
}

TEST(Clear, RemovesPolygonsKeepsSettingsAndCallsNothing) {
  Probe probe;
  Buffer b(&probe);
  b.SetClockWise(false);
  b.SetShowHidden(true);
  b.AddContour(kSquare);
  b.AddContour(kTriangle);
  ASSERT_EQ(probe.starts, 2);
  // The logs are emptied so that only what Clear and the calls after it do is seen.
  probe.events.clear();
  probe.notifications.clear();

  KVSDClear(b.h());
  EXPECT_STREQ(KVLastError(), "");
  // Clear triggers no recorded notification: removing polygons is not a recomputation.
  EXPECT_TRUE(probe.notifications.empty());
  EXPECT_EQ(b.FaceCount(), 0);
  // Polygon 0 no longer exists, so the query is refused with -1.
  EXPECT_EQ(KVSDGetArray3d(b.h(), 0, nullptr), -1);
  KVSDDraw(b.h(), 0);
  EXPECT_TRUE(probe.events.empty());
  KVSDClear(b.h());  // on an empty buffer
  EXPECT_EQ(b.FaceCount(), 0);

  const TKVSDData d = b.Data();
  // Settings survive Clear: ClockWise stays false (0), hidden lines stay on (-1), and UserData1
  // still points at the probe.
  EXPECT_EQ(d.ClockWise, 0);
  EXPECT_EQ(d.ShowHiddenLines, -1);
  EXPECT_EQ(reinterpret_cast<Probe *>(d.UserData1), &probe);
  EXPECT_EQ(b.AddContour(kTriangle), 0);
  // The next add recomputes as usual, giving the third StartCompute overall.
  EXPECT_EQ(probe.starts, 3);
}

TEST(Clear, KeepsAnOpenBatchOpen) {
  Probe probe;
  Buffer b(&probe);
  b.AddContour(kSquare);
  KVSDSetChanging(b.h(), -1);
  // Clear inside an open batch leaves the batch open: the add after it does not recompute, and
  // only the close does.
  KVSDClear(b.h());
  b.AddContour(kTriangle);
  EXPECT_EQ(probe.starts, 1);
  KVSDSetChanging(b.h(), 0);
  EXPECT_EQ(probe.starts, 2);
  EXPECT_EQ(b.FaceCount(), 1);
}

// A recomputation or a drawing asked for from inside a computation callback does nothing.
TEST(Reentry, ChangedAndDrawInsideAComputationDoNothing) {
  Probe probe;
  Buffer b(&probe);
  b.AddContour(kSquare);
  ASSERT_EQ(probe.starts, 1);
  // The 99 sentinel shows whether the hook ran: it must be overwritten with the number of events
  // seen inside.
  size_t events_inside = 99;
  // While the computation that KVSDChanged starts is running, this hook asks for another
  // computation and a drawing; both must be ignored.
  probe.on_start = [&](int32_t h) {
    KVSDChanged(h);
    KVSDDraw(h, 0);
    events_inside = probe.events.size();
  };
  KVSDChanged(b.h());
  // Two starts in total: the original add and this Changed. The nested Changed added none.
  EXPECT_EQ(probe.starts, 2);
  EXPECT_EQ(probe.ends, 2);
  EXPECT_EQ(events_inside, 0u);
  probe.on_start = nullptr;
  KVSDDraw(b.h(), 0);
  // Outside a computation drawing works again: with hidden lines off, the closed square gives a
  // move and 4 strokes.
  EXPECT_EQ(probe.events.size(), 5u);
}

}  // namespace

namespace {

// Each notice is recorded as a (kind, text) pair; a null text is stored as "(null)" so that it
// still counts.
std::vector<std::pair<int, std::string>> g_notices;
void RecordNotice(int kind, const char *text) {
  g_notices.emplace_back(kind, text ? text : "(null)");
}

// Ordinary work, refused handles included, sends no notice to the installed receiver.
TEST(Notices, OrdinaryWorkSendsNone) {
  g_notices.clear();
  // The handler applies to the whole library; it is removed again below so that later tests do not
  // write into g_notices.
  KVSetNoticeHandler(&RecordNotice);
  {
    Probe probe;
    Buffer b(&probe);
    b.AddContour(kSquare);
    b.AddContour({P3(1, 1, 1), P3(1, 3, 1), P3(3, 3, 1), P3(3, 1, 1)});
    // A rejected contour and the out-of-range mask query below are refusals, which set KVLastError
    // but must send no notice.
    b.AddContour({P3(0, 0, 0), P3(1, 1, 1), P3(2, 2, 2)});
    KVSDGetMask(b.h(), 9, nullptr);
    b.SetShowHidden(true);
    KVSDDraw(b.h(), 0);
  }
  // The buffer from the block above has already been freed, so this call uses an unknown handle
  // while the handler is still installed.
  KVSDChanged(0x7ffffff0);
  KVSetNoticeHandler(nullptr);
  // The streamed text is evaluated only when the expectation fails, that is, when the vector is
  // non-empty, so front() always has an element to read.
  EXPECT_TRUE(g_notices.empty()) << g_notices.front().second;
}

}  // namespace
