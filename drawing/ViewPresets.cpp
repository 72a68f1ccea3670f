// The standard views (front, top, iso, ...) for an up direction: where the viewer stands in the
// frame of the up axis, as TViewPreset describes.
#include <cmath>
#include <stdexcept>
#include <string>

#include "geometry/VectorMath.h"
#include "vislin/drawing/View.h"

namespace vislin {
namespace {

using vec::Add;
using vec::Cross;
using vec::Dot;
using vec::Scale;
using vec::Sub;
using vec::UnitOrZero;

// The frame of the up axis: R to the right of the front view, F towards its viewer, U up.
struct TUpFrame {
  TXyz r, f, u;
};

// The frame of y up, (x, z, y), turned along the shortest arc from y to u (a unit vector): the
// rotation about w = y x u by the angle between them, v + w x v + w x (w x v) / (1 + y.u).
TUpFrame UpFrame(const TXyz &u) {
  const TXyz y{0, 1, 0};
  const double c = Dot(y, u);
  // Opposite to y no arc is shortest: half a turn about x, which keeps R = x.
  if (c < -1 + 1e-12) return {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}};
  const TXyz w = Cross(y, u);
  const auto turn = [&](const TXyz &v) {
    const TXyz wv = Cross(w, v);
    return UnitOrZero(Add(Add(v, wv), Scale(Cross(w, wv), 1 / (1 + c))));
  };
  return {turn({1, 0, 0}), turn({0, 0, 1}), u};
}

TXyz Neg(const TXyz &v) {
  return {-v.x, -v.y, -v.z};
}

// The frame of a viewer standing at toViewer from the scene, with the page's up direction up
// (at right angles to toViewer): X = Y x Z, so that X x Y = Z.
TXyzBase Looking(const TXyz &toViewer, const TXyz &up) {
  TXyzBase b{};
  b.ZAxis = toViewer;
  b.YAxis = up;
  b.XAxis = Cross(up, toViewer);
  return b;
}

}  // namespace

TViewPreset ViewPresetOfName(const std::string &name) {
  static const struct {
    const char *name;
    TViewPreset preset;
  } kNames[] = {{"iso", TViewPreset::kIso},       {"front", TViewPreset::kFront},
                {"back", TViewPreset::kBack},     {"left", TViewPreset::kLeft},
                {"right", TViewPreset::kRight},   {"top", TViewPreset::kTop},
                {"bottom", TViewPreset::kBottom}, {"start", TViewPreset::kStart}};
  for (const auto &n : kNames)
    if (name == n.name) return n.preset;
  throw std::invalid_argument("expected a view iso, front, back, left, right, top, bottom or start, not '" +
                              name + "'");
}

TXyzBase PresetFrame(TViewPreset preset, const TXyz &up) {
  if (preset == TViewPreset::kAuto) throw std::invalid_argument("no preset view given");
  if (preset == TViewPreset::kStart) {
    TViewRequest start;
    start.preset = TViewPreset::kStart;
    return ViewFrame(start);
  }
  const TXyz u = UnitOrZero(up);
  if (!(std::fabs(vec::Length(u) - 1) < 1e-9))
    throw std::invalid_argument("--up: this vector gives no usable view");
  const TUpFrame a = UpFrame(u);
  switch (preset) {
    case TViewPreset::kFront:
      return Looking(a.f, a.u);
    case TViewPreset::kBack:
      return Looking(Neg(a.f), a.u);
    case TViewPreset::kLeft:
      return Looking(Neg(a.r), a.u);
    case TViewPreset::kRight:
      return Looking(a.r, a.u);
    case TViewPreset::kTop:
      return Looking(a.u, Neg(a.f));
    case TViewPreset::kBottom:
      return Looking(Neg(a.u), a.f);
    default:
      break;
  }
  // Isometric: from the corner of R, F and U, U projected onto the page as its up direction.
  const TXyz z = UnitOrZero(Add(Add(a.r, a.f), a.u));
  return Looking(z, UnitOrZero(Sub(a.u, Scale(z, Dot(a.u, z)))));
}

}  // namespace vislin
