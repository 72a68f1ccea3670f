// The wrappers of the math exports: settings handled get-modify-set, failures as exceptions, and
// rejected polygons as no failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ImportVislin.h"

namespace vislin::client {

namespace {

// Stub callbacks that only need the right signatures; Project copies x and y so that a projection
// gives the point's own plane coordinates.
void Project(int32_t, const TXyz *w, TXY *p) {
  p->x = w->x, p->y = w->y;
}
double Distance(int32_t, const TXyz *, const TXyz *, const TXyz *) {
  return 0.0;
}
void LineTo(int32_t, uint8_t, const TXY *) {}
void MoveTo(int32_t, const TXY *) {}
void Notify(int32_t) {}

const std::vector<TXyz> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<TXyz> kLine = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};

TEST(ImportVislin, CreateInstallsTheFourCallbacksAndKeepsTheDefaults) {
  // A zero handle would mean creation failed, so the test stops there rather than using it.
  const int32_t h = SDCreate(Project, Distance, LineTo, MoveTo);
  ASSERT_NE(h, 0);
  TKVSDData rec{};
  EXPECT_EQ(SDGetData(h, rec), 0);
  EXPECT_EQ(rec.Projection, &Project);
  EXPECT_EQ(rec.Distance, &Distance);
  EXPECT_EQ(rec.LineTo, &LineTo);
  EXPECT_EQ(rec.MoveTo, &MoveTo);
  // Only the four callbacks passed to SDCreate are set; the other hooks stay null, ClockWise
  // starts at -1 and ShowHiddenLines at 0.
  EXPECT_EQ(rec.Interpolate, nullptr);
  EXPECT_EQ(rec.CheckBreak, nullptr);
  EXPECT_EQ(rec.StartCompute, nullptr);
  EXPECT_EQ(rec.EndCompute, nullptr);
  EXPECT_EQ(rec.ClockWise, -1);
  EXPECT_EQ(rec.ShowHiddenLines, 0);
  KVSDFree(h);
}

TEST(ImportVislin, FlagSettersChangeOnlyTheirField) {
  const int32_t h = SDCreate(Project, Distance, LineTo, MoveTo);
  TKVSDData before{};
  SDGetData(h, before);
  before.StartCompute = Notify;
  before.UserData1 = 4711;
  before.UserData2 = -3;
  // Fields set beforehand that neither flag setter touches, so a setter that rebuilt the whole
  // record would lose them.
  SDSetData(h, before);
  SDAddContour(h, kTriangle);

  SDSetClockWise(h, 0);
  EXPECT_EQ(SDGetClockWise(h), 0);
  SDSetShowHiddenLines(h, 1);
  EXPECT_EQ(SDGetShowHiddenLines(h), -1);  // any non-zero value reads back as -1
  TKVSDData after{};
  SDGetData(h, after);
  // The flags were already checked through their getters; copying them back leaves only the fields
  // the setters must not change to compare.
  after.ClockWise = before.ClockWise;
  after.ShowHiddenLines = before.ShowHiddenLines;
  EXPECT_EQ(after.Projection, before.Projection);
  EXPECT_EQ(after.Distance, before.Distance);
  EXPECT_EQ(after.LineTo, before.LineTo);
  EXPECT_EQ(after.MoveTo, before.MoveTo);
  EXPECT_EQ(after.StartCompute, before.StartCompute);
  EXPECT_EQ(after.UserData1, 4711);
  EXPECT_EQ(after.UserData2, -3);
  // The triangle added before the setters must still be counted after both get-modify-set rounds.
  EXPECT_EQ(after.FaceCount, 1);
  KVSDFree(h);
}

TEST(ImportVislin, AddsReturnTheIndexAndRejectedPolygonsAreNoError) {
  const int32_t h = SDCreate(Project, Distance, LineTo, MoveTo);
  // Three collinear points are rejected as a contour and give -1 instead of an exception.
  EXPECT_EQ(SDAddContour(h, kLine), -1);   // rejected into an empty buffer
  EXPECT_EQ(SDAddHole(h, kTriangle), -1);  // a hole without a contour is rejected
  EXPECT_EQ(SDAddContour(h, {}), -1);
  EXPECT_EQ(SDAddContour(h, kTriangle), 0);
  // The same collinear points are accepted as a hole of contour 0 and return 0; the next contour
  // then gets index 1, so holes do not use up contour indices.
  EXPECT_EQ(SDAddHole(h, kLine), 0);
  EXPECT_EQ(SDAddContour(h, kTriangle), 1);
  KVSDFree(h);
}

// Every wrapper on a handle that is no longer a buffer throws the library's message.
TEST(ImportVislin, FailuresThrowTheLibraryMessage) {
  // Null callbacks are enough here, since the handle is freed at once and only the error path is
  // tested.
  const int32_t h = SDCreate(nullptr, nullptr, nullptr, nullptr);
  KVSDFree(h);
  TKVSDData rec{};
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"SDAddContour", [&] { SDAddContour(h, kTriangle); }},
      {"SDAddHole", [&] { SDAddHole(h, kTriangle); }},
      {"SDGetData", [&] { SDGetData(h, rec); }},
      {"SDSetData", [&] { SDSetData(h, rec); }},
      {"SDSetClockWise", [&] { SDSetClockWise(h, -1); }},
      {"SDSetShowHiddenLines", [&] { SDSetShowHiddenLines(h, -1); }},
      {"SDGetClockWise", [&] { SDGetClockWise(h); }},
      {"SDGetShowHiddenLines", [&] { SDGetShowHiddenLines(h); }},
  };
  // SCOPED_TRACE names the call in any failure, and ADD_FAILURE is not fatal, so every wrapper is
  // checked even after one misbehaves.
  for (const auto &call : calls) {
    SCOPED_TRACE(call.first);
    try {
      call.second();
      ADD_FAILURE() << "no error";
    } catch (const EVislinError &e) {
      // The message carries the handle's number, so freeing handle 7 gives "Invalid buffer handle
      // (7)".
      EXPECT_EQ(std::string(e.what()), "Invalid buffer handle (" + std::to_string(h) + ")");
    }
  }
}

}  // namespace

}  // namespace vislin::client
