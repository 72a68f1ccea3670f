// Shared helpers of the interface tests: a probe that records every callback of one buffer, an
// owning buffer wrapper, parallel projections onto a frame, and readers of the result arrays.
// Everything here goes through vislin.h only, as any program using libvislin.so would.
#ifndef VISLIN_TESTS_INTERFACE_API_SUPPORT_H
#define VISLIN_TESTS_INTERFACE_API_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/VectorMath.h"
#include "vislin.h"

namespace vislin_test {

constexpr double kPi = 3.14159265358979323846;

inline TXyz P3(double x, double y, double z) {
  return TXyz{x, y, z};
}
using vislin::vec::Add;
using vislin::vec::Cross;
using vislin::vec::Dot;
using vislin::vec::Length;
using vislin::vec::Scale;
using vislin::vec::Sub;

// Seeded random numbers and directions, for the tests' scene generators.
class RandomSource {
 public:
  explicit RandomSource(unsigned seed) : rng_(seed) {}

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return Uniform(0, 1) < p; }

  TXyz UnitVector() {
    for (;;) {
      const TXyz v = P3(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
      const double l = Length(v);
      if (l > 0.1 && l <= 1) return Scale(v, 1 / l);
    }
  }

  // Some unit vector perpendicular to n.
  TXyz Perpendicular(const TXyz &n) {
    for (;;) {
      const TXyz c = Cross(n, UnitVector());
      const double l = Length(c);
      if (l > 0.1) return Scale(c, 1 / l);
    }
  }

 private:
  std::mt19937 rng_;
};

// A parallel view: the drawing plane is spanned by XAxis (right) and YAxis (up), ZAxis points to
// the viewer.
inline TXyzBase IdentityBase() {
  return TXyzBase{P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0), P3(0, 0, 1)};
}

// How the probe answers the distance callback.
enum class DistanceMode {
  kAlongView,      // signed distance along ZAxis from the plane (exact for a parallel view)
  kEyeAt1000,      // |X - e| - |Pkt - e| with the eye e 1000 units out along ZAxis
  kConstantPlus,   // always +1
  kConstantMinus,  // always -1
  kConstantZero,   // always 0
  kNone,           // no distance callback installed
};

struct DrawEvent {
  bool line;  // false: MoveTo, true: LineTo
  int down;   // Down flag of a LineTo
  double x, y;
};

// Seeded random scenes in the unit cube: convex faces in random planes, some with a hole, faces
// free to pass through each other, seen in a random parallel view.
class SceneMaker : public RandomSource {
 public:
  explicit SceneMaker(unsigned seed) : RandomSource(seed) {}

  // A right-handed frame X, Y, Z = X x Y.
  TXyzBase Frame() {
    const TXyz z = UnitVector();
    const TXyz x = Perpendicular(z);
    return TXyzBase{P3(0, 0, 0), x, Cross(z, x), z};
  }

  struct Polygon {
    bool hole;
    std::vector<TXyz> pts;
  };

  std::vector<Polygon> Scene(int faces) {
    std::vector<Polygon> out;
    const double size = 0.6 / std::cbrt(static_cast<double>(faces));
    for (int f = 0; f < faces; ++f) {
      const TXyz centre = P3(Uniform(0, 1), Uniform(0, 1), Uniform(0, 1));
      const TXyz u = UnitVector(), v = Perpendicular(u);
      const int n = static_cast<int>(Uniform(3, 8));
      const double r = size * Uniform(0.5, 1.5);
      std::vector<double> angles;
      for (int k = 0; k < n; ++k)
        angles.push_back((k + Uniform(0.15, 0.85)) * 2 * 3.14159265358979323846 / n);
      std::vector<TXyz> ring;
      for (double a : angles)
        ring.push_back(Add(centre, Add(Scale(u, r * std::cos(a)), Scale(v, r * std::sin(a)))));
      out.push_back(Polygon{false, ring});
      if (Chance(0.3)) {
        const double s = Uniform(0.3, 0.6);
        std::vector<TXyz> hole;
        for (auto it = ring.rbegin(); it != ring.rend(); ++it)
          hole.push_back(Add(centre, Scale(Sub(*it, centre), s)));
        out.push_back(Polygon{true, hole});
      }
    }
    return out;
  }
};

// Everything one buffer's callbacks see. The buffer finds its probe through UserData1.
struct Probe {
  TXyzBase view = IdentityBase();
  DistanceMode distance = DistanceMode::kAlongView;
  bool stop_at_once = false;
  int starts = 0, ends = 0, breaks = 0, projections = 0, distances = 0, interpolations = 0;
  double interpolate_dz = 0;  // CbInterpolate moves its linear point by this along z
  std::string notifications;  // 'S' start, 'B' break asked, 'E' end
  std::vector<DrawEvent> events;
  std::function<void(int32_t)> on_start;  // extra work inside StartCompute
};

inline Probe *ProbeOf(int32_t handle) {
  TKVSDData data;
  if (_KVSDGetData(handle, &data) != 0) return nullptr;
  return reinterpret_cast<Probe *>(data.UserData1);
}

inline double ViewDistanceAlong(const TXyzBase &view, DistanceMode mode, const TXyz &pkt,
                                const TXyz &plane_pkt, const TXyz &normal) {
  switch (mode) {
    case DistanceMode::kConstantPlus:
      return 1.0;
    case DistanceMode::kConstantMinus:
      return -1.0;
    case DistanceMode::kConstantZero:
    case DistanceMode::kNone:
      return 0.0;
    case DistanceMode::kAlongView:
    case DistanceMode::kEyeAt1000:
      break;
  }
  // X = pkt + t * ZAxis on the plane.
  const double dn = Dot(view.ZAxis, normal);
  if (std::fabs(dn) < 1e-7) return 0.0;  // viewing line parallel to the plane
  const double t = Dot(Sub(plane_pkt, pkt), normal) / dn;
  const TXyz x = Add(pkt, Scale(view.ZAxis, t));
  if (mode == DistanceMode::kAlongView) return Dot(Sub(pkt, x), view.ZAxis);
  const TXyz eye = Add(view.Origin, Scale(view.ZAxis, 1000.0));
  return Length(Sub(x, eye)) - Length(Sub(pkt, eye));
}

inline double CbDistance(int32_t h, const TXyz *pkt, const TXyz *plane_pkt, const TXyz *normal) {
  Probe *p = ProbeOf(h);
  ++p->distances;
  return ViewDistanceAlong(p->view, p->distance, *pkt, *plane_pkt, *normal);
}

inline TXY Project(const TXyzBase &view, const TXyz &w) {
  const TXyz d = Sub(w, view.Origin);
  return TXY{Dot(d, view.XAxis), Dot(d, view.YAxis)};
}

inline void CbProjection(int32_t h, const TXyz *world, TXY *proj) {
  Probe *p = ProbeOf(h);
  ++p->projections;
  *proj = Project(p->view, *world);
}

inline void CbInterpolate(int32_t h, const TXyz *a, const TXyz *b, double t, TXyz *r) {
  Probe *p = ProbeOf(h);
  ++p->interpolations;
  *r = Add(*a, Scale(Sub(*b, *a), t));
  r->z += p->interpolate_dz;
}

inline void CbLineTo(int32_t h, uint8_t down, const TXY *pt) {
  ProbeOf(h)->events.push_back(DrawEvent{true, down, pt->x, pt->y});
}

inline void CbMoveTo(int32_t h, const TXY *pt) {
  ProbeOf(h)->events.push_back(DrawEvent{false, 0, pt->x, pt->y});
}

inline void CbBreak(int32_t h, TWordBool *stop) {
  Probe *p = ProbeOf(h);
  ++p->breaks;
  p->notifications += 'B';
  if (p->stop_at_once) *stop = -1;
}

inline void CbStart(int32_t h) {
  Probe *p = ProbeOf(h);
  ++p->starts;
  p->notifications += 'S';
  if (p->on_start) p->on_start(h);
}

inline void CbEnd(int32_t h) {
  Probe *p = ProbeOf(h);
  ++p->ends;
  p->notifications += 'E';
}

// Owns one math buffer; with a probe, installs all callbacks but Interpolate.
class Buffer {
 public:
  explicit Buffer(Probe *probe = nullptr) : handle_(KVSDCreate()) {
    if (probe != nullptr) Attach(probe);
  }
  ~Buffer() { KVSDFree(handle_); }
  Buffer(const Buffer &) = delete;
  Buffer &operator=(const Buffer &) = delete;

  int32_t h() const { return handle_; }

  void Attach(Probe *probe) {
    TKVSDData d = Data();
    d.UserData1 = reinterpret_cast<intptr_t>(probe);
    d.Distance = probe->distance == DistanceMode::kNone ? nullptr : &CbDistance;
    d.Projection = &CbProjection;
    d.LineTo = &CbLineTo;
    d.MoveTo = &CbMoveTo;
    d.CheckBreak = &CbBreak;
    d.StartCompute = &CbStart;
    d.EndCompute = &CbEnd;
    _KVSDSetData(handle_, &d);
  }

  TKVSDData Data() const {
    TKVSDData d;
    EXPECT_EQ(_KVSDGetData(handle_, &d), 0);
    return d;
  }

  void SetClockWise(bool cw) {
    TKVSDData d = Data();
    d.ClockWise = cw ? -1 : 0;
    _KVSDSetData(handle_, &d);
  }

  void SetShowHidden(bool show) {
    TKVSDData d = Data();
    d.ShowHiddenLines = show ? -1 : 0;
    _KVSDSetData(handle_, &d);
  }

  int32_t AddContour(const std::vector<TXyz> &pts) {
    return KVSDAddContour(handle_, static_cast<int32_t>(pts.size()), pts.data());
  }
  int32_t AddHole(const std::vector<TXyz> &pts) {
    return KVSDAddHole(handle_, static_cast<int32_t>(pts.size()), pts.data());
  }
  int32_t FaceCount() const { return Data().FaceCount; }

 private:
  int32_t handle_;
};

// A result array of polygon i: the count first, then the copy.
template <class T>
std::vector<T> CopyOut(int32_t (*get)(int32_t, int32_t, T *), int32_t h, int32_t i) {
  const int32_t n = get(h, i, nullptr);
  std::vector<T> out(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) {
    EXPECT_EQ(get(h, i, out.data()), 0);
  }
  return out;
}

inline std::vector<TXyz> Array3d(int32_t h, int32_t i) {
  return CopyOut(KVSDGetArray3d, h, i);
}
inline std::vector<TXY> Array2d(int32_t h, int32_t i) {
  return CopyOut(KVSDGetArray2d, h, i);
}
inline std::vector<double> MaskOf(int32_t h, int32_t i) {
  return CopyOut(KVSDGetMask, h, i);
}

inline std::string MaskText(const std::vector<double> &m) {
  std::string s = "[";
  for (size_t k = 0; k < m.size(); ++k) s += (k ? ", " : "") + std::to_string(m[k]);
  return s + "]";
}

// Mask compared entry by entry within tol.
inline ::testing::AssertionResult MaskNear(const std::vector<double> &got, const std::vector<double> &want,
                                           double tol = 1e-9) {
  bool ok = got.size() == want.size();
  for (size_t k = 0; ok && k < got.size(); ++k) ok = std::fabs(got[k] - want[k]) <= tol;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "mask " << MaskText(got) << ", expected " << MaskText(want);
}

// Hidden stretches of a mask over a closed polygon of n stored points (n - 1 real edges), as
// (start, end) pairs; a stretch through position 0 has start > end. Stretches that touch are joined
// and empty ones dropped, so equal hidden sets give equal lists whatever toggles produced them.
// A fully hidden polygon gives the single pair (0, n - 1).
inline std::vector<std::pair<double, double>> HiddenSpans(const std::vector<double> &mask, int n,
                                                          double tol = 1e-6) {
  const double len = n - 1;
  std::vector<std::pair<double, double>> spans;
  if (mask.empty()) return spans;
  bool hidden = mask[0] < 0;
  double from = 0;
  for (size_t k = 1; k < mask.size(); ++k) {
    const double t = std::fabs(mask[k]);
    if (hidden) spans.emplace_back(from, t);
    hidden = !hidden;
    from = t;
  }
  if (hidden) spans.emplace_back(from, len);
  std::vector<std::pair<double, double>> joined;
  for (const auto &s : spans) {
    if (s.second - s.first <= tol) continue;
    if (!joined.empty() && s.first - joined.back().second <= tol) {
      joined.back().second = s.second;
    } else {
      joined.push_back(s);
    }
  }
  if (joined.size() > 1 && joined.front().first <= tol && joined.back().second >= len - tol) {
    joined.front().first = joined.back().first;
    joined.pop_back();
  }
  return joined;
}

// Per polygon, in buffer order: the projected lengths stroked in the hidden pass and in the
// visible pass of one KVSDDraw with ShowHiddenLines on, and the projected perimeter.
struct OutlineCover {
  double hidden = 0, visible = 0, perimeter = 0;
};

// Draws h with ShowHiddenLines on and splits the stream into the walks of every polygon: a walk of
// polygon i (n stored points, mask toggles t) emits n events plus one per toggle below n - 1, and
// starts with a move to its point 0. Checks the structure of the stream (hidden pass first, Down 0
// only there, Down 1 only in the visible pass) and returns the stroked lengths.
inline std::vector<OutlineCover> DrawAndMeasure(int32_t h, Probe &probe) {
  TKVSDData d;
  EXPECT_EQ(_KVSDGetData(h, &d), 0);
  const int faces = d.FaceCount;
  d.ShowHiddenLines = -1;
  _KVSDSetData(h, &d);
  probe.events.clear();
  KVSDDraw(h, 0);

  std::vector<OutlineCover> cover(static_cast<size_t>(faces));
  size_t at = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < faces; ++i) {
      const std::vector<TXY> pts = Array2d(h, i);
      const std::vector<double> mask = MaskOf(h, i);
      const int n = static_cast<int>(pts.size());
      size_t walk = static_cast<size_t>(n);
      for (size_t k = 1; k < mask.size(); ++k) walk += std::fabs(mask[k]) < n - 1 ? 1 : 0;
      if (pass == 0) {
        for (int k = 0; k + 1 < n; ++k) {
          cover[i].perimeter += std::hypot(pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y);
        }
      }
      if (n == 0) continue;
      if (at + walk > probe.events.size()) {
        ADD_FAILURE() << "drawing stream too short at polygon " << i << " pass " << pass;
        return cover;
      }
      const DrawEvent &first = probe.events[at];
      EXPECT_FALSE(first.line) << "polygon " << i << " pass " << pass;
      EXPECT_EQ(first.x, pts[0].x);
      EXPECT_EQ(first.y, pts[0].y);
      double px = first.x, py = first.y;
      for (size_t e = at + 1; e < at + walk; ++e) {
        const DrawEvent &ev = probe.events[e];
        if (ev.line) {
          EXPECT_EQ(ev.down, pass == 0 ? 0 : 1) << "polygon " << i << " pass " << pass;
          (pass == 0 ? cover[i].hidden : cover[i].visible) += std::hypot(ev.x - px, ev.y - py);
        }
        px = ev.x;
        py = ev.y;
      }
      at += walk;
    }
  }
  EXPECT_EQ(at, probe.events.size()) << "drawing stream longer than the walks of all polygons";
  return cover;
}

}  // namespace vislin_test

#endif  // VISLIN_TESTS_INTERFACE_API_SUPPORT_H
