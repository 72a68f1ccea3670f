#include "vislin/drawing/View.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "EngineView.h"
#include "_KVUtils.h"
#include "geometry/VectorMath.h"

using vislin::client::AxisRotationMatrix, vislin::client::TransformBase;

namespace vislin {
namespace {

using vec::Add;
using vec::Cross;
using vec::Dot;
using vec::Length;
using vec::Scale;
using vec::Sub;
using vec::UnitOrZero;

// std::fmin and std::fmax of numbers that are not NaN, without a call unless both are zeros (which
// of +0 and -0 they give is theirs to say).
double Min(double a, double b) {
  return a < b ? a : b < a ? b : std::fmin(a, b);
}
double Max(double a, double b) {
  return a > b ? a : b > a ? b : std::fmax(a, b);
}

const TXyzBase kIdentityBase = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

std::string FullPrecision(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The axes are finite unit vectors, at right angles to each other.
bool IsOrthonormal(const TXyzBase &b) {
  const TXyz axes[3] = {b.XAxis, b.YAxis, b.ZAxis};
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(axes[i].x) || !std::isfinite(axes[i].y) || !std::isfinite(axes[i].z)) return false;
    if (std::fabs(Length(axes[i]) - 1) > 1e-9) return false;
    if (std::fabs(Dot(axes[i], axes[(i + 1) % 3])) > 1e-9) return false;
  }
  return true;
}

// Turns base about a world axis the way the demonstration programs turn their view.
TXyzBase Turn(const TXyzBase &base, char axis, double radians) {
  int index = axis == 'z' ? 0 : (axis == 'x' ? 1 : 2);
  return TransformBase(AxisRotationMatrix(index, radians), base);
}

}  // namespace

TXyz TView::ToEngine(const TXyz &p) const {
  return Scale(Sub(p, center), scale);
}

double TView::DepthFromEye(const TXyz &p) const {
  return -Dot(Sub(p, eye), frame.ZAxis);
}

TXyz TView::ToModel(const TXyz &p) const {
  return Add(Scale(p, 1 / scale), center);
}

double TView::SpaceFraction(const TXyz &a, const TXyz &b, double t) const {
  if (eyeDistance == 0) return t;
  const double da = DepthFromEye(a), db = DepthFromEye(b);
  const double den = t * da + (1 - t) * db;
  return den > 0 ? t * da / den : t;
}

TXY TView::Project(const TXyz &p) const {
  TXY q{Dot(p, frame.XAxis), Dot(p, frame.YAxis)};
  if (eyeDistance != 0) {
    double k = eyeDistance / DepthFromEye(p);
    q.x *= k;
    q.y *= k;
  }
  return q;
}

namespace {

int ViewKinds(const TViewRequest &s) {
  return (s.preset != TViewPreset::kAuto) + !s.rotations.empty() + s.directionGiven + s.eyeGiven;
}

// The parts of the view asked for go together: one kind of view at most, an up direction only where
// it has a meaning, a target and a field of view only for an eye.
void CheckViewAsked(const TViewRequest &s) {
  if (ViewKinds(s) > 1)
    throw std::invalid_argument("--view, --rotate, --view-dir and --eye exclude each other");
  if (s.upGiven && (!s.rotations.empty() || s.preset == TViewPreset::kStart))
    throw std::invalid_argument(s.rotations.empty() ? "--up has no meaning with --view start"
                                                    : "--up has no meaning with --rotate");
  if (s.targetGiven && !s.eyeGiven) throw std::invalid_argument("--target needs --eye");
  if (s.eyeGiven && s.perspective > 0)
    throw std::invalid_argument("--perspective and --eye exclude each other (the eye gives the distance)");
  if (s.eyeGiven && !(s.fovDeg > 0 && s.fovDeg < 180))
    throw std::invalid_argument("--fov: expected degrees between 0 and 180, not " + FullPrecision(s.fovDeg));
}

std::string PointText(const TXyz &p) {
  return FullPrecision(p.x) + "," + FullPrecision(p.y) + "," + FullPrecision(p.z);
}

// The camera's frame: looking from the eye at the target, up (or, when up is only the scene's up
// axis and the camera looks along it, the back of a top view or the front of a bottom view) shown
// upwards.
TXyzBase CameraFrame(const TViewRequest &s) {
  TXyzBase b = kIdentityBase;
  const TXyz sight = Sub(s.eye, s.target);
  if (!(Length(sight) > 0))
    throw std::invalid_argument("--eye " + PointText(s.eye) + " is at the target: the camera looks nowhere");
  b.ZAxis = UnitOrZero(sight);
  TXyz y = Sub(s.up, Scale(b.ZAxis, Dot(s.up, b.ZAxis)));
  if (Length(y) < 1e-9 * Length(s.up)) {
    if (s.upGiven)
      throw std::invalid_argument("--up must not be parallel to the line from --eye to the target");
    y = PresetFrame(Dot(b.ZAxis, s.up) > 0 ? TViewPreset::kTop : TViewPreset::kBottom, s.up).YAxis;
  }
  b.YAxis = UnitOrZero(y);
  b.XAxis = Cross(b.YAxis, b.ZAxis);
  if (!IsOrthonormal(b)) throw std::invalid_argument("--eye, --target: these points give no usable view");
  return b;
}

}  // namespace

TXyzBase ViewFrame(const TViewRequest &options) {
  CheckViewAsked(options);
  if (options.eyeGiven) return CameraFrame(options);
  if (options.preset != TViewPreset::kAuto && options.preset != TViewPreset::kStart)
    return PresetFrame(options.preset, options.up);
  if (options.directionGiven) {
    TXyzBase b = kIdentityBase;
    b.ZAxis = UnitOrZero(Scale(options.direction, -1));
    TXyz up = options.up;
    if (!options.upGiven && std::fabs(Dot(UnitOrZero(up), b.ZAxis)) > 0.999) up = {0, 1, 0};
    TXyz y = Sub(up, Scale(b.ZAxis, Dot(up, b.ZAxis)));
    if (Length(y) < 1e-9 * Length(up)) throw std::invalid_argument("--up must not be parallel to --view-dir");
    b.YAxis = UnitOrZero(y);
    b.XAxis = Cross(b.YAxis, b.ZAxis);
    // The options bound the vectors' lengths; this catches whatever arithmetic still went astray.
    if (!IsOrthonormal(b))
      throw std::invalid_argument(options.upGiven ? "--view-dir, --up: these vectors give no usable view"
                                                  : "--view-dir: this vector gives no usable view");
    return b;
  }
  TXyzBase b = kIdentityBase;
  if (options.rotations.empty()) {
    // The demonstration programs' start view: a quarter of pi about z, then x, then y.
    for (char axis : {'z', 'x', 'y'}) b = Turn(b, axis, M_PI / 4);
  } else {
    for (const auto &turn : options.rotations) b = Turn(b, turn.first, turn.second * M_PI / 180);
    if (!IsOrthonormal(b)) throw std::invalid_argument("--rotate: these turns give no usable view");
  }
  return b;
}

TView MakeView(const TViewRequest &options, const TScene &scene) {
  CheckViewAsked(options);
  // The view asked for, with what the scene decides filled in: the view its format suggests when
  // none is asked for, and its up axis for a preset or a camera without an up direction of their
  // own.
  TViewRequest asked = options;
  // An up direction given alone goes with the iso view (the start view has no up direction).
  if (ViewKinds(asked) == 0)
    asked.preset = scene.upAxis == TUpAxis::kNone && !asked.upGiven ? TViewPreset::kStart : TViewPreset::kIso;
  if (!asked.upGiven && (asked.preset != TViewPreset::kAuto || asked.eyeGiven))
    asked.up = scene.upAxis == TUpAxis::kY ? TXyz{0, 1, 0} : TXyz{0, 0, 1};
  TView v;
  TXyz lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  if (!scene.vertices.empty() || scene.PolygonCount() > 0) {
    for (size_t i = 0; i < scene.PolygonCount(); ++i) {
      const TScenePolygon poly = scene.Polygon(i);
      for (size_t k = 0; k < poly.size(); ++k) {
        const TXyz &p = poly.Point(k);
        lo = {Min(lo.x, p.x), Min(lo.y, p.y), Min(lo.z, p.z)};
        hi = {Max(hi.x, p.x), Max(hi.y, p.y), Max(hi.z, p.z)};
      }
    }
    if (lo.x <= hi.x) {
      v.center = Scale(Add(lo, hi), 0.5);
      double radius = Length(Sub(hi, lo)) / 2;
      v.scale = radius > 0 ? kSceneRadius / radius : 1;
    }
  }
  if (asked.eyeGiven) {
    if (!asked.targetGiven) asked.target = v.center;
    const TXyz &e = asked.eye;
    if (e.x >= lo.x && e.x <= hi.x && e.y >= lo.y && e.y <= hi.y && e.z >= lo.z && e.z <= hi.z)
      throw std::invalid_argument(
          "--eye " + PointText(e) + " lies inside the scene's bounds (x from " + FullPrecision(lo.x) +
          " to " + FullPrecision(hi.x) + ", y from " + FullPrecision(lo.y) + " to " + FullPrecision(hi.y) +
          ", z from " + FullPrecision(lo.z) + " to " + FullPrecision(hi.z) + "): put the eye outside them");
    v.center = asked.target;
    // Told before the frame is made, which from that far may not be.
    v.eyeDistance = Length(Sub(asked.eye, asked.target)) * v.scale;
    if (!(v.eyeDistance <= 1e15 * kSceneRadius))
      throw std::invalid_argument("--eye " + PointText(asked.eye) +
                                  ": the eye is too far from the target (more than 1e15 times the scene's "
                                  "radius); leave --eye out for a parallel view");
  }
  v.frame = ViewFrame(asked);
  v.frame.Origin = {0, 0, 0};
  if (asked.eyeGiven) {
    v.eye = Scale(v.frame.ZAxis, v.eyeDistance);
    for (size_t i = 0; i < scene.PolygonCount(); ++i) {
      const TScenePolygon poly = scene.Polygon(i);
      for (size_t k = 0; k < poly.size(); ++k) {
        if (v.DepthFromEye(v.ToEngine(poly.Point(k))) < 1e-3 * v.eyeDistance)
          throw std::invalid_argument("--eye " + PointText(asked.eye) +
                                      ": part of the scene lies beside or behind the eye; move the eye "
                                      "farther away or turn it towards the scene with --target");
      }
    }
    v.window = v.eyeDistance * std::tan(asked.fovDeg * M_PI / 360);
    return v;
  }
  if (options.perspective > 0) {
    v.eyeDistance = options.perspective * v.scale;
    // Farther than this, a central projection differs from a parallel one by less than rounding.
    if (!(v.eyeDistance <= 1e15 * kSceneRadius))
      throw std::invalid_argument(
          "--perspective " + FullPrecision(options.perspective) +
          ": the eye is too far away (more than 1e15 times the scene's radius); leave "
          "--perspective out for a parallel view");
    v.eye = Scale(v.frame.ZAxis, v.eyeDistance);
    // Every point must lie in front of the eye, with room to spare.
    for (size_t i = 0; i < scene.PolygonCount(); ++i) {
      const TScenePolygon poly = scene.Polygon(i);
      for (size_t k = 0; k < poly.size(); ++k) {
        if (v.DepthFromEye(v.ToEngine(poly.Point(k))) < 1e-3 * v.eyeDistance)
          throw std::runtime_error("--perspective " + std::to_string(options.perspective) +
                                   ": the eye lies inside the scene; give a larger distance (the scene's "
                                   "radius is " +
                                   std::to_string(kSceneRadius / v.scale) + ")");
      }
    }
  }
  return v;
}

void InstallView(int32_t handle, const TView &view) {
  // The library's built-in view is this view: looking against the frame's z axis at the view's
  // centre (the engine's origin: the scene's centre, or a camera's target), y up, the eye (if any)
  // eyeDistance out.
  const TXyz z = view.frame.ZAxis, y = view.frame.YAxis;
  const TKVSDView builtIn{TXyz{-z.x, -z.y, -z.z}, y, TXyz{0, 0, 0}, view.eyeDistance};
  if (KVSDSetView(handle, &builtIn) != 0)
    throw std::runtime_error(std::string("the engine refused the view: ") + KVLastError());
}

}  // namespace vislin
