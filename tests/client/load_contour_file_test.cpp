// LoadContourFile into a real math buffer: the scene arrives in one recomputation, the change
// bracket is closed on every way out, and contour errors go to the message hook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "_KVUtils.h"
#include "interface/demo_scene.h"
#include "support/CaseName.h"

namespace vislin::client {

namespace {

int gStarts = 0;
std::vector<std::string> gMessages;

void CountStart(int32_t) {
  ++gStarts;
}

void RecordMessage(const std::string &text) {
  gMessages.push_back(text);
}

// The 18 polygons of the cube with a square tube through it and the slab above it.
using TScenePolygonRow = vislin_test::DemoPoly;

const std::vector<TScenePolygonRow> &SceneRows() {
  static const std::vector<TScenePolygonRow> rows = vislin_test::MakeDemoScene();
  return rows;
}

// The scene in the contour format: "{" with the first point, the other points, "}", and "Hole"
// before each hole; two decimals; CR LF line ends.
std::string SceneText() {
  std::string text;
  char buf[64];
  for (const TScenePolygonRow &row : SceneRows()) {
    if (row.hole) text += "Hole\r\n";
    for (size_t k = 0; k < row.pts.size(); ++k) {
      std::snprintf(buf, sizeof buf, "%s%.2f/%.2f/%.2f\r\n", k == 0 ? "{" : "", row.pts[k].x, row.pts[k].y,
                    row.pts[k].z);
      text += buf;
    }
    text += "}\r\n";
  }
  return text;
}

const std::vector<TXyz> kUnitTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

class LoadContourFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetViewBase();
    gStarts = 0;
    gMessages.clear();
    oldHook_ = SetMessageHook(RecordMessage);
    handle_ = SDCreate(ViewProjection, ViewDistance, nullptr, nullptr);
    TKVSDData rec{};
    SDGetData(handle_, rec);
    rec.StartCompute = CountStart;
    SDSetData(handle_, rec);
  }
  void TearDown() override {
    KVSDFree(handle_);
    SetMessageHook(oldHook_);
    for (const std::string &f : files_) std::remove(f.c_str());
  }
  std::string WriteFile(const std::string &contents) {
    static int serial = 0;
    const std::string name = ::testing::TempDir() + "vislin_contours_" + std::to_string(getpid()) + "_" +
                             std::to_string(++serial) + ".arr";
    std::ofstream(name, std::ios::binary) << contents;
    files_.push_back(name);
    return name;
  }
  int32_t FaceCount() {
    TKVSDData rec{};
    SDGetData(handle_, rec);
    return rec.FaceCount;
  }
  std::vector<TXyz> Points(int32_t index) {
    std::vector<TXyz> points(static_cast<size_t>(KVSDGetArray3d(handle_, index, nullptr)));
    KVSDGetArray3d(handle_, index, points.data());
    return points;
  }
  // After loading, no batch may be open: an add outside a batch recomputes at once.
  void ExpectNoOpenBracket() {
    const int before = gStarts;
    SDAddContour(handle_, kUnitTriangle);
    EXPECT_EQ(gStarts, before + 1) << "the change bracket was left open";
  }

  int32_t handle_ = 0;
  TMessageHook oldHook_ = nullptr;
  std::vector<std::string> files_;
};

TEST_F(LoadContourFileTest, SceneArrivesInOneRecomputation) {
  SDAddContour(handle_, kUnitTriangle);  // replaced by the file
  gStarts = 0;
  LoadContourFile(handle_, WriteFile(SceneText()), false);
  EXPECT_EQ(gStarts, 1);
  ASSERT_EQ(FaceCount(), 18);
  for (int32_t k = 0; k < 18; ++k) {
    const std::vector<TXyz> got = Points(k), &want = SceneRows()[static_cast<size_t>(k)].pts;
    ASSERT_EQ(got.size(), want.size()) << "polygon " << k;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].x, want[i].x) << "polygon " << k << " point " << i;
      EXPECT_EQ(got[i].y, want[i].y) << "polygon " << k << " point " << i;
      EXPECT_EQ(got[i].z, want[i].z) << "polygon " << k << " point " << i;
    }
  }
  EXPECT_TRUE(gMessages.empty());
  ExpectNoOpenBracket();
}

TEST_F(LoadContourFileTest, EmptyFileClearsTheBuffer) {
  SDAddContour(handle_, kUnitTriangle);
  LoadContourFile(handle_, WriteFile(""), false);
  EXPECT_EQ(FaceCount(), 0);
  ExpectNoOpenBracket();
}

TEST_F(LoadContourFileTest, DegenerateContourIsSkippedWithoutMessage) {
  LoadContourFile(handle_, WriteFile("{0/0/0\n1/1/1\n2/2/2\n}\n{0/0/0\n1/0/0\n0/1/0\n}\n"), false);
  EXPECT_EQ(FaceCount(), 1);
  EXPECT_TRUE(gMessages.empty());
}

// Loading that stops early: the error reaches the caller, the contours before the fault stay, and
// the buffer is outside any batch.
struct TFailCase {
  std::string name;
  std::string contents;  // file contents; the file is missing when this is "<missing>"
  std::string message;   // expected in the error's message
  int32_t faces;         // polygons left in the buffer
};

void PrintTo(const TFailCase &c, std::ostream *os) {
  *os << c.name;
}

class LoadContourFileFails : public LoadContourFileTest, public ::testing::WithParamInterface<TFailCase> {};

TEST_P(LoadContourFileFails, ClosesTheBracketAndPropagates) {
  const TFailCase &c = GetParam();
  SDAddContour(handle_, kUnitTriangle);  // cleared in every case
  const std::string name =
      c.contents == "<missing>" ? ::testing::TempDir() + "no_such_dir/none.arr" : WriteFile(c.contents);
  gStarts = 0;
  try {
    LoadContourFile(handle_, name, false);
    FAIL() << "no error";
  } catch (const EVislinError &e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
  EXPECT_EQ(gStarts, 1);  // the closing of the bracket
  EXPECT_EQ(FaceCount(), c.faces);
  ExpectNoOpenBracket();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadContourFileFails,
    ::testing::Values(TFailCase{"block_without_brace",
                                "{0/0/0\n1/0/0\n0/1/0\n}\n0/0/1\n1/0/1\n0/1/1\n}\n{0/0/2}\n",
                                "String format Error", 1},
                      TFailCase{"missing_file", "<missing>", "Cannot open file", 0}),
    kvtest::CaseName<TFailCase>);

TEST_F(LoadContourFileTest, UnknownHandleIsAnError) {
  const int32_t freed = SDCreate(nullptr, nullptr, nullptr, nullptr);
  KVSDFree(freed);
  EXPECT_THROW(LoadContourFile(freed, WriteFile("{0/0/0\n1/0/0\n0/1/0\n}\n"), false), EVislinError);
}

// The guard of a contour: the library's error is shown and the contour skipped.
TEST_F(LoadContourFileTest, GuardedContourShowsTheLibraryError) {
  const int32_t freed = SDCreate(nullptr, nullptr, nullptr, nullptr);
  KVSDFree(freed);
  EXPECT_EQ(AddContourGuarded(freed, kUnitTriangle), -1);
  ASSERT_EQ(gMessages.size(), 1u);
  EXPECT_NE(gMessages[0].find("Invalid buffer handle"), std::string::npos) << gMessages[0];
  EXPECT_EQ(AddContourGuarded(handle_, kUnitTriangle), 0);
  EXPECT_EQ(gMessages.size(), 1u);
}

TEST(MessageHook, DefaultWritesToStandardError) {
  const TMessageHook old = SetMessageHook(nullptr);
  ::testing::internal::CaptureStderr();
  ShowMessage("contour refused");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "contour refused\n");
  SetMessageHook(old);
}

}  // namespace

}  // namespace vislin::client
