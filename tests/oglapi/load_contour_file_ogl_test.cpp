// The contour file loader feeding an OpenGL buffer: the file replaces the buffer's contents in
// one change bracket, and the picture shows it.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "_KVUtils.h"
#include "ogl_window.h"

using vislin::client::EVislinError;
using vislin::client::LoadContourFile;
using vislin::client::ODAddContour;

namespace {

using kvtest::kBlack;
using kvtest::kQuietWaitMs;
using kvtest::kRedrawWaitMs;
using kvtest::kWhite;
using kvtest::TPicture;

class LoadContourFileOgl : public kvtest::TOglWindowTest<> {
 protected:
  void SetUp() override { OpenWindow(200, 100, true); }
  void TearDown() override {
    kvtest::TOglWindowTest<>::TearDown();
    for (const std::string &f : Files) std::remove(f.c_str());
  }
  std::string WriteFile(const std::string &text) {
    char name[] = "/tmp/vislin_ogl_load_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    std::ofstream(name, std::ios::binary) << text;
    Files.push_back(name);
    return name;
  }
  std::vector<std::string> Files;
};

// A square x -1 .. 1 with a hole x -0.5 .. 0.5 in front (z = 1) of a bar x -3 .. 3, y -0.2 .. 0.2
// (z = 0): the bar shows left and right of the square and through the hole.
const char *const kScene =
    "{-1/-1/1\n-1/1/1\n1/1/1\n1/-1/1\n-1/-1/1\n}\n"
    "HOLE\n{-0.5/-0.5/1\n0.5/-0.5/1\n0.5/0.5/1\n-0.5/0.5/1\n-0.5/-0.5/1\n}\n"
    "{-3/-0.2/0\n-3/0.2/0\n3/0.2/0\n3/-0.2/0\n-3/-0.2/0\n}\n";

TEST_F(LoadContourFileOgl, FileReplacesTheContentsInOneBracket) {
  const std::vector<TXyz> old{{-3, -1.5, 0}, {-3, 1.5, 0}, {3, 1.5, 0}, {3, -1.5, 0}};
  ODAddContour(H, old);
  Win->TakeExpose(kQuietWaitMs);  // what is pending from before
  LoadContourFile(H, WriteFile(kScene), true);
  EXPECT_TRUE(Win->TakeExpose(kRedrawWaitMs)) << "closing the bracket asks for a redraw";
  // Three adds since the clear: contour, hole, contour.
  const std::vector<TXyz> probe{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(ODAddContour(H, probe), 3);
  KVODClear(H, 0);
  LoadContourFile(H, WriteFile(kScene), true);
  const TPicture p = Frame();
  // Bar edges (rows 44 and 56) outside the square, hidden behind it, seen through the hole.
  EXPECT_TRUE(p.Near(20, 44, kBlack));
  EXPECT_TRUE(p.Near(180, 56, kBlack));
  EXPECT_FALSE(p.Near(75, 44, kBlack));
  EXPECT_TRUE(p.Near(100, 44, kBlack));
  EXPECT_EQ(p.At(100, 50), kWhite);
  // The old rectangle's corner (10, 5) is gone.
  EXPECT_FALSE(p.Near(10, 5, kBlack));
}

TEST_F(LoadContourFileOgl, HoleWithoutContourEndsTheLoadWithTheBracketClosed) {
  const std::string file = WriteFile("HOLE\n{0/0/0\n1/0/0\n0/1/0\n}\n{0/0/0\n1/0/0\n0/1/0\n}\n");
  Win->TakeExpose(kQuietWaitMs);  // what is pending from before
  EXPECT_THROW(LoadContourFile(H, file, true), EVislinError);
  EXPECT_TRUE(Win->TakeExpose(kRedrawWaitMs)) << "the bracket was closed";
  const std::vector<TXyz> probe{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(ODAddContour(H, probe), 0) << "nothing was stored";
}

}  // namespace
