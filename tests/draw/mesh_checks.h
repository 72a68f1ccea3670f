// Checks shared by the mesh reader tests: that the triangles a face was split into cover it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "FaceSplit.h"
#include "draw/scene_copy.h"
#include "geometry/VectorMath.h"
#include "vislin/drawing/Scene.h"

namespace mesh_checks {

using vislin::vec::Dot;

// The triangles (index triples into points) cover the polygon exactly once: each turns the same way
// as the polygon, and their areas along the polygon's normal add up to the polygon's.
inline void ExpectTiling(const std::vector<TXyz> &points,
                         const std::vector<std::array<int32_t, 3>> &triangles) {
  ASSERT_EQ(triangles.size(), points.size() - 2);
  const TXyz n = vislin::NewellNormal(points);
  const double twiceArea = std::sqrt(Dot(n, n));
  double sum = 0;
  for (const auto &t : triangles) {
    const double area = Dot(vislin::NewellNormal({points[t[0]], points[t[1]], points[t[2]]}), n) / twiceArea;
    EXPECT_GT(area, 0) << "triangle " << t[0] << " " << t[1] << " " << t[2] << " is turned over";
    sum += area;
  }
  EXPECT_NEAR(sum, twiceArea, 1e-12 * twiceArea);
}

// pieces are the triangles of the face with the given vertex ids: points and ids agree with the
// scene's vertices, exactly the edges that are no edges of the face are marked internal, and the
// triangles cover the face.
inline void ExpectSplitFace(const std::vector<scene_copy::TPolygonCopy> &pieces,
                            const std::vector<int32_t> &faceIds, const std::vector<TXyz> &vertices) {
  const auto n = static_cast<int32_t>(faceIds.size());
  std::vector<TXyz> facePoints;
  for (const int32_t id : faceIds) facePoints.push_back(vertices[id]);
  std::vector<std::array<int32_t, 3>> triangles;
  for (const scene_copy::TPolygonCopy &p : pieces) {
    ASSERT_EQ(p.points.size(), 3u);
    ASSERT_EQ(p.vertexIds.size(), 3u);
    ASSERT_EQ(p.internalEdge.size(), 3u);
    std::array<int32_t, 3> t{};
    for (int k = 0; k < 3; ++k) {
      const TXyz &v = vertices[p.vertexIds[k]];
      EXPECT_TRUE(p.points[k].x == v.x && p.points[k].y == v.y && p.points[k].z == v.z);
      t[k] =
          static_cast<int32_t>(std::find(faceIds.begin(), faceIds.end(), p.vertexIds[k]) - faceIds.begin());
      ASSERT_LT(t[k], n);
    }
    for (int k = 0; k < 3; ++k) {
      const bool faceEdge = t[(k + 1) % 3] == (t[k] + 1) % n;
      EXPECT_EQ(p.internalEdge[k], !faceEdge) << "edge " << t[k] << "-" << t[(k + 1) % 3];
    }
    triangles.push_back(t);
  }
  ExpectTiling(facePoints, triangles);
}

}  // namespace mesh_checks
