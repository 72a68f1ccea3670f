// Meshes added in one call: every face is stored, numbered and computed exactly as its own
// contour or hole call would store it, shared points are projected once, and a bad mesh stores
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "api_support.h"
#include "vislin.h"

namespace vislin_test {
namespace {

// A mesh as the call takes it.
struct Mesh {
  std::vector<TXyz> vertices;
  std::vector<int32_t> sizes;  // negative: a hole of the contour before it
  std::vector<int32_t> corners;

  void Face(const std::vector<int32_t> &ids, bool hole = false) {
    sizes.push_back(hole ? -static_cast<int32_t>(ids.size()) : static_cast<int32_t>(ids.size()));
    corners.insert(corners.end(), ids.begin(), ids.end());
  }
  int32_t Vertex(const TXyz &p) {
    vertices.push_back(p);
    return static_cast<int32_t>(vertices.size() - 1);
  }
};

// A random scene as one mesh: boxes whose faces share their corners, a patch of terrain, loose
// faces with holes, a face with a repeated corner (no area: rejected) followed by a hole of it
// (rejected with it), and vertices no face uses (one of them not finite). The vertex array is
// shuffled so that faces do not use their points in order.
Mesh RandomMesh(unsigned seed) {
  SceneMaker r(seed);
  Mesh m;
  m.vertices.push_back(P3(std::nan(""), 0, 0));  // used by no face
  for (int b = 0, boxes = r.Int(1, 5); b < boxes; ++b) {
    const TXyzBase f = r.Frame();
    const TXyz c = P3(r.Uniform(0, 1), r.Uniform(0, 1), r.Uniform(0, 1));
    const double s = r.Uniform(0.05, 0.3);
    int32_t v[8];
    for (int k = 0; k < 8; ++k)
      v[k] = m.Vertex(Add(c, Add(Scale(f.XAxis, (k & 1 ? s : -s)),
                                 Add(Scale(f.YAxis, (k & 2 ? s : -s)), Scale(f.ZAxis, (k & 4 ? s : -s))))));
    // Outward faces, counterclockwise seen from outside.
    m.Face({v[0], v[2], v[3], v[1]});
    m.Face({v[4], v[5], v[7], v[6]});
    m.Face({v[0], v[1], v[5], v[4]});
    m.Face({v[2], v[6], v[7], v[3]});
    m.Face({v[0], v[4], v[6], v[2]});
    m.Face({v[1], v[3], v[7], v[5]});
  }
  {
    const int n = r.Int(2, 5);
    std::vector<int32_t> grid;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        grid.push_back(m.Vertex(P3(0.2 + 0.6 * i / n, 0.2 + 0.6 * j / n, r.Uniform(0.3, 0.5))));
    auto at = [&](int i, int j) { return grid[static_cast<size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        m.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        m.Face({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
  }
  for (const SceneMaker::Polygon &p : r.Scene(r.Int(2, 6))) {
    std::vector<int32_t> ids;
    for (const TXyz &q : p.pts) ids.push_back(m.Vertex(q));
    // Now and then a face given closed, its first corner repeated last.
    if (!p.hole && r.Chance(0.3)) ids.push_back(ids.front());
    m.Face(ids, p.hole);
  }
  const int32_t a = m.Vertex(P3(0.1, 0.1, 0.1)), b = m.Vertex(P3(0.9, 0.2, 0.3));
  m.Face({a, b, a});
  m.Face({a, b, m.Vertex(P3(0.5, 0.9, 0.2))}, true);
  m.vertices.push_back(P3(5, 5, 5));  // used by no face
  // Shuffled vertices, the corners following them.
  std::vector<int32_t> order(m.vertices.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
  for (size_t k = order.size(); k > 1; --k)
    std::swap(order[k - 1], order[static_cast<size_t>(r.Int(0, static_cast<int>(k) - 1))]);
  std::vector<TXyz> shuffled(m.vertices.size());
  std::vector<int32_t> where(m.vertices.size());
  for (size_t k = 0; k < order.size(); ++k) {
    shuffled[k] = m.vertices[static_cast<size_t>(order[k])];
    where[static_cast<size_t>(order[k])] = static_cast<int32_t>(k);
  }
  for (int32_t &c : m.corners) c = where[static_cast<size_t>(c)];
  m.vertices = shuffled;
  return m;
}

TEST(MeshTest, OneCallStoresAndComputesWhatContourByContourWould) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Mesh m = RandomMesh(seed);
    SceneMaker views(seed + 1000);
    Probe byFace, byMesh;
    byFace.view = byMesh.view = views.Frame();
    Buffer a(&byFace), b(&byMesh);
    // Face by face, as a caller would add them; a hole whose contour was rejected is left out.
    KVSDSetChanging(a.h(), -1);
    std::vector<int32_t> expected;
    bool contourStored = false;
    size_t at = 0;
    for (int32_t size : m.sizes) {
      const bool hole = size < 0;
      std::vector<TXyz> pts;
      for (int32_t k = 0; k < std::abs(size); ++k)
        pts.push_back(m.vertices[static_cast<size_t>(m.corners[at++])]);
      if (hole && !contourStored) {
        expected.push_back(-KV_REJECT_NO_CONTOUR);
        continue;
      }
      const int32_t before = a.FaceCount();
      const int32_t last = hole ? a.AddHole(pts) : a.AddContour(pts);
      const bool stored = last == before;
      expected.push_back(stored ? last : -KVSDGetRejectReason(a.h()));
      if (!hole) contourStored = stored;
    }
    KVSDSetChanging(a.h(), 0);
    // One call.
    std::vector<int32_t> polygons(m.sizes.size(), 99);
    const int32_t stored =
        KVSDAddMesh(b.h(), static_cast<int32_t>(m.vertices.size()), m.vertices.data(),
                    static_cast<int32_t>(m.sizes.size()), m.sizes.data(), m.corners.data(), polygons.data());
    EXPECT_EQ(byMesh.starts, 1);
    EXPECT_EQ(polygons, expected);
    ASSERT_EQ(stored, a.FaceCount());
    ASSERT_EQ(b.FaceCount(), a.FaceCount());
    EXPECT_EQ(KVSDGetRejectReason(b.h()), KV_REJECT_NO_CONTOUR);  // the last face is the rejected hole
    // Each point a stored face uses is projected once, where face by face every corner is (the
    // first one twice, closing the outline); the pierce points both computations project are the
    // same.
    std::vector<bool> used(m.vertices.size(), false);
    at = 0;
    for (size_t f = 0; f < m.sizes.size(); ++f) {
      for (int32_t k = 0; k < std::abs(m.sizes[f]); ++k, ++at)
        if (polygons[f] >= 0) used[static_cast<size_t>(m.corners[at])] = true;
    }
    int corners = 0;
    for (int32_t i = 0; i < a.FaceCount(); ++i) corners += KVSDGetArray3d(a.h(), i, nullptr);
    EXPECT_EQ(byFace.projections - byMesh.projections,
              corners - static_cast<int>(std::count(used.begin(), used.end(), true)));
    // The same polygons, projections and masks, bit for bit, and the same drawing.
    for (int32_t i = 0; i < a.FaceCount(); ++i) {
      const std::vector<TXyz> p = Array3d(a.h(), i), q = Array3d(b.h(), i);
      ASSERT_EQ(p.size(), q.size()) << "polygon " << i;
      EXPECT_EQ(std::memcmp(p.data(), q.data(), p.size() * sizeof(TXyz)), 0) << "polygon " << i;
      const std::vector<TXY> p2 = Array2d(a.h(), i), q2 = Array2d(b.h(), i);
      ASSERT_EQ(p2.size(), q2.size()) << "polygon " << i;
      EXPECT_EQ(std::memcmp(p2.data(), q2.data(), p2.size() * sizeof(TXY)), 0) << "polygon " << i;
      EXPECT_EQ(MaskOf(a.h(), i), MaskOf(b.h(), i)) << "polygon " << i;
    }
    a.SetShowHidden(true);
    b.SetShowHidden(true);
    KVSDDraw(a.h(), 0);
    KVSDDraw(b.h(), 0);
    ASSERT_EQ(byFace.events.size(), byMesh.events.size());
    for (size_t e = 0; e < byFace.events.size(); ++e) {
      const DrawEvent &x = byFace.events[e], &y = byMesh.events[e];
      ASSERT_TRUE(x.line == y.line && x.down == y.down && x.x == y.x && x.y == y.y) << "event " << e;
    }
  }
}

TEST(MeshTest, TrianglesWithoutSizesAndMeshesAfterOtherPolygons) {
  Probe probe;
  Buffer b(&probe);
  ASSERT_EQ(b.AddContour({P3(0, 0, -1), P3(0, 4, -1), P3(4, 4, -1), P3(4, 0, -1)}), 0);
  // Two triangles over the square, seen from +z (clockwise front by default: wound that way).
  const std::vector<TXyz> v = {P3(1, 1, 0), P3(1, 3, 0), P3(3, 3, 0), P3(3, 1, 0)};
  const std::vector<int32_t> corners = {0, 1, 2, 0, 2, 3};
  std::vector<int32_t> polygons(2);
  probe.projections = 0;
  EXPECT_EQ(KVSDAddMesh(b.h(), 4, v.data(), 2, nullptr, corners.data(), polygons.data()), 2);
  EXPECT_EQ(polygons, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(probe.projections, 4 + 5);  // the mesh's points once, the square's five
  const std::vector<TXyz> stored = Array3d(b.h(), 2), want = {v[0], v[2], v[3], v[0]};
  ASSERT_EQ(stored.size(), want.size());
  EXPECT_EQ(std::memcmp(stored.data(), want.data(), want.size() * sizeof(TXyz)), 0);
  // The square behind is hidden where the triangles cover it only inside: its outline stays visible.
  EXPECT_EQ(MaskOf(b.h(), 0), (std::vector<double>{1.0}));
  // A hole at the start of a mesh belongs to the last contour before it, as a hole added alone.
  const std::vector<TXyz> hole = {P3(0.5, 0.5, -1), P3(1.5, 0.5, -1), P3(1.5, 1.5, -1)};
  const int32_t size = -3, holeCorners[3] = {0, 1, 2};
  EXPECT_EQ(KVSDAddMesh(b.h(), 3, hole.data(), 1, &size, holeCorners, nullptr), 1);
  EXPECT_EQ(b.FaceCount(), 4);
  // An empty mesh stores nothing and is no error.
  EXPECT_EQ(KVSDAddMesh(b.h(), 0, nullptr, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(KVLastError(), "");
}

TEST(MeshTest, ABadMeshStoresNothing) {
  const std::vector<TXyz> v = {P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0)};
  const std::vector<int32_t> good = {0, 1, 2}, outOfRange = {0, 1, 3}, negative = {0, -1, 2};
  const int32_t three = 3, huge = std::numeric_limits<int32_t>::min();
  struct Case {
    const char *name;
    int32_t vertexCount;
    const TXyz *vertices;
    int32_t faceCount;
    const int32_t *sizes;
    const int32_t *corners;
    const char *error;
  } cases[] = {
      {"index past the vertices", 3, v.data(), 1, &three, outOfRange.data(), "Corner 2 names vertex 3 of 3"},
      {"negative index", 3, v.data(), 1, &three, negative.data(), "Corner 1 names vertex -1 of 3"},
      {"negative vertex count", -1, v.data(), 1, &three, good.data(), "Negative vertex or face count"},
      {"negative face count", 3, v.data(), -1, &three, good.data(), "Negative vertex or face count"},
      {"no vertices", 3, nullptr, 1, &three, good.data(), "No vertices"},
      {"no corners", 3, v.data(), 1, &three, nullptr, "No corners"},
      {"size without a magnitude", 3, v.data(), 1, &huge, good.data(), "Face 0 has a bad corner count"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe;
    Buffer b(&probe);
    ASSERT_EQ(b.AddContour({P3(0, 0, 1), P3(0, 1, 1), P3(1, 0, 1)}), 0);
    const int starts = probe.starts;
    std::vector<int32_t> polygons(1, 42);
    EXPECT_EQ(KVSDAddMesh(b.h(), c.vertexCount, c.vertices, c.faceCount, c.sizes, c.corners, polygons.data()),
              -1);
    EXPECT_NE(std::string(KVLastError()).find(c.error), std::string::npos) << KVLastError();
    EXPECT_EQ(b.FaceCount(), 1);
    EXPECT_EQ(probe.starts, starts);
    EXPECT_EQ(polygons[0], 42);
  }
  EXPECT_EQ(KVSDAddMesh(0, 3, v.data(), 1, &three, good.data(), nullptr), -1);
}

}  // namespace
}  // namespace vislin_test
