// Benchmarks of the exact predicates of the geometry kernel against the plain floating-point
// expressions they refine: Orient2d on random points, which the plain expression and its error
// bound decide, and on nearly collinear points, which need the refining stages; Orient3d and
// CompareParameters likewise. Each iteration runs 4,096 cases; items/s counts cases.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/Predicates.h"

namespace {

using kv::TXY;
using kv::TXyz;

constexpr size_t kCases = 4096;

struct TTriple {
  TXY a, b, c;
};

double Uniform(std::mt19937_64 &engine, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(engine);
}

// v moved by up to two doubles either way.
double Nudge(std::mt19937_64 &engine, double v) {
  const int steps = std::uniform_int_distribution<int>(-2, 2)(engine);
  for (int i = 0; i < steps; ++i) v = std::nextafter(v, 1e300);
  for (int i = 0; i > steps; --i) v = std::nextafter(v, -1e300);
  return v;
}

const std::vector<TTriple> &RandomTriples() {
  static const std::vector<TTriple> triples = [] {
    std::mt19937_64 engine(1);
    std::vector<TTriple> t(kCases);
    for (TTriple &p : t)
      for (TXY *q : {&p.a, &p.b, &p.c}) *q = {Uniform(engine, -1, 1), Uniform(engine, -1, 1)};
    return t;
  }();
  return triples;
}

// Three points of a random line, rounded to doubles and moved by up to two doubles in x and y.
const std::vector<TTriple> &NearlyCollinearTriples() {
  static const std::vector<TTriple> triples = [] {
    std::mt19937_64 engine(2);
    std::vector<TTriple> t(kCases);
    for (TTriple &p : t) {
      const TXY o{Uniform(engine, -1, 1), Uniform(engine, -1, 1)},
          d{Uniform(engine, -1, 1), Uniform(engine, -1, 1)};
      for (TXY *q : {&p.a, &p.b, &p.c}) {
        const double s = Uniform(engine, -2, 2);
        *q = {Nudge(engine, o.x + s * d.x), Nudge(engine, o.y + s * d.y)};
      }
    }
    return t;
  }();
  return triples;
}

double PlainOrient2d(const TXY &a, const TXY &b, const TXY &c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

template <double (*Orient)(const TXY &, const TXY &, const TXY &)>
void Orient2dOn(benchmark::State &state, const std::vector<TTriple> &triples) {
  for (auto _ : state) {
    int positive = 0;
    for (const TTriple &t : triples) positive += Orient(t.a, t.b, t.c) > 0;
    benchmark::DoNotOptimize(positive);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(triples.size()));
}

void Orient2d_Random(benchmark::State &state) {
  Orient2dOn<kv::Orient2d>(state, RandomTriples());
}
void Plain_Orient2d_Random(benchmark::State &state) {
  Orient2dOn<PlainOrient2d>(state, RandomTriples());
}
void Orient2d_NearlyCollinear(benchmark::State &state) {
  Orient2dOn<kv::Orient2d>(state, NearlyCollinearTriples());
}
void Plain_Orient2d_NearlyCollinear(benchmark::State &state) {
  Orient2dOn<PlainOrient2d>(state, NearlyCollinearTriples());
  // How often the plain expression's sign is wrong there (from the exact predicate).
  int wrong = 0;
  for (const TTriple &t : NearlyCollinearTriples()) {
    const double plain = PlainOrient2d(t.a, t.b, t.c);
    wrong += ((plain > 0) - (plain < 0)) != kv::Orient2dSign(t.a, t.b, t.c);
  }
  state.counters["wrong_sign_%"] = 100.0 * wrong / double(kCases);
}
BENCHMARK(Plain_Orient2d_Random);
BENCHMARK(Orient2d_Random);
BENCHMARK(Plain_Orient2d_NearlyCollinear);
BENCHMARK(Orient2d_NearlyCollinear);

// Four points of a random plane, rounded and moved by up to two doubles in each coordinate.
void Orient3d_NearlyCoplanar(benchmark::State &state) {
  std::mt19937_64 engine(3);
  std::vector<TXyz> points(4 * kCases);
  for (size_t i = 0; i < kCases; ++i) {
    TXyz o, u, v;
    for (TXyz *p : {&o, &u, &v})
      *p = {Uniform(engine, -1, 1), Uniform(engine, -1, 1), Uniform(engine, -1, 1)};
    for (size_t k = 0; k < 4; ++k) {
      const double s = Uniform(engine, -2, 2), t = Uniform(engine, -2, 2);
      points[4 * i + k] = {Nudge(engine, o.x + s * u.x + t * v.x), Nudge(engine, o.y + s * u.y + t * v.y),
                           Nudge(engine, o.z + s * u.z + t * v.z)};
    }
  }
  for (auto _ : state) {
    int positive = 0;
    for (size_t i = 0; i < points.size(); i += 4)
      positive += kv::Orient3dSign(points[i], points[i + 1], points[i + 2], points[i + 3]) > 0;
    benchmark::DoNotOptimize(positive);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCases));
}
BENCHMARK(Orient3d_NearlyCoplanar);

// A segment crossed by two lines through one rounded point of it: the crossings all but coincide.
void CompareParameters_NearlyConcurrent(benchmark::State &state) {
  std::mt19937_64 engine(4);
  std::vector<TXY> points(6 * kCases);
  for (size_t i = 0; i < kCases; ++i) {
    TXY *p = &points[6 * i];
    p[0] = {Uniform(engine, -1, 1), Uniform(engine, -1, 1)};
    p[1] = {Uniform(engine, -1, 1), Uniform(engine, -1, 1)};
    const double t = Uniform(engine, 0, 1);
    const TXY m{p[0].x + t * (p[1].x - p[0].x), p[0].y + t * (p[1].y - p[0].y)};
    for (size_t k = 2; k < 6; k += 2) {
      const TXY d{Uniform(engine, -1, 1), Uniform(engine, -1, 1)};
      p[k] = {m.x + d.x, m.y + d.y};
      p[k + 1] = {m.x - 0.5 * d.x, m.y - 0.5 * d.y};
    }
  }
  for (auto _ : state) {
    int before = 0;
    for (size_t i = 0; i < points.size(); i += 6) {
      const TXY *p = &points[i];
      before += kv::CompareParameters(p[0], p[1], p[2], p[3], p[4], p[5]) < 0;
    }
    benchmark::DoNotOptimize(before);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCases));
}
BENCHMARK(CompareParameters_NearlyConcurrent);

}  // namespace

BENCHMARK_MAIN();
