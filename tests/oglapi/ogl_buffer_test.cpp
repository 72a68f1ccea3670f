// The OpenGL buffer through its exports, rendering for real into a window of a private Xvfb
// server with Mesa's software renderer; the pixels are read back from the X server.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ogl_window.h"

// Mesa's software renderer does not free every buffer of a destroyed GLX context; the leak
// checker passes over blocks allocated inside it only.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
  return "leak:swrast_dri.so\n";
}

namespace {

using kvtest::kBlack;
using kvtest::kQuietWaitMs;
using kvtest::kRed;
using kvtest::kRedrawWaitMs;
using kvtest::kWhite;
using kvtest::TPicture;

constexpr int kWidth = 200;
constexpr int kHeight = 100;
constexpr TXyzBase kIdentity{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// An axis-parallel rectangle at depth z, closed; clockwise as the viewer sees it unless not.
std::vector<TXyz> Rect(double x0, double y0, double x1, double y1, double z, bool clockwise = true) {
  if (clockwise) return {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}};
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, {x0, y0, z}};
}

class OglBuffer : public kvtest::TOglWindowTest<> {
 protected:
  void SetUp() override { OpenWindow(kWidth, kHeight, true); }
  // Adds a contour and its holes inside one change bracket.
  void Add(const std::vector<std::vector<TXyz>> &contours) {
    KVODSetChanging(H, -1);
    for (const auto &c : contours) KVODAddContour(H, static_cast<int32_t>(c.size()), c.data());
    KVODSetChanging(H, 0);
  }
  TOglSettings Data() {
    TOglSettings d;
    EXPECT_EQ(_KVODGetData(H, &d), 0);
    return d;
  }
};

TEST_F(OglBuffer, SettingsRecordDefaultsAndRoundTrip) {
  EXPECT_EQ(_KVODGetData(H, nullptr), 24);
  TOglSettings d;
  std::memset(&d, 0x5A, sizeof d);
  ASSERT_EQ(_KVODGetData(H, &d), 0);
  EXPECT_EQ(d.UnitsPerCM, 30.0f);
  EXPECT_EQ(d.ClockWise, -1);
  EXPECT_EQ(d.HiddenLineRemoval, -1);
  EXPECT_EQ(d.PenColor, kBlack);
  EXPECT_EQ(d.UserData1, 0);
  EXPECT_EQ(d.UserData2, 0);
  EXPECT_EQ(d.Reserved, 0);

  d.UnitsPerCM = 20.5f;
  d.ClockWise = 1;  // any non-zero value is true and reads back as -1
  d.PenColor = kRed;
  d.UserData1 = -7;
  d.UserData2 = 0x12345678;
  d.Reserved = 99;
  _KVODSetData(H, &d);
  const TOglSettings back = Data();
  EXPECT_EQ(back.UnitsPerCM, 20.5f);
  EXPECT_EQ(back.ClockWise, -1);
  EXPECT_EQ(back.PenColor, kRed);
  EXPECT_EQ(back.UserData1, -7);
  EXPECT_EQ(back.UserData2, 0x12345678);
  EXPECT_EQ(back.Reserved, 0);
  _KVODSetData(H, nullptr);  // applies nothing
  EXPECT_EQ(Data().UnitsPerCM, 20.5f);
}

TEST_F(OglBuffer, AddsCountEveryCallSinceTheLastClear) {
  const std::vector<TXyz> square = Rect(0, 0, 1, 1, 0);
  const std::vector<TXyz> triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(KVODAddHole(H, 4, square.data()), -1) << "a hole needs a contour before it";
  EXPECT_STRNE(KVLastError(), "");
  EXPECT_EQ(KVODAddContour(H, 4, square.data()), 0);
  EXPECT_EQ(KVODAddHole(H, 4, square.data()), 1);
  EXPECT_EQ(KVODAddContour(H, 3, triangle.data()), 2);
  // Degenerate contours are stored like any other.
  EXPECT_EQ(KVODAddContour(H, 1, triangle.data()), 3);
  EXPECT_EQ(KVODAddContour(H, 0, nullptr), 4);
  EXPECT_EQ(KVODAddContour(H, -1, triangle.data()), -1);
  EXPECT_EQ(KVODAddContour(H, 2, nullptr), -1);
  KVODClear(H, 0);
  EXPECT_EQ(KVODAddHole(H, 4, square.data()), -1);
  EXPECT_EQ(KVODAddContour(H, 4, square.data()), 0);
  // Degenerate rings draw without trouble.
  const TPicture p = Frame();
  EXPECT_GT(p.Count(kBlack), 0);
}

TEST_F(OglBuffer, InvalidHandlesDoNothing) {
  const std::vector<TXyz> square = Rect(0, 0, 1, 1, 0);
  TOglSettings d{};
  EXPECT_EQ(_KVODGetData(H + 1000, &d), -1);
  EXPECT_STRNE(KVLastError(), "");
  EXPECT_EQ(KVODAddContour(H + 1000, 5, square.data()), -1);
  KVODDraw(H + 1000, 0);
  KVODChanged(0);
  KVODFree(0);
  EXPECT_STREQ(KVLastError(), "");
}

// Two squares: the far one (z = -1) spans x -2 .. 0.5, the near one (z = 1) x -0.5 .. 2. At 30
// pixels per unit around the centre (100, 50) the far square's right edge lies on column 115,
// behind the near square; the near square's edges are columns 85 and 160, rows 20 and 80.
struct TOverlapCase {
  const char *Name;
  bool NearFacesViewer;
  bool WithHole;       // the near square has a hole x 0 .. 1, y -0.5 .. 0.5
  bool FarEdgeInHole;  // column 115 at row 50 shows
  bool FarEdgeBehind;  // column 115 at row 25 (outside any hole) shows
};
const TOverlapCase kOverlapCases[] = {
    {"the near face hides the far edge", true, false, false, false},
    {"a face seen from its back hides nothing", false, false, true, true},
    {"an edge seen through a hole stays visible", true, true, true, false},
};

TEST_F(OglBuffer, DepthBufferRemovesHiddenLines) {
  for (const TOverlapCase &c : kOverlapCases) {
    SCOPED_TRACE(c.Name);
    KVODClear(H, 0);
    KVODSetChanging(H, -1);
    const std::vector<TXyz> far = Rect(-2, -1, 0.5, 1, -1);
    const std::vector<TXyz> near = Rect(-0.5, -1, 2, 1, 1, c.NearFacesViewer);
    const std::vector<TXyz> hole = Rect(0, -0.5, 1, 0.5, 1, !c.NearFacesViewer);
    EXPECT_EQ(KVODAddContour(H, 5, far.data()), 0);
    EXPECT_EQ(KVODAddContour(H, 5, near.data()), 1);
    if (c.WithHole) {
      EXPECT_EQ(KVODAddHole(H, 5, hole.data()), 2);
    }
    KVODSetChanging(H, 0);
    const TPicture p = Frame();
    EXPECT_EQ(p.Near(115, 50, kBlack), c.FarEdgeInHole);
    EXPECT_EQ(p.Near(115, 25, kBlack), c.FarEdgeBehind);
    // The near square's outline is complete: its own face lies behind it.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{85, 50}, {160, 50}, {120, 20}, {140, 80}, {100, 20}})
      EXPECT_TRUE(p.Near(x, y, kBlack)) << x << "," << y;
    // The far square's visible edges, and the empty inside of the near face.
    EXPECT_TRUE(p.Near(40, 50, kBlack));
    EXPECT_TRUE(p.Near(60, 80, kBlack));
    EXPECT_EQ(p.At(140, 50), kWhite);
    if (c.WithHole) {
      EXPECT_TRUE(p.Near(100, 50, kBlack)) << "the hole's own outline";
      EXPECT_TRUE(p.Near(115, 35, kBlack)) << "the hole's edge";
    }
  }
}

TEST_F(OglBuffer, PenColourReachesThePixels) {
  Add({Rect(-1, -1, 1, 1, 0)});
  TOglSettings d = Data();
  d.PenColor = kRed;
  KVODSetChanging(H, -1);
  _KVODSetData(H, &d);
  KVODSetChanging(H, 0);
  const TPicture p = Frame();
  EXPECT_TRUE(p.Near(70, 50, kRed));
  EXPECT_TRUE(p.Near(100, 20, kRed));
  EXPECT_EQ(p.Count(kBlack), 0);
  EXPECT_GT(p.Count(kWhite), kWidth * kHeight * 9 / 10);
}

TEST_F(OglBuffer, WithoutHiddenLineRemovalFacesAreFilled) {
  Add({Rect(-1, -1, 1, 1, 0)});
  // A record read and written back unchanged keeps the removal on: only the outline.
  TOglSettings d = Data();
  _KVODSetData(H, &d);
  TPicture p = Frame();
  EXPECT_EQ(p.At(100, 50), kWhite);
  EXPECT_TRUE(p.Near(70, 50, kBlack));

  d.HiddenLineRemoval = 0;
  _KVODSetData(H, &d);
  EXPECT_EQ(Data().HiddenLineRemoval, 0);
  p = Frame();
  // The square's inside is painted (lit), the outside stays white.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{100, 50}, {80, 30}, {120, 70}})
    EXPECT_NE(p.At(x, y), kWhite) << x << "," << y;
  EXPECT_EQ(p.At(20, 50), kWhite);
  EXPECT_EQ(p.At(180, 50), kWhite);

  d.HiddenLineRemoval = -1;
  _KVODSetData(H, &d);
  p = Frame();
  EXPECT_EQ(p.At(100, 50), kWhite);
}

TEST_F(OglBuffer, UnitsPerCMSetsPixelsPerUnit) {
  Add({Rect(-1, -1, 1, 1, 0)});
  for (float units : {30.0f, 20.0f, 45.0f}) {
    SCOPED_TRACE(units);
    TOglSettings d = Data();
    d.UnitsPerCM = units;
    _KVODSetData(H, &d);
    const TPicture p = Frame();
    const int left = 100 - static_cast<int>(units);
    EXPECT_TRUE(p.Near(left, 50, kBlack));
    EXPECT_TRUE(p.Near(200 - left, 50, kBlack));
    EXPECT_EQ(p.At(left - 3, 50), kWhite);
    EXPECT_EQ(p.At(left + 3, 50), kWhite);
  }
}

TEST_F(OglBuffer, ViewPortFollowsTheWindowSize) {
  Add({Rect(-1, -1, 1, 1, 0)});
  Win->Resize(300, 160);
  const TKvViewRect rect{0, 0, 300, 160};
  KVODSetViewPort(H, &rect);
  TPicture p = Frame();
  // Centre (150, 80), still 30 pixels per unit.
  EXPECT_TRUE(p.Near(120, 80, kBlack));
  EXPECT_TRUE(p.Near(180, 80, kBlack));
  EXPECT_TRUE(p.Near(150, 50, kBlack));
  EXPECT_EQ(p.At(150, 80), kWhite);

  // An empty rectangle keeps the scale but still moves the OpenGL viewport (to nothing).
  const TKvViewRect empty{0, 0, 0, 160};
  KVODSetViewPort(H, &empty);
  EXPECT_EQ(Data().UnitsPerCM, 30.0f);
  p = Frame();
  EXPECT_EQ(p.Count(kBlack), 0);
}

// Every rectangle of int32 sides is a viewport, even when its sides lie more than INT32_MAX apart:
// its width, height and centre are worked out without overflow (the sanitizer build checks), the
// scale stays, and the buffer draws normally once the viewport is back to the window.
TEST_F(OglBuffer, ViewPortTakesEveryInt32Rectangle) {
  Add({Rect(-1, -1, 1, 1, 0)});
  const TKvViewRect extremes[] = {
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
      {INT32_MIN, 0, INT32_MAX, kHeight},           {0, INT32_MAX, kWidth, INT32_MIN},
      {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}, {-1, INT32_MIN, INT32_MAX, -1},
  };
  for (const TKvViewRect &rect : extremes) {
    SCOPED_TRACE(::testing::Message()
                 << "{" << rect.Left << ", " << rect.Top << ", " << rect.Right << ", " << rect.Bottom << "}");
    KVODSetViewPort(H, &rect);
    EXPECT_STREQ(KVLastError(), "");
    KVODDraw(H, 0);
    EXPECT_STREQ(KVLastError(), "");
    EXPECT_EQ(Data().UnitsPerCM, 30.0f);
  }
  const TKvViewRect window{0, 0, kWidth, kHeight};
  KVODSetViewPort(H, &window);
  const TPicture p = Frame();
  EXPECT_TRUE(p.Near(70, 50, kBlack));
  EXPECT_TRUE(p.Near(130, 50, kBlack));
  EXPECT_EQ(p.At(100, 50), kWhite);
}

TEST_F(OglBuffer, ProjectionBaseTurnsTheView) {
  // A square seen edge-on after a quarter turn about y becomes a vertical line through x = 100.
  Add({Rect(-1, -1, 1, 1, 0)});
  const double r = 0;
  const TXyzBase side{{0, 0, 0}, {r, 0, -1}, {0, 1, 0}, {1, 0, r}};
  KVODProjectionBaseChanged(H, &side);
  const TPicture p = Frame();
  EXPECT_TRUE(p.Near(100, 50, kBlack));
  EXPECT_EQ(p.At(70, 50), kWhite);
  EXPECT_EQ(p.At(130, 50), kWhite);
}

TEST_F(OglBuffer, RedrawRequestsReachTheWindow) {
  Win->TakeExpose(kQuietWaitMs);  // what is pending from before
  KVODSetChanging(H, -1);
  KVODSetChanging(H, -1);
  KVODSetChanging(H, 0);
  EXPECT_FALSE(Win->TakeExpose(kQuietWaitMs)) << "a bracket is still open";
  KVODSetChanging(H, 0);
  EXPECT_TRUE(Win->TakeExpose(kRedrawWaitMs));
  KVODChanged(H);
  EXPECT_TRUE(Win->TakeExpose(kRedrawWaitMs));
  // Setting ClockWise to its current value asks for nothing more than the record's own redraw.
  const std::vector<TXyz> square = Rect(0, 0, 1, 1, 0);
  KVODAddContour(H, 5, square.data());
  EXPECT_FALSE(Win->TakeExpose(kQuietWaitMs)) << "adding requests no redraw";
  KVODSetChanging(H, -1);
  KVODProjectionBaseChanged(H, &kIdentity);
  EXPECT_FALSE(Win->TakeExpose(kQuietWaitMs)) << "the view changed inside an open bracket";
  KVODSetChanging(H, 0);
  EXPECT_TRUE(Win->TakeExpose(kRedrawWaitMs));
}

TEST_F(OglBuffer, DrawInsideAnOpenBracketStillDraws) {
  KVODSetChanging(H, -1);
  const std::vector<TXyz> square = Rect(-1, -1, 1, 1, 0);
  KVODAddContour(H, 5, square.data());
  const TPicture p = Frame();
  EXPECT_TRUE(p.Near(70, 50, kBlack));
  KVODSetChanging(H, 0);
}

TEST_F(OglBuffer, FocusWindowServesForHandleZero) {
  Win->Focus();
  const int32_t h = KVODCreate(0);
  ASSERT_NE(h, 0) << KVLastError();
  EXPECT_NE(h, H);
  const std::vector<TXyz> square = Rect(-1, -1, 1, 1, 0);
  KVODAddContour(h, 5, square.data());
  KVODDraw(h, 0);
  const TPicture p{Win->Read(), kWidth, kHeight};
  EXPECT_TRUE(p.Near(70, 50, kBlack));
  KVODFree(h);
}

// Handles behave as the math engine's: counting up, a freed one refused and not handed out again.
TEST_F(OglBuffer, FreedHandleIsRefusedAndNotReused) {
  const int32_t h = KVODCreate(Win->Id());
  ASSERT_GT(h, H) << KVLastError();
  KVODFree(h);
  EXPECT_STREQ(KVLastError(), "");
  for (const auto &call : {+[](int32_t x) { KVODFree(x); }, +[](int32_t x) { KVODDraw(x, 0); },
                           +[](int32_t x) { KVODChanged(x); }}) {
    call(h);
    EXPECT_STRNE(KVLastError(), "");
  }
  const int32_t next = KVODCreate(Win->Id());
  EXPECT_GT(next, h);
  KVODFree(next);
}

// Without an X display the OpenGL family refuses and the math engine still works. Runs in a
// fresh process, so that no display connection was opened before.
TEST(OglBufferWithoutDisplay, CreateReturnsZero) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        const bool refused = KVODCreate(12345) == 0 && KVODCreate(0) == 0;
        const int32_t h = KVSDCreate();
        const std::vector<TXyz> square = Rect(0, 0, 1, 1, 0);
        const bool math = h != 0 && KVSDAddContour(h, 5, square.data()) == 0;
        KVSDFree(h);
        std::exit(refused && math ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A program that ends with buffers still alive (and their window already gone) ends normally: the
// library frees them when it is unloaded.
TEST(OglBufferAtExit, BuffersLeftAliveAreFreedQuietly) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const std::string failure = kvtest::TXServer::Instance().Start();
  if (!failure.empty()) GTEST_SKIP() << failure;
  EXPECT_EXIT(
      {
        kvtest::PinMesa();
        auto *win = new kvtest::TGLWindow(kWidth, kHeight);
        const std::vector<TXyz> square = Rect(-1, -1, 1, 1, 0);
        for (int i = 0; i < 2; ++i) {
          const int32_t h = KVODCreate(win->Id());
          KVODAddContour(h, 5, square.data());
          KVODDraw(h, 0);
        }
        delete win;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
