// Cutting a drawing to a camera's field of view, segment by segment (Liang-Barsky): the stretch of
// a segment inside the square is found as the range of its parameter that all four sides allow.
#include "FieldOfView.h"

#include <vector>

namespace vislin {
namespace {

// Narrows [t0, t1] to the parameters t for which num + t den >= 0 holds: the inner side of one side
// of the square. Returns false when nothing is left.
bool Narrow(double num, double den, double &t0, double &t1) {
  if (den == 0) return num >= 0;
  const double t = -num / den;
  if (den > 0) {
    if (t > t0) t0 = t;
  } else if (t < t1) {
    t1 = t;
  }
  return t0 <= t1;
}

TXY Along(const TXY &a, const TXY &b, double t) {
  if (t == 0) return a;
  if (t == 1) return b;
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

TPolylines CutToWindow(const TPolylines &lines, double halfSide, const TView &view, std::vector<TXY> *cuts) {
  TPolylines out;
  out.Reserve(lines.size(), lines.AllPoints().size(), lines.Has3d());
  std::vector<TXY> piece;
  std::vector<TXyz> piece3d;
  TStrokeKind kind = TStrokeKind::kEdge;
  // Ends the piece being made; a piece of one point (a corner of the square touched) is dropped.
  const auto finish = [&]() {
    if (piece.size() >= 2)
      out.Add(piece.data(), piece.size(), kind, piece3d.empty() ? nullptr : piece3d.data());
    piece.clear();
    piece3d.clear();
  };
  const auto point3d = [&view](const TXyz &a, const TXyz &b, double t) {
    if (t == 0) return a;
    if (t == 1) return b;
    const double s = view.SpaceFraction(view.ToEngine(a), view.ToEngine(b), t);
    return TXyz{a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s};
  };
  for (const TPolyline &l : lines) {
    kind = l.kind;
    const bool with3d = !l.points3d.empty();
    for (size_t i = 0; i + 1 < l.points.size(); ++i) {
      const TXY &a = l.points[i], &b = l.points[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y;
      double t0 = 0, t1 = 1;
      // The four sides: x >= -h, x <= h, y >= -h, y <= h.
      const bool inside = Narrow(a.x + halfSide, dx, t0, t1) && Narrow(halfSide - a.x, -dx, t0, t1) &&
                          Narrow(a.y + halfSide, dy, t0, t1) && Narrow(halfSide - a.y, -dy, t0, t1);
      if (!inside) {
        finish();
        continue;
      }
      // A stretch that does not go on from where the piece ended starts a new piece.
      if (t0 > 0 || piece.empty()) {
        finish();
        piece.push_back(Along(a, b, t0));
        if (cuts && t0 > 0) cuts->push_back(piece.back());
        if (with3d) piece3d.push_back(point3d(l.points3d[i], l.points3d[i + 1], t0));
      }
      if (t1 > t0) {
        piece.push_back(Along(a, b, t1));
        if (with3d) piece3d.push_back(point3d(l.points3d[i], l.points3d[i + 1], t1));
      }
      if (t1 < 1) {
        if (cuts) cuts->push_back(piece.back());
        finish();
      }
    }
    finish();
  }
  return out;
}

}  // namespace vislin
