// Reading binary and ASCII STL meshes into scenes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "StlReader.h"
#include "draw/scene_copy.h"

namespace {

using scene_copy::TPolygonCopy;
using vislin::TReadError;
using vislin::TScene;
using TFacet = std::array<TXyz, 3>;

// A tetrahedron with its facets counter-clockwise seen from outside. All coordinates are exact in
// single precision, so binary and ASCII files hold the same numbers.
const TXyz kA{0, 0, 0}, kB{2, 0, 0}, kC{0, 1.5, 0}, kD{0, 0, 0.75};
const std::vector<TFacet> kTetrahedron = {{kA, kC, kB}, {kA, kB, kD}, {kA, kD, kC}, {kB, kC, kD}};
const std::vector<std::vector<int32_t>> kTetrahedronIds = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {2, 1, 3}};

// Writes the value little-endian, lowest byte first, as binary STL stores it: 284 becomes the
// bytes 0x1c, 0x01, 0x00, 0x00.
void AppendUint32(std::string &data, uint32_t value) {
  for (int i = 0; i < 4; ++i) data += static_cast<char>((value >> (8 * i)) & 0xff);
}

// The float's bit pattern goes through memcpy into an integer and is then written with the
// integers' byte order, so the file holds exactly the single-precision value.
void AppendFloat(std::string &data, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  AppendUint32(data, bits);
}

// A binary STL file: 80-byte header, count, then per facet a (bogus) normal, the corners and a
// zero attribute.
std::string BinaryStl(const std::vector<TFacet> &facets, const std::string &header = "binary") {
  std::string data = header;
  // Pads the header with spaces to 80 bytes, or cuts a longer one; a header such as "solid
  // tetrahedron" makes the binary data begin like an ASCII file.
  data.resize(80, ' ');
  AppendUint32(data, static_cast<uint32_t>(facets.size()));
  for (const TFacet &f : facets) {
    // Normal of 7, 7, 7 on every facet, so a reader that used normals would show it.
    for (int i = 0; i < 3; ++i) AppendFloat(data, 7);
    for (const TXyz &p : f) {
      AppendFloat(data, static_cast<float>(p.x));
      AppendFloat(data, static_cast<float>(p.y));
      AppendFloat(data, static_cast<float>(p.z));
    }
    // Each facet takes 12 floats of 4 bytes plus this 2-byte attribute, 50 bytes: the
    // tetrahedron's file is 80 + 4 + 4 × 50 = 284 bytes, the size the error tests quote.
    data += std::string(2, '\0');
  }
  return data;
}

// An ASCII STL file, seven lines per facet after the 'solid' line: facet i starts on line 2 + 7 i.
std::string AsciiStl(const std::vector<TFacet> &facets) {
  std::string text = "solid test\n";
  for (const TFacet &f : facets) {
    text += "  facet normal 1 2 3\n    outer loop\n";
    for (const TXyz &p : f) {
      // Facet i (from 0) has its 'facet normal' line at 2 + 7 i, 'outer loop' next, its three
      // vertices on the three lines after, then 'endloop' and 'endfacet'.
      text += "      vertex " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) +
              "\n";
    }
    text += "    endloop\n  endfacet\n";
  }
  return text + "endsolid test\n";
}

// Coordinates are compared with ==, so -0 and +0 match; line numbers are not compared, because
// only the ASCII scene has them and the binary one keeps 0.
void ExpectSameMesh(const TScene &a, const TScene &b) {
  EXPECT_EQ(a.facesRead, b.facesRead);
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    EXPECT_TRUE(a.vertices[i].x == b.vertices[i].x && a.vertices[i].y == b.vertices[i].y &&
                a.vertices[i].z == b.vertices[i].z)
        << "vertex " << i;
  }
  ASSERT_EQ(a.PolygonCount(), b.PolygonCount());
  for (size_t i = 0; i < a.PolygonCount(); ++i) {
    EXPECT_EQ(scene_copy::Copy(a.Polygon(i)).vertexIds, scene_copy::Copy(b.Polygon(i)).vertexIds)
        << "polygon " << i;
    EXPECT_EQ(scene_copy::Copy(a.Polygon(i)).face, scene_copy::Copy(b.Polygon(i)).face);
  }
}

// Vertex ids follow the order in which corners first appear across the facets: A, C, B, D get 0,
// 1, 2, 3, which gives the rows of kTetrahedronIds.
TEST(ReadStl, AsciiAndBinaryTetrahedraGiveTheSameScene) {
  const TScene ascii = vislin::ReadStl(AsciiStl(kTetrahedron), "t.stl");
  const TScene binary = vislin::ReadStl(BinaryStl(kTetrahedron), "t.stl");
  // A binary header may start with "solid": the size decides.
  const TScene binarySolid = vislin::ReadStl(BinaryStl(kTetrahedron, "solid tetrahedron"), "t.stl");
  for (const TScene *scene : {&ascii, &binary, &binarySolid}) {
    EXPECT_TRUE(scene->meshFormat);
    EXPECT_TRUE(scene->counterClockwiseFront);
    EXPECT_EQ(scene->facesRead, 4);
    ASSERT_EQ(scene->PolygonCount(), 4u);
    ASSERT_EQ(scene->vertices.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      const TPolygonCopy p = scene_copy::Copy(scene->Polygon(i));
      EXPECT_EQ(p.vertexIds, kTetrahedronIds[i]);
      // Face numbers count facets from 1 in file order.
      EXPECT_EQ(p.face, static_cast<int32_t>(i + 1));
      EXPECT_EQ(p.internalEdge, std::vector<bool>(3, false));
      ASSERT_EQ(p.points.size(), 3u);
      for (size_t k = 0; k < 3; ++k) {
        // Corners in file order; the (bogus) normals written in the files play no part.
        EXPECT_TRUE(p.points[k].x == kTetrahedron[i][k].x && p.points[k].y == kTetrahedron[i][k].y &&
                    p.points[k].z == kTetrahedron[i][k].z);
      }
      EXPECT_EQ(p.line, scene == &ascii ? static_cast<int32_t>(2 + 7 * i) : 0);
    }
  }
  ExpectSameMesh(ascii, binary);
  ExpectSameMesh(ascii, binarySolid);
}

TEST(ReadStl, AsciiLayoutVariantsAndSignedZero) {
  // Upper-case keywords, CRLF, blank lines, signs, exponents, two solids, no names. -0, +0 and a
  // number too small for a double all read as 0: one vertex.
  const std::string text =
      "SOLID\r\n"
      "FACET NORMAL 0 0 0\r\n"
      "OUTER LOOP\r\n"
      "\tVERTEX -0 0 +0.0\r\n"
      "VERTEX 1e0 0 -1e-400\r\n"
      "VERTEX 0 +1 -0.0\r\n"
      "ENDLOOP\r\n"
      "ENDFACET\r\n"
      "ENDSOLID\r\n"
      "\r\n"
      "solid second\n"
      "facet normal 0 0 0\n"
      "outer loop\n"
      "vertex 0 0 0\n"
      "vertex 0 1 0\n"
      "vertex 0 0 1\n"
      "endloop\n"
      "endfacet\n"
      "endsolid second";
  const TScene scene = vislin::ReadStl(text, "v.stl");
  EXPECT_EQ(scene.facesRead, 2);
  // The second solid repeats (0, 0, 0) and (0, 1, 0) from the first and adds only (0, 0, 1), so
  // four vertices in all and ids 0, 2, 3 for its facet.
  EXPECT_EQ(scene.vertices.size(), 4u);
  ASSERT_EQ(scene.PolygonCount(), 2u);
  EXPECT_EQ(scene_copy::Copy(scene.Polygon(0)).vertexIds, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(scene_copy::Copy(scene.Polygon(1)).vertexIds, (std::vector<int32_t>{0, 2, 3}));
  EXPECT_EQ(scene_copy::Copy(scene.Polygon(1)).line, 12);
}

TEST(ReadStl, LargeGridMergesCorners) {
  // 100 x 100 squares, two facets each: enough corners to make the vertex table grow.
  constexpr int kN = 100;
  std::vector<TFacet> facets;
  for (int i = 0; i < kN; ++i) {
    for (int j = 0; j < kN; ++j) {
      // Multiples of 0.25 and 0.5 are exact in single precision, so the ASCII and binary files of
      // this grid hold the same corners.
      const TXyz a{i * 0.25, j * 0.5, 0}, b{(i + 1) * 0.25, j * 0.5, 0}, c{(i + 1) * 0.25, (j + 1) * 0.5, 0},
          d{i * 0.25, (j + 1) * 0.5, 0};
      facets.push_back({a, b, c});
      facets.push_back({a, c, d});
    }
  }
  const TScene binary = vislin::ReadStl(BinaryStl(facets), "grid.stl");
  // A grid of 100 by 100 squares has 101 × 101 = 10,201 distinct corners, shared by 20,000 facets.
  EXPECT_EQ(binary.vertices.size(), static_cast<size_t>((kN + 1) * (kN + 1)));
  EXPECT_EQ(binary.PolygonCount(), facets.size());
  ExpectSameMesh(binary, vislin::ReadStl(AsciiStl(facets), "grid.stl"));
}

struct TErrorCase {
  std::string data;
  // A line or face of 0 means the error message carries no such position.
  int32_t line, face;
  std::string message;
};

void ExpectErrors(const std::vector<TErrorCase> &cases) {
  for (const TErrorCase &c : cases) {
    SCOPED_TRACE(c.data.substr(0, 200));
    try {
      vislin::ReadStl(c.data, "bad.stl");
      ADD_FAILURE() << "no error";
    } catch (const TReadError &e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.face(), c.face);
      const std::string where = "bad.stl" + (c.line > 0 ? ":" + std::to_string(c.line) : std::string()) +
                                ": " + (c.face > 0 ? "face " + std::to_string(c.face) + ": " : "");
      EXPECT_EQ(e.what(), where + c.message);
    }
  }
}

TEST(ReadStl, ReportsAsciiErrorsWithLineAndFace) {
  const std::string head = "solid t\n facet normal 0 0 1\n  outer loop\n";  // lines 1 to 3
  const std::string corners = "   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n";
  const std::string facet = " facet normal 0 0 1\n  outer loop\n" + corners + "  endloop\n endfacet\n";
  ExpectErrors({
      {head + "   vertex 0 0 x\n", 4, 1, "malformed number 'x'"},
      {head + "   vertex 0 nan 0\n", 4, 1, "non-finite number 'nan'"},
      {head + "   vertex 0 0 -1e400\n", 4, 1, "non-finite number '-1e400'"},
      {head + "   vertex 0 0\n", 4, 1, "'vertex' with 2 coordinates, 3 needed"},
      {head + "   vertex 0 0 0\n   vertex 1 0 0\n  endloop\n", 6, 1, "facet with 2 vertices, 3 needed"},
      {head + "  endloop\n endfacet\nendsolid\n", 4, 1, "facet without 'vertex' lines"},
      {head + corners + "   vertex 1 1 0\n", 7, 1, "facet with more than 3 vertices"},
      {head + corners + "  endloop\n facet\n", 8, 1, "unexpected 'facet', expected 'endfacet'"},
      {"solid t\n" + facet + facet + " facet\n  outer loop\n   vertex 0 0\n", 18, 3,
       "'vertex' with 2 coordinates, 3 needed"},
      {"solid t\n facet normal 0 0 1\n  outer lop\n", 3, 1, "expected 'outer loop'"},
      {"solid t\n  vertex 0 0 0\n", 2, 0, "unexpected 'vertex', expected 'facet' or 'endsolid'"},
      {"solid t\nendsolid t\njunk\n", 3, 0, "unexpected 'junk', expected 'solid'"},
      {head + "   vertex 0 0 0\n   vertex 1 0 0", 5, 1,
       "unexpected end of file, expected 'vertex' or 'endloop'"},
      {"solid t\n" + facet + "\n", 9, 0, "unexpected end of file, expected 'facet' or 'endsolid'"},
  });
}

TEST(ReadStl, ReportsBinaryErrorsAndFilesThatAreNoStl) {
  std::vector<TFacet> facets = kTetrahedron;
  // Corner indices in the messages count from 1: the NaN at index 1 of facet index 2 is reported
  // as corner 2 of face 3.
  facets[2][1].y = std::numeric_limits<double>::quiet_NaN();
  std::vector<TFacet> infinite = kTetrahedron;
  infinite[3][2].z = -std::numeric_limits<double>::infinity();
  std::string truncated = BinaryStl(kTetrahedron);
  // One byte short of the 284 the count of 4 needs, and no 'solid' start, so the data is neither
  // binary nor ASCII.
  truncated.pop_back();
  std::string truncatedSolid = BinaryStl(kTetrahedron, "solid tetrahedron");
  // 284 - 50 = 234 bytes, one whole facet short: starting with "solid" does not make a file of the
  // wrong size read as ASCII, and the binary reading is still explained.
  truncatedSolid.resize(truncatedSolid.size() - 50);
  const std::string notStl = "not a valid STL file (neither ASCII nor binary of the right size)";
  ExpectErrors({
      {BinaryStl(facets), 0, 3, "non-finite coordinate of corner 2"},
      {BinaryStl(infinite), 0, 4, "non-finite coordinate of corner 3"},
      {truncated, 0, 0,
       notStl + ": as binary, its header announces 4 triangles in 284 bytes, but it has 283 bytes"},
      {truncatedSolid, 0, 0,
       notStl + ": as binary, its header announces 4 triangles in 284 bytes, but it has 234 bytes"},
      {"hello, world\n", 0, 0, notStl + ": 13 bytes, too short for a binary header"},
      {"", 0, 0, "empty file, not a valid STL file"},
  });
}

// Facets that cannot be drawn are left out as they are read, in both kinds of file; the usable
// ones keep their face numbers, and only their corners become vertices.
TEST(ReadStl, DegenerateFacetsAreDroppedAsTheyCome) {
  const TXyz p{1, 2, 3}, q{4, 2, 3}, r{1, 5, 3}, far{9, 9, 9};
  struct TCase {
    const char *name;
    TFacet facet;
    bool kept;
  };
  const TCase cases[] = {
      {"a triangle", {p, q, r}, true},
      {"corners 1 and 2 equal", {p, p, q}, false},
      {"corners 2 and 3 equal", {p, q, q}, false},
      {"corners 3 and 1 equal", {q, p, q}, false},
      {"-0 and +0 are equal", {TXyz{0, 0, 0}, TXyz{-0.0, 0, -0.0}, far}, false},
      {"one place", {far, far, far}, false},
      {"on one line", {TXyz{0, 0, 0}, TXyz{1, 1, 1}, TXyz{3, 3, 3}}, false},
      {"a thin but true triangle", {TXyz{0, 0, 0}, TXyz{1000, 0, 0}, TXyz{500, 0.001f, 0}}, true},
  };
  std::vector<TFacet> facets;
  for (const TCase &c : cases) facets.push_back(c.facet);
  for (const bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const TScene scene =
        binary ? vislin::ReadStl(BinaryStl(facets), "d.stl") : vislin::ReadStl(AsciiStl(facets), "d.stl");
    EXPECT_EQ(scene.facesRead, static_cast<int32_t>(facets.size()));
    // Six of the eight facets are dropped, yet all eight count as read.
    EXPECT_EQ(scene.facesDropped, 6);
    std::vector<int32_t> faces;
    for (const TPolygonCopy &polygon : scene_copy::Polygons(scene)) faces.push_back(polygon.face);
    // Kept facets keep their file face numbers, 1 and 8, not their place among the polygons.
    EXPECT_EQ(faces, (std::vector<int32_t>{1, 8}));
    // The corners of dropped facets, such as far, never become vertices.
    EXPECT_EQ(scene.vertices.size(), 6u);  // p, q, r and the thin triangle's corners
  }
}

// A binary STL file as a file: the scene is the same as from the data in memory, read block by
// block (more facets than one block holds), also when the file continues after other bytes.
TEST(ReadStl, FilesAreReadLikeTheirData) {
  std::vector<TFacet> many;
  for (int i = 0; i < 10000; ++i) {
    // 10,000 facets, plus a dropped degenerate one for each i divisible by 7 (1,429 more), 11,429
    // facets in all.
    const double x = i % 100, y = i / 100;
    many.push_back({TXyz{x, y, 0}, TXyz{x + 1, y, 0}, TXyz{x, y + 1, (i % 3) * 0.5}});
    if (i % 7 == 0) many.push_back({TXyz{x, y, 0}, TXyz{x, y, 0}, TXyz{x + 1, y, 0}});  // dropped
  }
  struct TCase {
    const char *name;
    std::string data;
    // A size of -1 is passed to ReadStlFile in place of the data's length.
    bool knownSize;  // false: read as from a pipe
  };
  const TCase cases[] = {
      {"binary", BinaryStl(many), true},
      {"binary of unknown size", BinaryStl(kTetrahedron), false},
      {"binary starting with solid", BinaryStl(kTetrahedron, "solid t"), true},
      {"ascii", AsciiStl(kTetrahedron), true},
      {"ascii of unknown size", AsciiStl(kTetrahedron), false},
      {"short ascii", "solid\nendsolid\n", true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string before = "prefix";
    std::fwrite(before.data(), 1, before.size(), file);
    std::fwrite(c.data.data(), 1, c.data.size(), file);
    // Writing left the position at the end; seeking to just past the prefix means the reader is
    // expected to start where the stream stands, not at the file's beginning.
    std::fseek(file, static_cast<long>(before.size()), SEEK_SET);
    const TScene fromFile =
        vislin::ReadStlFile(file, c.knownSize ? static_cast<int64_t>(c.data.size()) : -1, "f.stl");
    std::fclose(file);
    const TScene fromData = vislin::ReadStl(c.data, "f.stl");
    // Dropped counts are compared apart, since ExpectSameMesh does not look at them.
    ExpectSameMesh(fromFile, fromData);
    EXPECT_EQ(fromFile.facesDropped, fromData.facesDropped);
  }
}

TEST(ReadStl, FileEndingBeforeItsSizeIsAnError) {
  const std::string data = BinaryStl(kTetrahedron);
  std::FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // 284 - 60 = 224 bytes: the header and count take 84, leaving two whole facets and 40 bytes of
  // the third, while the size passed still claims 284.
  std::fwrite(data.data(), 1, data.size() - 60, file);  // the last facet and a bit are missing
  // Rewinds to the start, since writing left the position at the end of the data.
  std::rewind(file);
  try {
    vislin::ReadStlFile(file, static_cast<int64_t>(data.size()), "cut.stl");
    ADD_FAILURE() << "no error";
  } catch (const TReadError &e) {
    // The error names the file but no line or face, and blames the file's length changing after
    // its size was taken.
    EXPECT_EQ(std::string(e.what()), "cut.stl: cannot read: the file ended early (did it shrink?)");
  }
  std::fclose(file);
}

}  // namespace
