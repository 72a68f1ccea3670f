/*
 * Turns the engine's line results into drawing pieces and sums their projected lengths. Both walk
 * each segment k of a line's 2D points, and ForEachEdgePiece splits it by the line's mask into
 * stretches whose parameters t locate points at fraction t - k along that segment.
 */
#include "LinePieces.h"

#include <cmath>
#include <cstdint>

namespace vislin {

void AppendLines(const std::vector<TLineResult> &lines, const std::vector<std::vector<TXyz>> &enginePoints3d,
                 bool withHidden, const TView *view3d, TDrawing &out) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const TLineResult &line = lines[i];
    // A negative first face marks a user's line; any other line is an intersection of faces.
    const TStrokeKind kind = line.faces[0] < 0 ? TStrokeKind::kLine : TStrokeKind::kIntersection;
    const std::vector<TXY> &p = line.points2d;
    // Engine 3D points are used only when a line has exactly one for each of its 2D points.
    const TXyz *q = view3d && i < enginePoints3d.size() && enginePoints3d[i].size() == p.size()
                        ? enginePoints3d[i].data()
                        : nullptr;
    for (int32_t k = 0; k + 1 < static_cast<int32_t>(p.size()); ++k) {
      ForEachEdgePiece(line.mask, k, [&](double from, double to, bool visible) {
        if (!visible && !withHidden) return;
        const auto at = [&](double t) {
          const double f = t - k;
          return TXY{p[k].x + (p[k + 1].x - p[k].x) * f, p[k].y + (p[k + 1].y - p[k].y) * f};
        };
        const TXY ends[2] = {at(from), at(to)};
        TPolylines &into = visible ? out.visible : out.hidden;
        if (view3d) {
          // Without the engine's 3D points (which it always has) the pieces would lack theirs.
          const TXyz none{NAN, NAN, NAN};
          const auto at3d = [&](double t) {
            if (!q) return none;
            const TXyz &a = q[k], &b = q[k + 1];
            // The view turns the fraction along the projected segment into the fraction along the
            // 3D segment, which is interpolated there and then converted to model units.
            const double s = view3d->SpaceFraction(a, b, t - k);
            return view3d->ToModel({a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s});
          };
          const TXyz ends3d[2] = {at3d(from), at3d(to)};
          into.Add(ends, 2, kind, ends3d);
        } else {
          into.Add(ends, 2, kind);
        }
      });
    }
  }
}

double IntersectionLength(const std::vector<TLineResult> &lines, bool visible) {
  double total = 0;
  for (const TLineResult &line : lines) {
    if (line.faces[0] < 0) continue;
    const std::vector<TXY> &p = line.points2d;
    for (int32_t k = 0; k + 1 < static_cast<int32_t>(p.size()); ++k) {
      const double len = std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
      ForEachEdgePiece(line.mask, k, [&](double from, double to, bool v) {
        // Each piece adds its share of the segment's length: from 2.25 to 2.75 on a segment of
        // length 4 adds 0.5 * 4 = 2.
        if (v == visible) total += (to - from) * len;
      });
    }
  }
  return total;
}

}  // namespace vislin
