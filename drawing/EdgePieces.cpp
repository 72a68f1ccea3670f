#include "EdgePieces.h"

#include <cmath>
#include <cstddef>

#include "StrokeTolerance.h"

namespace vislin {
namespace {

// The projected point at a position along the polygon's outline.
TXY At(const TSpan<TXY> &p, double pos) {
  size_t k = static_cast<size_t>(pos);
  if (k + 1 >= p.size()) return p.back();
  double f = pos - static_cast<double>(k);
  return {p[k].x + (p[k + 1].x - p[k].x) * f, p[k].y + (p[k + 1].y - p[k].y) * f};
}

}  // namespace

void AddEdgePieces(const TPolygonResult &r, const TScenePolygon &poly, int32_t k, TStrokeKind kind,
                   bool withHidden, const TView *view3d, TDrawing &out, std::vector<TXY> *cutEnds) {
  // The edge's ends in the model and as the engine has them (for their depths under perspective).
  TXyz a{0, 0, 0}, b{0, 0, 0}, ea{0, 0, 0}, eb{0, 0, 0};
  if (view3d) {
    a = poly.Point(static_cast<size_t>(k));
    b = poly.Point((static_cast<size_t>(k) + 1) % poly.size());
    ea = view3d->ToEngine(a);
    eb = view3d->ToEngine(b);
  }
  const auto point3d = [&](double pos) {
    const double s = view3d->SpaceFraction(ea, eb, pos - k);
    return TXyz{a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s};
  };
  const TXY corner0 = At(r.points2d, k), corner1 = At(r.points2d, k + 1);
  const auto inside = [&](const TXY &p) {
    return std::hypot(p.x - corner0.x, p.y - corner0.y) > kStrokeTolerance &&
           std::hypot(p.x - corner1.x, p.y - corner1.y) > kStrokeTolerance;
  };
  ForEachEdgePiece(r.mask, k, [&](double from, double to, bool visible) {
    // Each change of visibility is the start of a stretch.
    if (cutEnds && from > k) {
      const TXY p = At(r.points2d, from);
      if (inside(p)) cutEnds->push_back(p);
    }
    if (!visible && !withHidden) return;
    const TXY ends[2] = {At(r.points2d, from), At(r.points2d, to)};
    TPolylines &into = visible ? out.visible : out.hidden;
    if (view3d) {
      const TXyz ends3d[2] = {point3d(from), point3d(to)};
      into.Add(ends, 2, kind, ends3d);
    } else {
      into.Add(ends, 2, kind);
    }
  });
}

}  // namespace vislin
