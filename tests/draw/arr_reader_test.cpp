// The contour format reader of vislin-draw: blocks to polygons with shared vertices, and strict
// errors that name the file and the line.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ArrReader.h"
#include "draw/scene_copy.h"
#include "support/CaseName.h"

namespace {

// A square of side 2 with a square hole, and a second square sharing the edge x = 2.
const char *const kSquares =
    "{0.00/0.00/0.00\n"  // 1
    "0.00/2.00/0.00\n"
    "2.00/2.00/0.00\n"
    "2.00/0.00/0.00\n"
    "0.00/0.00/0.00\n"
    "}\n"
    "Hole\n"             // 7
    "{0.67/0.67/0.00\n"  // 8
    "1.33/0.67/0.00\n"
    "1.33/1.33/0.00\n"
    "0.67/1.33/0.00\n"
    "0.67/0.67/0.00\n"
    "}\n"
    "\n"
    "  {2/0/0\n"  // 15
    "2/2/0\n"
    "4/2/0\n"
    "4/0/0}\n";

std::string WithCrLf(const std::string &text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(ReadArr, BlocksBecomeOpenPolygonsWithSharedVertices) {
  for (const std::string &data : {std::string(kSquares), WithCrLf(kSquares)}) {
    const vislin::TScene s = vislin::ReadArr(data, "squares.arr");
    EXPECT_TRUE(s.counterClockwiseFront);
    EXPECT_FALSE(s.meshFormat);
    EXPECT_EQ(s.facesRead, 3);
    const std::vector<scene_copy::TPolygonCopy> polygons = scene_copy::Polygons(s);
    ASSERT_EQ(polygons.size(), 3u);
    const scene_copy::TPolygonCopy &outer = polygons[0], &hole = polygons[1], &right = polygons[2];
    EXPECT_FALSE(outer.hole);
    EXPECT_TRUE(hole.hole);
    EXPECT_FALSE(right.hole);
    // Closing points dropped; an open block keeps all its points.
    EXPECT_EQ(outer.points.size(), 4u);
    EXPECT_EQ(hole.points.size(), 4u);
    EXPECT_EQ(right.points.size(), 4u);
    EXPECT_EQ(hole.points[1].x, 1.33);
    EXPECT_EQ(hole.points[1].y, 0.67);
    EXPECT_EQ((std::vector<int32_t>{outer.line, hole.line, right.line}), (std::vector<int32_t>{1, 8, 15}));
    EXPECT_EQ((std::vector<int32_t>{outer.face, hole.face, right.face}), (std::vector<int32_t>{1, 2, 3}));
    for (const scene_copy::TPolygonCopy &p : polygons) {
      EXPECT_EQ(p.vertexIds.size(), p.points.size());
      EXPECT_EQ(p.internalEdge, std::vector<bool>(p.points.size(), false));
      for (size_t k = 0; k < p.points.size(); ++k) {
        const TXyz &v = s.vertices.at(static_cast<size_t>(p.vertexIds[k]));
        EXPECT_TRUE(v.x == p.points[k].x && v.y == p.points[k].y && v.z == p.points[k].z);
      }
    }
    // 4 + 4 + 2 new corners: the shared edge's ends (2, 2, 0) and (2, 0, 0) are one vertex each.
    EXPECT_EQ(s.vertices.size(), 10u);
    EXPECT_EQ(right.vertexIds[0], outer.vertexIds[3]);
    EXPECT_EQ(right.vertexIds[1], outer.vertexIds[2]);
  }
}

TEST(ReadArr, DegenerateBlocksAndIgnoredLinesAreNoErrors) {
  const vislin::TScene s = vislin::ReadArr("{1/1/1}\n{}\nx{0/0/0\n1/0/0\n0/0/0}\n\nHOLE\n  \n", "d.arr");
  ASSERT_EQ(s.PolygonCount(), 3u);
  EXPECT_EQ(s.facesRead, 3);
  EXPECT_EQ(s.Polygon(0).size(), 1u);  // a single point is not dropped as "closing"
  EXPECT_EQ(s.Polygon(1).size(), 0u);
  EXPECT_EQ(s.Polygon(2).size(), 2u);
  EXPECT_EQ(s.Polygon(2).line, 3);
  EXPECT_EQ(vislin::ReadArr("", "empty.arr").PolygonCount(), 0u);
}

TEST(ReadArr, PointsKeepTheSignOfZeroAndShareTheirMeshVertex) {
  // The second block writes the corner (0, 0, 0) as (-0, 0, 0): the engine gets it as written, and
  // the edge from it to (1, 1, 0) is still the first block's edge.
  const vislin::TScene s =
      vislin::ReadArr("{0/0/0\n1/0/0\n1/1/0\n}\n{-0/0/0\n1/1/0\n0/1/0\n}\n", "zeros.arr");
  ASSERT_EQ(s.PolygonCount(), 2u);
  const vislin::TScenePolygon first = s.Polygon(0), second = s.Polygon(1);
  EXPECT_FALSE(std::signbit(first.Point(0).x));
  EXPECT_TRUE(std::signbit(second.Point(0).x));
  EXPECT_NE(second.vertexIds[0], first.vertexIds[0]);
  EXPECT_EQ(s.MeshVertex(second.vertexIds[0]), s.MeshVertex(first.vertexIds[0]));
  EXPECT_EQ(second.vertexIds[1], first.vertexIds[2]);
}

struct TArrErrorCase {
  std::string name;
  std::string data;
  int32_t line;
  std::string message;  // expected in the message after "file:line: "
};

void PrintTo(const TArrErrorCase &c, std::ostream *os) {
  *os << c.name;
}

class ReadArrErrors : public ::testing::TestWithParam<TArrErrorCase> {};

TEST_P(ReadArrErrors, NameTheFileAndTheLine) {
  const TArrErrorCase &c = GetParam();
  try {
    vislin::ReadArr(c.data, "scene.arr");
    FAIL() << "no error";
  } catch (const vislin::TReadError &e) {
    EXPECT_EQ(e.file(), "scene.arr");
    EXPECT_EQ(e.line(), c.line);
    const std::string prefix = "scene.arr:" + std::to_string(c.line) + ": ";
    EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    // Bytes of the file reach the terminal only as printable text.
    for (const char ch : std::string(e.what()))
      EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << "control byte in " << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadArrErrors,
    ::testing::Values(
        TArrErrorCase{"malformed_number", "{0/0/0\r\n1/0/0\r\n0/1,5/0\r\n}\r\n", 3,
                      "malformed number \"1,5\""},
        TArrErrorCase{"control_bytes_in_a_number", "{0/0/0\n1/\x1b]0;owned\x07\x1b[2J/0\n}\n", 2,
                      "malformed number \"?]0;owned??[2J\""},
        TArrErrorCase{"long_malformed_number_shortened", "{0/0/0\n1/" + std::string(5000, 'x') + "/0\n}\n", 2,
                      "malformed number \"" + std::string(40, 'x') + "...\""},
        TArrErrorCase{"more_than_three_fields", "{0/0/0\n1/0/0/0\n}\n", 2, "more than 3 fields"},
        TArrErrorCase{"block_without_brace", "{0/0/0}\nHOLE\n\n1/1/1\n}\n", 4, "without \"{\""},
        TArrErrorCase{"missing_closing_brace", "{0/0/0\n1/0/0\n{0/0/1\n1/0/1\n}\n", 3, "unexpected \"{\""},
        TArrErrorCase{"unterminated_at_end_of_file", "{0/0/0}\n{1/1/1\n2/2/2\n", 2, "unterminated block"},
        TArrErrorCase{"stray_line_after_last_block", "{0/0/0}\n\n0/0/1\n", 3, "unterminated block"}),
    kvtest::CaseName<TArrErrorCase>);

}  // namespace
