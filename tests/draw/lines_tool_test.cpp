// The tool's lines: where faces pass through each other, and the user's own polylines (--lines).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "LinesReader.h"
#include "draw/tool_run.h"
#include "vislin/drawing/Scene.h"

namespace {

using vdtest::ReadFile;
using vdtest::RunTool;
using vdtest::TempDir;
using vdtest::TRun;

struct TLinesCase {
  const char *name;
  std::string text;
  std::vector<size_t> counts;  // points of each polyline; empty with an error
  std::string error;           // part of the message
};

void PrintTo(const TLinesCase &row, std::ostream *os) {
  *os << row.name;
}

class LinesReader : public ::testing::TestWithParam<TLinesCase> {};

TEST_P(LinesReader, ReadsPolylinesOrNamesTheFaultyLine) {
  const TLinesCase &c = GetParam();
  if (c.error.empty()) {
    const vislin::TUserLines lines = vislin::ReadLines(c.text, "l.txt");
    ASSERT_EQ(lines.size(), c.counts.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), c.counts[i]) << "polyline " << i;
    return;
  }
  try {
    vislin::ReadLines(c.text, "l.txt");
    ADD_FAILURE() << "no error";
  } catch (const vislin::TReadError &e) {
    EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Draw, LinesReader,
    ::testing::Values(
        TLinesCase{"two_polylines", "# hatching\n0 0 0\n1 0 0\n2 1 0\n\n0 1 0\n1 1 0 # end\n", {3, 2}, ""},
        TLinesCase{"commas_and_dash", "0,0,0\n1,0,0\n-\n0,1,0\n1,1,1\n-\n\n", {2, 2}, ""},
        TLinesCase{"crlf_and_no_final_break", "0 0 0\r\n1e-3 2 3", {2}, ""},
        TLinesCase{"empty", "# nothing\n\n", {}, ""},
        TLinesCase{
            "single_point", "0 0 0\n1 0 0\n\n5 5 5\n\n", {}, "l.txt:4: a line needs at least 2 points"},
        TLinesCase{"malformed_number", "0 0 0\n1 x 0\n", {}, "l.txt:2: malformed number 'x'"},
        TLinesCase{"two_numbers", "0 0 0\n1 0\n", {}, "l.txt:2: expected x y z"},
        TLinesCase{"four_numbers", "0 0 0 0\n", {}, "l.txt:1: expected x y z"},
        TLinesCase{"out_of_range", "0 0 1e999\n1 1 1\n", {}, "l.txt:1: number out of range"}),
    [](const ::testing::TestParamInfo<TLinesCase> &p) { return std::string(p.param.name); });

// A square F at z = 0 over [0,4]x[0,4] and a face G in the plane z = y - 2 over x in [1,3]: they pass
// through each other along y = 2, z = 0 from x = 1 to 3. Seen straight down the z axis.
const char *kCrossingArr = "{0/0/0\n4/0/0\n4/4/0\n0/4/0\n}\n{1/0/-2\n3/0/-2\n3/4/2\n1/4/2\n}\n";
const std::vector<std::string> kTopView = {"--view-dir", "0,0,-1", "--up", "0,1,0"};

std::vector<std::string> Args(std::vector<std::string> head, const std::vector<std::string> &tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(ToolLines, IntersectionLineIsDrawnMeasuredAndListed) {
  TempDir dir;
  const std::string scene = dir.Write("crossing.arr", kCrossingArr);
  const TRun on = RunTool(Args({scene, "--stats", "--masks", dir.File("m.txt")}, kTopView), dir);
  ASSERT_EQ(on.status, 0) << on.err;
  EXPECT_NE(on.err.find("intersection length  2\n"), std::string::npos) << on.err;
  EXPECT_NE(ReadFile(dir.File("m.txt")).find("# line 0 intersection 0 1 +1\n"), std::string::npos)
      << ReadFile(dir.File("m.txt"));

  const TRun off =
      RunTool(Args({scene, "--stats", "--no-intersections", "--masks", dir.File("m2.txt")}, kTopView), dir);
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_NE(off.err.find("intersection length  0\n"), std::string::npos) << off.err;
  EXPECT_EQ(ReadFile(dir.File("m2.txt")).find("# line"), std::string::npos);
  // The line is part of the drawing: more visible length with it than without.
  auto visible = [](const std::string &err) {
    return std::stod(err.substr(err.find("visible length") + 14));
  };
  EXPECT_NEAR(visible(on.err) - visible(off.err), 2, 1e-9);
}

TEST(ToolLines, UserLinesAreHiddenBehindTheScene) {
  TempDir dir;
  const std::string scene = dir.Write("square.arr", "{0/0/0\n4/0/0\n4/4/0\n0/4/0\n}\n");
  // Behind the square along y = 2 from x = -1 to 5: hidden from 1/6 to 5/6 of its length.
  const std::string lines = dir.Write("lines.txt", "# behind\n-1 2 -1\n5 2 -1\n");
  for (const std::string edges : {"all", "feature"}) {
    const TRun r = RunTool(
        Args({scene, "--lines", lines, "--edges", edges, "--stats", "--masks", dir.File("m.txt")}, kTopView),
        dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string masks = ReadFile(dir.File("m.txt"));
    const size_t at = masks.find("# line 0 user +1 ");
    ASSERT_NE(at, std::string::npos) << masks;
    std::istringstream toggles(masks.substr(at + 17));
    double t1 = 0, t2 = 0;
    toggles >> t1 >> t2;
    EXPECT_NEAR(t1, 1.0 / 6, 1e-9) << masks;
    EXPECT_NEAR(t2, 5.0 / 6, 1e-9) << masks;
    // The square's outline (16) and the line's two visible ends (2 in all).
    EXPECT_NE(r.err.find("visible length       18\n"), std::string::npos) << edges << "\n" << r.err;
  }
  const std::string bad = dir.Write("bad.txt", "0 0 0\n1 nope 0\n");
  const TRun r = RunTool(Args({scene, "--lines", bad, "-o", dir.File("out.svg")}, kTopView), dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.txt:2: malformed number 'nope'"), std::string::npos) << r.err;
  EXPECT_FALSE(vdtest::Exists(dir.File("out.svg")));
  const TRun missing = RunTool(Args({scene, "--lines", dir.File("none.txt"), "--stats"}, kTopView), dir);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
}

}  // namespace
