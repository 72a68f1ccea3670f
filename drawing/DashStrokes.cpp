// Hidden lines dashed as geometry: each polyline cut into the strokes of a dash pattern, so that a
// plotter, or a format without line styles, draws them dashed.
#include <cmath>
#include <stdexcept>
#include <vector>

#include "geometry/VectorMath.h"
#include "vislin/drawing/Plotter.h"

namespace vislin {
namespace {

using vec::Finite;

// Walks a polyline run of finite points along the pattern and appends its dashes to out.
class TDasher {
 public:
  TDasher(double on, double off, TPolylines &out) : on_(on), off_(off), out_(out) {}

  void Run(const TXY *p, const TXyz *p3d, size_t count, TStrokeKind kind) {
    kind_ = kind;
    with3d_ = p3d != nullptr;
    drawing_ = true;
    left_ = on_;
    dash_.assign(1, p[0]);
    dash3d_.clear();
    if (with3d_) dash3d_.push_back(p3d[0]);
    for (size_t k = 0; k + 1 < count; ++k) {
      const TXY a = p[k], b = p[k + 1];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      double t = 0;  // how far along the segment the pattern has come
      // The pattern changes wherever what is left of its current part ends within the segment.
      while (left_ <= length - t) {
        t += left_;
        const double f = length > 0 ? std::min(1.0, t / length) : 1.0;
        const TXY m{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
        TXyz m3d{0, 0, 0};
        if (with3d_) {
          const TXyz &a3 = p3d[k], &b3 = p3d[k + 1];
          m3d = {a3.x + f * (b3.x - a3.x), a3.y + f * (b3.y - a3.y), a3.z + f * (b3.z - a3.z)};
        }
        if (drawing_) {
          Push(m, m3d);
          Flush();
          left_ = off_;
        } else {
          dash_.assign(1, m);
          dash3d_.clear();
          if (with3d_) dash3d_.push_back(m3d);
          left_ = on_;
        }
        drawing_ = !drawing_;
      }
      left_ -= length - t;
      if (drawing_) Push(b, with3d_ ? p3d[k + 1] : TXyz{0, 0, 0});
    }
    if (drawing_) Flush();
  }

 private:
  void Push(const TXY &p, const TXyz &p3d) {
    if (p.x == dash_.back().x && p.y == dash_.back().y) return;
    dash_.push_back(p);
    if (with3d_) dash3d_.push_back(p3d);
  }
  // Ends the dash being drawn; one of a single point (no length) is left out.
  void Flush() {
    if (dash_.size() >= 2) out_.Add(dash_.data(), dash_.size(), kind_, with3d_ ? dash3d_.data() : nullptr);
    dash_.clear();
    dash3d_.clear();
  }

  const double on_, off_;
  TPolylines &out_;
  TStrokeKind kind_ = TStrokeKind::kEdge;
  bool with3d_ = false;
  bool drawing_ = true;  // in a dash, not in a gap
  double left_ = 0;      // of the current dash or gap
  std::vector<TXY> dash_;
  std::vector<TXyz> dash3d_;
};

}  // namespace

TPolylines DashStrokes(const TPolylines &lines, double onLength, double offLength) {
  if (!(onLength > 0 && std::isfinite(onLength) && offLength > 0 && std::isfinite(offLength)))
    throw std::invalid_argument("dash and gap lengths must be positive");
  TPolylines out;
  TDasher dasher(onLength, offLength, out);
  for (const TPolyline &l : lines) {
    // Each run of finite points is dashed on its own, as the writers draw it on its own.
    size_t start = 0;
    for (size_t i = 0; i <= l.points.size(); ++i) {
      if (i < l.points.size() && Finite(l.points[i])) continue;
      if (i - start >= 2)
        dasher.Run(l.points.data() + start, l.points3d.empty() ? nullptr : l.points3d.data() + start,
                   i - start, l.kind);
      start = i + 1;
    }
  }
  return out;
}

}  // namespace vislin
