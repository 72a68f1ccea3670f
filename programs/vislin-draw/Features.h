// The edges a draughtsman draws (boundaries, silhouettes, creases), made from the engine's results:
// projected points and visibility masks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Drawing.h"
#include "Scene.h"

namespace vd {

// What the engine computed for one polygon it accepted: a view into a TPolygonResults.
struct TPolygonResult {
  int32_t scenePolygon = 0;  // index into the scene's polygons
  TSpan<TXY> points2d;       // projected points, closed as the engine stores them
  TSpan<double> mask;        // +1/-1, then the positions where visibility flips
  bool front = false;        // its face faces the viewer
};

// The results of every polygon the engine accepted, in buffer order, kept flat.
class TPolygonResults {
 public:
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  TPolygonResult operator[](size_t i) const {
    const TEntry &e = entries_[i];
    const size_t pointsEnd = i + 1 < entries_.size() ? entries_[i + 1].firstPoint : points_.size();
    const size_t maskEnd = i + 1 < entries_.size() ? entries_[i + 1].firstMask : masks_.size();
    return TPolygonResult{e.scenePolygon, TSpan<TXY>{points_.data() + e.firstPoint, pointsEnd - e.firstPoint},
                          TSpan<double>{masks_.data() + e.firstMask, maskEnd - e.firstMask}, e.front};
  }
  // Appends a result; its points and mask are then filled in through the pointers returned by
  // Points and Mask.
  void Add(int32_t scenePolygon, size_t points, size_t maskSize, bool front) {
    entries_.push_back({points_.size(), masks_.size(), scenePolygon, front});
    points_.resize(points_.size() + points);
    masks_.resize(masks_.size() + maskSize);
  }
  // The points and the mask of the last result added.
  TXY *LastPoints() { return points_.data() + entries_.back().firstPoint; }
  double *LastMask() { return masks_.data() + entries_.back().firstMask; }
  void SetLastFront(bool front) { entries_.back().front = front; }
  void Reserve(size_t results, size_t points, size_t maskValues) {
    entries_.reserve(results);
    points_.reserve(points);
    masks_.reserve(maskValues);
  }

 private:
  struct TEntry {
    size_t firstPoint, firstMask;
    int32_t scenePolygon;
    bool front;
  };
  std::vector<TEntry> entries_;
  std::vector<TXY> points_;
  std::vector<double> masks_;
};

// Calls piece(from, to, visible) for the stretches of edge k (from point k to point k+1) that the
// mask splits it into, in order, as positions along the polygon; stretches of no length are left out.
// TMask is any array of doubles with size() and [].
template <class TMask, class TPiece>
void ForEachEdgePiece(const TMask &mask, int32_t k, TPiece piece) {
  bool visible = mask.empty() || mask[0] > 0;
  size_t t = 1;
  while (t < mask.size() && mask[t] < k) visible = !visible, ++t;
  double from = k;
  for (; t < mask.size() && mask[t] < k + 1; ++t) {
    if (mask[t] > from) piece(from, mask[t], visible);
    from = mask[t];
    visible = !visible;
  }
  if (k + 1 > from) piece(from, static_cast<double>(k + 1), visible);
}

// Only boundary edges (used by one face), silhouettes (between a face towards the viewer and one
// facing away), creases (the faces' normals differ by more than creaseDeg) and edges shared by more
// than two faces (where solids touch) that are a crease or a silhouette of one of the solids there:
// two faces that lie on one another back to back, the wall where two solids touch face to face,
// are no surface, and a surface that goes on flat across such an edge has no line there. Never the
// diagonals of split faces. Each edge is drawn once, from a face that faces the viewer when there
// is one. The hidden stretches are left out unless withHidden.
TDrawing FeatureDrawing(const TScene &scene, const TPolygonResults &results, double creaseDeg,
                        bool withHidden = true);

}  // namespace vd
