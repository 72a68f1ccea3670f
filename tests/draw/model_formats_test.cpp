// The model formats read through Assimp: small PLY, OFF, glTF and COLLADA files of one asymmetric
// box give the scene they describe (faces kept as polygons, vertices shared across meshes, node
// transforms applied, mirrored nodes turned the right way out), and broken files an error naming
// the file. Without Assimp reading them is refused with the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "PolylineJoin.h"
#include "draw/test_paths.h"
#include "draw/tool_run.h"
#include "vislin/drawing.h"

namespace {

using vdtest::kFixtures;
using vdtest::ReadFile;
using vdtest::TempDir;

bool HasVertex(const vislin::TScene &scene, const TXyz &p, double tolerance) {
  for (const TXyz &q : scene.vertices)
    if (std::fabs(q.x - p.x) <= tolerance && std::fabs(q.y - p.y) <= tolerance &&
        std::fabs(q.z - p.z) <= tolerance)
      return true;
  return false;
}

// The box of the fixtures (1 by 2 by 4, faces counter-clockwise seen from outside) as binary PLY,
// little-endian: float coordinates, faces as a uchar count and int indices. turned: the box turned
// by 0.7 radians about (1, 2, 3) before its coordinates are rounded to floats.
std::string BinaryPly(bool turned = false) {
  std::string data =
      "ply\nformat binary_little_endian 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
      "property float z\nelement face 6\nproperty list uchar int vertex_indices\nend_header\n";
  float v[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 4}, {1, 0, 4}, {1, 2, 4}, {0, 2, 4}};
  if (turned) {
    const double n = std::sqrt(14.0), k[3] = {1 / n, 2 / n, 3 / n}, c = std::cos(0.7), s = std::sin(0.7);
    for (auto &p : v) {
      const double q[3] = {p[0], p[1], p[2]};
      const double kq = k[0] * q[0] + k[1] * q[1] + k[2] * q[2];
      const double kxq[3] = {k[1] * q[2] - k[2] * q[1], k[2] * q[0] - k[0] * q[2], k[0] * q[1] - k[1] * q[0]};
      for (int i = 0; i < 3; ++i) p[i] = static_cast<float>(q[i] * c + kxq[i] * s + k[i] * kq * (1 - c));
    }
  }
  const int32_t f[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  data.append(reinterpret_cast<const char *>(v), sizeof v);
  for (const auto &face : f) {
    data.push_back(4);
    data.append(reinterpret_cast<const char *>(face), sizeof face);
  }
  return data;
}

struct TFixtureCase {
  std::string file;
  size_t polygons;
  size_t vertices;
  TXyz vertex;  // one of the scene's vertices, where the file's nodes place it
  vislin::TUpAxis up;
};

TEST(ModelFormats, FixturesGiveTheSceneTheyDescribe) {
  if (!vislin::HaveAssimp()) GTEST_SKIP() << "built without Assimp";
  TempDir dir;
  const TFixtureCase cases[] = {
      // Six quads over eight vertices, as the file lists them.
      {kFixtures + "box.ply", 6, 8, {1, 2, 4}, vislin::TUpAxis::kY},
      {dir.Write("binary.ply", BinaryPly()), 6, 8, {1, 2, 4}, vislin::TUpAxis::kY},
      {kFixtures + "box.off", 6, 8, {1, 2, 4}, vislin::TUpAxis::kY},
      // Twelve triangles, scaled by 2 by the inner node and then moved by 10 along x by the outer.
      {kFixtures + "box.gltf", 12, 8, {12, 4, 8}, vislin::TUpAxis::kY},
      // The box twice, once turned a quarter about z and moved by 10 along x: (1, 2, 4) goes to
      // (8, 1, 4). Assimp's matrices are single precision.
      {kFixtures + "box.dae", 12, 16, {8, 1, 4}, vislin::TUpAxis::kY},
  };
  for (const TFixtureCase &c : cases) {
    SCOPED_TRACE(c.file);
    const vislin::TScene scene = vislin::ReadScene(c.file);
    EXPECT_EQ(scene.PolygonCount(), c.polygons);
    EXPECT_EQ(static_cast<size_t>(scene.facesRead), c.polygons);
    EXPECT_EQ(scene.vertices.size(), c.vertices);
    EXPECT_TRUE(HasVertex(scene, c.vertex, 1e-6));
    EXPECT_EQ(scene.upAxis, c.up);
    EXPECT_TRUE(scene.meshFormat);
    // Feature edges of the box seen from a corner: its nine visible edges, none of the triangles'
    // diagonals, whatever the faces were split into.
    vislin::TDrawOptions o;
    o.view.directionGiven = true;
    o.view.direction = {-1, -0.8, -0.6};
    const vislin::TDrawResult r = vislin::Draw(scene, o);
    const size_t boxes = c.vertices / 8;
    EXPECT_EQ(static_cast<size_t>(r.frontFaces), c.polygons / 2);  // half of each closed box
    EXPECT_EQ(vislin::WithoutDuplicateSegments(r.drawing, 0).visible.size(), 9 * boxes);
  }
}

TEST(ModelFormats, FacesBentOnlyByTheRoundingToFloatsStayWhole) {
  // Assimp holds coordinates as single precision floats: the turned box's faces are off their
  // planes by up to a few units of the floats' last place, and are kept whole.
  if (!vislin::HaveAssimp()) GTEST_SKIP() << "built without Assimp";
  TempDir dir;
  const vislin::TScene scene = vislin::ReadScene(dir.Write("turned.ply", BinaryPly(true)));
  EXPECT_EQ(scene.facesRead, 6);
  EXPECT_EQ(scene.PolygonCount(), 6u);
}

// The outward normal of a polygon (Newell's method) points away from the centre of its box.
bool FacesOutwards(const vislin::TScenePolygon &p, const TXyz &centre) {
  TXyz n{0, 0, 0}, mid{0, 0, 0};
  for (size_t k = 0; k < p.size(); ++k) {
    const TXyz &a = p.Point(k), &b = p.Point((k + 1) % p.size());
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
    mid.x += a.x / p.size(), mid.y += a.y / p.size(), mid.z += a.z / p.size();
  }
  return n.x * (mid.x - centre.x) + n.y * (mid.y - centre.y) + n.z * (mid.z - centre.z) > 0;
}

TEST(ModelFormats, MirroredNodesKeepTheirFacesTurnedOutwards) {
  if (!vislin::HaveAssimp()) GTEST_SKIP() << "built without Assimp";
  TempDir dir;
  std::string dae = ReadFile(kFixtures + "box.dae");
  const std::string turn = "<rotate>0 0 1 90</rotate>";
  ASSERT_NE(dae.find(turn), std::string::npos);
  dae.replace(dae.find(turn), turn.size(), "<scale>-1 1 1</scale>");
  const vislin::TScene scene = vislin::ReadScene(dir.Write("mirrored.dae", dae));
  ASSERT_EQ(scene.PolygonCount(), 12u);
  // The first box as it is, the second mirrored in x and moved to x from 9 to 10.
  for (size_t i = 0; i < scene.PolygonCount(); ++i) {
    const vislin::TScenePolygon p = scene.Polygon(i);
    EXPECT_TRUE(FacesOutwards(p, p.Point(0).x > 5 ? TXyz{9.5, 1, 2} : TXyz{0.5, 1, 2})) << "polygon " << i;
  }
}

std::string Replaced(std::string text, const std::string &what, const std::string &by) {
  return text.replace(text.find(what), what.size(), by);
}

struct TBrokenCase {
  const char *name;
  std::string file;
  std::string content;
  std::string message;  // after the file's name
};

TEST(ModelFormats, BrokenFilesAreRefusedNamingTheFile) {
  if (!vislin::HaveAssimp()) GTEST_SKIP() << "built without Assimp";
  TempDir dir;
  const std::string ply = ReadFile(kFixtures + "box.ply"), binary = BinaryPly();
  const std::string gltf = ReadFile(kFixtures + "box.gltf"), dae = ReadFile(kFixtures + "box.dae");
  const std::string off = ReadFile(kFixtures + "box.off");
  const TBrokenCase cases[] = {
      // Without its last line (24), and before its seventh vertex (line 17).
      {"ply cut in the faces", "cut.ply", ply.substr(0, ply.size() - std::strlen("4 3 0 4 7\n")),
       ":24: the file ends after 5 of the 6 faces that its header announces"},
      {"ply cut in the vertices", "short.ply", ply.substr(0, ply.find("1 2 4")),
       ":17: the file ends after 6 of the 8 vertices that its header announces"},
      // Faults in the header, after which Assimp would read on forever.
      {"ply cut in the header", "header.ply", ply.substr(0, ply.find("end_header")),
       ":10: the file ends in its header, before end_header"},
      {"ply with a type of its own", "type.ply", Replaced(ply, "property float z", "property real z"),
       ":7: no PLY type is called 'real'"},
      {"ply with a word for a number", "word.ply", Replaced(ply, "\n0 2 0\n", "\n0 two 0\n"),
       ":14: 'two' is not a number (in vertex 4)"},
      {"binary ply cut", "cut-binary.ply", binary.substr(0, binary.size() - 3),
       ": the file ends after 5 of the 6 faces that its header announces"},
      {"off cut", "cut.off", off.substr(0, off.size() - 30), ":14: the file ends after 3 of 6 faces"},
      {"gltf cut", "cut.gltf", gltf.substr(0, gltf.size() / 2), ": "},
      {"collada cut", "cut.dae", dae.substr(0, dae.size() / 2), ": "},
      {"empty ply", "empty.ply", "", ": "},
  };
  for (const TBrokenCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.file, c.content);
    try {
      vislin::ReadScene(path);
      ADD_FAILURE() << "no error";
    } catch (const vislin::TReadError &e) {
      EXPECT_EQ(e.file(), path);
      EXPECT_EQ(std::string(e.what()).rfind(path + c.message, 0), 0u) << e.what();
      EXPECT_GT(std::strlen(e.what()), path.size() + 3) << e.what();
    }
  }
}

TEST(ModelFormats, FormatNamesAndStandardInput) {
  for (const char *name : {"ply", "PLY", "gltf", "glb", "3mf", "dae", "fbx", "3ds"})
    EXPECT_EQ(vislin::SceneFormatOfName(name), vislin::TSceneFormat::kAssimp) << name;
  EXPECT_EQ(vislin::SceneFormatOfName("OFF"), vislin::TSceneFormat::kOff);
  EXPECT_EQ(vislin::SceneFormatOfName("obj"), vislin::TSceneFormat::kObj);
  EXPECT_EQ(vislin::SceneFormatOfName("svg"), vislin::TSceneFormat::kAuto);
  EXPECT_EQ(vislin::SceneFormatOfPath("scan.Ply"), vislin::TSceneFormat::kAssimp);
  EXPECT_THROW(vislin::ReadScene(kFixtures + "box.ply", "svg"), std::invalid_argument);
  if (!vislin::HaveAssimp()) {
    try {
      vislin::ReadScene(kFixtures + "box.ply");
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()),
                kFixtures + "box.ply: reading .ply needs Assimp, and this vislin was built without it");
    }
    return;
  }
  // A format named for a file whose extension does not tell it.
  TempDir dir;
  const vislin::TScene named =
      vislin::ReadScene(dir.Write("scan.data", ReadFile(kFixtures + "box.ply")), "ply");
  EXPECT_EQ(named.PolygonCount(), 6u);
  EXPECT_EQ(named.upAxis, vislin::TUpAxis::kY);
}

}  // namespace
