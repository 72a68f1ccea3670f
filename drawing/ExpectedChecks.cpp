/*
 * Estimates how many checks the engine will make, to scale progress fractions. Each contour is
 * projected, and its bounding box and facing are kept; holes add to the polygon count of the box
 * before them. Overlapping pairs of front-facing boxes are counted over a sample, weighted by
 * polygon counts, scaled up, and added to the polygon total.
 */
#include "ExpectedChecks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PolygonArea.h"

namespace vislin {

double ExpectedChecks(const TScene &scene, const TView &view, bool clockWise) {
  struct TFaceBox {
    double x0, y0, x1, y1;
    int32_t polygons;
    bool front;
  };
  std::vector<TFaceBox> faces;
  std::vector<TXY> q;
  for (size_t i = 0; i < scene.PolygonCount(); ++i) {
    const TScenePolygon poly = scene.Polygon(i);
    if (poly.size() == 0) continue;
    q.clear();
    for (size_t k = 0; k < poly.size(); ++k) q.push_back(view.Project(view.ToEngine(poly.Point(k))));
    // A hole before any contour has no box to join, so it starts its own box.
    if (poly.hole && !faces.empty()) {
      ++faces.back().polygons;
      continue;
    }
    TFaceBox b{q[0].x, q[0].y, q[0].x, q[0].y, 1, false};
    for (const TXY &p : q)
      b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x),
      b.y1 = std::max(b.y1, p.y);
    double s = Area2(q.data(), q.size());
    b.front = clockWise ? s > 1e-5 : s < -1e-5;
    faces.push_back(b);
  }
  double polygons = static_cast<double>(scene.PolygonCount());
  std::vector<const TFaceBox *> front;
  for (const TFaceBox &f : faces)
    if (f.front) front.push_back(&f);
  if (front.empty()) return polygons;
  // At most about ten million box tests, however large the scene.
  const size_t sample =
      std::min<size_t>(front.size(), std::max<size_t>(20, std::min<size_t>(400, 10000000 / front.size())));
  double pairs = 0;
  for (size_t s = 0; s < sample; ++s) {
    // The sample is spread evenly over the front faces; with 1000 of them the sample is 400, and
    // the count is scaled by 1000 / 400.
    const TFaceBox &a = *front[s * front.size() / sample];
    for (const TFaceBox *b : front)
      if (b != &a && a.x0 <= b->x1 && b->x0 <= a.x1 && a.y0 <= b->y1 && b->y0 <= a.y1)
        pairs += a.polygons * b->polygons;
  }
  return polygons + pairs * static_cast<double>(front.size()) / static_cast<double>(sample);
}

}  // namespace vislin
