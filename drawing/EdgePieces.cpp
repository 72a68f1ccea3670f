#include "EdgePieces.h"

#include <cstddef>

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
                   bool withHidden, const TView *view3d, TDrawing &out) {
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
  ForEachEdgePiece(r.mask, k, [&](double from, double to, bool visible) {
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
