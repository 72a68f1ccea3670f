// The layer's own OFF reader: every face of the file, whatever comments, colours and line ends it
// carries, and a clear error, before anything is allocated, for counts the file cannot hold.
#include <gtest/gtest.h>

#include <string>

#include "OffReader.h"
#include "vislin/drawing.h"

namespace {

// One row of the table below: a file's text and what reading it must give. polygons, vertices and
// facesDropped are checked only when error is empty; otherwise only that the message contains
// error.
struct TOffCase {
  const char *name;
  std::string text;
  size_t polygons, vertices;
  // Faces read but not kept as polygons: the row with a one-index and a two-index face before its
  // triangle expects 2.
  int32_t facesDropped;
  std::string error;  // a part of the message; empty when the file reads
};

// Lets gtest show a failing row by its name instead of the struct's bytes.
void PrintTo(const TOffCase &c, std::ostream *os) {
  *os << c.name;
}

// A tetrahedron's four vertices and faces, each face on its own line after the prefix given.
std::string Tetrahedron(const std::string &header, const std::string &between = "",
                        const std::string &end = "\n") {
  // The counts in the header are the caller's to write; end closes every line, the header's too,
  // so a CRLF end gives CRLF throughout, and between goes only before the second and the third
  // face.
  return header + end + "0 0 0" + end + "1 0 0" + end + "0 1 0" + end + "0 0 1" + end + "3 0 2 1" + end +
         between + "3 0 1 3" + end + between + "3 1 2 3" + end + "3 0 3 2" + end;
}

class OffReaderTest : public ::testing::TestWithParam<TOffCase> {};

TEST_P(OffReaderTest, ReadsEveryFaceOrSaysWhy) {
  const TOffCase &c = GetParam();
  // A file that reads must also come out Y-up with counter-clockwise faces in front, whatever its
  // header.
  if (c.error.empty()) {
    const vislin::TScene scene = vislin::ReadOff(c.text, "t.off");
    EXPECT_EQ(scene.PolygonCount(), c.polygons);
    EXPECT_EQ(scene.vertices.size(), c.vertices);
    EXPECT_EQ(scene.facesDropped, c.facesDropped);
    EXPECT_EQ(scene.upAxis, vislin::TUpAxis::kY);
    EXPECT_TRUE(scene.counterClockwiseFront);
    return;
  }
  // Any other exception type escapes the catch and fails the test; a call that does not throw is
  // recorded as a failure.
  try {
    vislin::ReadOff(c.text, "t.off");
    ADD_FAILURE() << "no error";
  } catch (const vislin::TReadError &e) {
    EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
  }
}

// Rows are named by their name field, which gtest requires to be letters, digits and underscores.
// In the row whose counts the file cannot hold, the file is 25 bytes: 4 for the header line, 15
// for the counts line and 6 for its one vertex.
INSTANTIATE_TEST_SUITE_P(
    Files, OffReaderTest,
    ::testing::Values(
        TOffCase{"plain", Tetrahedron("OFF\n4 4 6"), 4, 4, 0, ""},
        TOffCase{
            "comment_lines_between_the_faces",
            Tetrahedron("# made by hand\nOFF\n# counts\n4 4 6 # vertices faces edges", "# a comment\n\n"), 4,
            4, 0, ""},
        TOffCase{"counts_on_the_header_line", Tetrahedron("OFF 4 4 0"), 4, 4, 0, ""},
        TOffCase{"carriage_returns", Tetrahedron("OFF\r\n4 4 0", "", "\r\n"), 4, 4, 0, ""},
        TOffCase{
            "vertex_and_face_colours",
            "COFF\n3 1 0\n0 0 0 255 0 0 255\n1 0 0 0 255 0 255\n0 1 0 0 0 255 255\n3 0 1 2 0.5 0.5 0.5\n", 1,
            3, 0, ""},
        TOffCase{"normals_and_texture_coordinates",
                 "STNOFF\n3 1 0\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n3 0 1 2\n", 1, 3, 0, ""},
        TOffCase{"points_and_lines_left_out", "OFF\n3 3 0\n0 0 0\n1 0 0\n0 1 0\n1 0\n2 0 1\n3 0 1 2\n", 1, 3,
                 2, ""},
        TOffCase{"counts_the_file_cannot_hold", "OFF\n2000000000 1 0\n0 0 0\n", 0, 0, 0,
                 "announces 2000000000 vertices and 1 faces, more than its 25 bytes can hold"},
        TOffCase{"count_beyond_32_bits", "OFF\n99999999999 1 0\n", 0, 0, 0, "'99999999999' is no count"},
        TOffCase{"index_out_of_range", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n", 0, 0, 0,
                 "t.off:6: face 1: vertex index '3' out of range (3 vertices, numbered from 0)"},
        TOffCase{"ends_before_its_faces", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 0, 0, 0,
                 "the file ends after 1 of 2 faces"},
        TOffCase{"vertex_not_finite", "OFF\n3 1 0\n0 0 0\n1 nan 0\n0 1 0\n3 0 1 2\n", 0, 0, 0,
                 "t.off:4: vertex 1 is not finite ('nan')"},
        TOffCase{"four_dimensions", "4OFF\n1 0 0\n0 0 0 0\n", 0, 0, 0, "other than three dimensions"},
        TOffCase{"no_header", "3 1 0\n0 0 0\n", 0, 0, 0, "no OFF header (the file starts with '3')"},
        TOffCase{"empty", "", 0, 0, 0, "empty file, no OFF header"}),
    [](const ::testing::TestParamInfo<TOffCase> &p) { return std::string(p.param.name); });

// The extension is matched in either case, and OFF goes to the layer's own reader rather than to
// Assimp.
TEST(OffReaderTest, FilesOfTheFormatAreReadWithoutAssimp) {
  EXPECT_EQ(vislin::SceneFormatOfName("off"), vislin::TSceneFormat::kOff);
  EXPECT_EQ(vislin::SceneFormatOfPath("bunny.OFF"), vislin::TSceneFormat::kOff);
}

}  // namespace
