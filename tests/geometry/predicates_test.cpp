// The exact predicates against rational arithmetic (GMP): random, nearly and exactly degenerate
// inputs, magnitudes from 1e-300 to 1e300, and non-finite input.
#include "geometry/Predicates.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using kv::TXY;
using kv::TXyz;

// Infinities and quiet NaNs are the non-finite inputs; every predicate must answer 0 for them.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The smallest positive subnormal, 2^-1074. Orient2d returns it, with the right sign, for a
// nonzero determinant too small to be a double.
constexpr double kTiniest = std::numeric_limits<double>::denorm_min();

// ---- the exact answers, from rational arithmetic (every finite double is a rational)

// Rationals reused from call to call, so that the exact answers allocate only while their numbers
// grow: the tests run hundreds of thousands of them.
mpq_class &Work(int i) {
  // One shared pool of 32 rationals. Slots 0 to 14 hold differences and partial results, slot 15
  // is scratch for Cross2, and slots 16 to 31 hold loaded coordinates. Each exact function
  // overwrites the pool, so a caller must read its result before the next exact call.
  static mpq_class work[32];
  return work[i];
}

// Work(16 + i) = the i-th of the coordinates, as rationals.
void Load(std::initializer_list<double> coordinates) {
  // Coordinates fill Work(16) upward, so at most 16 fit. Assigning a double to an mpq_class is
  // exact, so no rounding enters before the sign is taken.
  int i = 16;
  for (double c : coordinates) Work(i++) = c;
}

// Work(i) = Work(x) - Work(y).
void Difference(int i, int x, int y) {
  Work(i) = Work(x) - Work(y);
}

// Work(i) = Work(ux) * Work(vy) - Work(uy) * Work(vx).
void Cross2(int i, int ux, int uy, int vx, int vy) {
  // Work(i) is written before Work(uy) and Work(vx) are read, so i must differ from uy, vx and the
  // scratch slot 15. Every call here keeps that rule.
  Work(i) = Work(ux) * Work(vy);
  Work(15) = Work(uy) * Work(vx);
  Work(i) -= Work(15);
}

// Computes (b - a) x (c - a) as Work(0) * Work(3) - Work(1) * Work(2). For a = (0, 0), b = (1, 0),
// c = (0, 1) that is 1 * 1 - 0 * 0 = 1, counterclockwise.
int ExactOrient2d(const TXY &a, const TXY &b, const TXY &c) {
  Load({a.x, a.y, b.x, b.y, c.x, c.y});  // 16 .. 21
  Difference(0, 18, 16);
  Difference(1, 19, 17);
  Difference(2, 20, 16);
  Difference(3, 21, 17);
  Cross2(4, 0, 1, 2, 3);
  return sgn(Work(4));
}

// Work(0 .. 3) = b - a and d - c.
void SegmentDirections(const TXY &a, const TXY &b, const TXY &c, const TXY &d) {
  // Work(0), Work(1) = b - a and Work(2), Work(3) = d - c. The cross and dot checks then read only
  // these four slots.
  Load({a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y});  // 16 .. 23
  Difference(0, 18, 16);
  Difference(1, 19, 17);
  Difference(2, 22, 20);
  Difference(3, 23, 21);
}

int ExactCross(const TXY &a, const TXY &b, const TXY &c, const TXY &d) {
  SegmentDirections(a, b, c, d);
  // (b - a) x (d - c). It is positive when the second direction turns left of the first.
  Cross2(4, 0, 1, 2, 3);
  return sgn(Work(4));
}

int ExactDot(const TXY &a, const TXY &b, const TXY &c, const TXY &d) {
  SegmentDirections(a, b, c, d);
  // (b - a) . (d - c), built from the two products in Work(4) and Work(5).
  Work(4) = Work(0) * Work(2);
  Work(5) = Work(1) * Work(3);
  Work(4) += Work(5);
  return sgn(Work(4));
}

// (a - d) . ((b - d) x (c - d)).
int ExactOrient3d(const TXyz &a, const TXyz &b, const TXyz &c, const TXyz &d) {
  Load({a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z});  // 16 .. 27
  // Slots 0..2 get a - d, 3..5 get b - d and 6..8 get c - d. The subtrahend index 25 + i % 3 picks
  // the matching coordinate of d in slots 25 to 27.
  for (int i = 0; i < 9; ++i) Difference(i, 16 + i, 25 + i % 3);
  Cross2(9, 4, 5, 7, 8);   // (b - d) x (c - d), x
  Cross2(10, 5, 3, 8, 6);  // y
  Cross2(11, 3, 4, 6, 7);  // z
  // Each component of the cross product is multiplied by the same component of a - d, then the
  // three are summed into Work(9), giving the dot product.
  Work(9) *= Work(0);
  Work(10) *= Work(1);
  Work(11) *= Work(2);
  Work(9) += Work(10);
  Work(9) += Work(11);
  return sgn(Work(9));
}

// Work(i) = the parameter along a0->a1 (Work(16 .. 19)) where the line p0p1 (Work(p .. p + 3))
// crosses it; false when the lines are parallel. Uses Work(0) to Work(6).
bool ExactParameter(int i, int p) {
  // L = p1 - p0 goes to Work(0, 1), D = a1 - a0 to Work(2, 3), and p0 - a0 to Work(4, 5). Solving
  // (a0 + t D - p0) x L = 0 gives t = (L x (p0 - a0)) / (L x D).
  Difference(0, p + 2, p);
  Difference(1, p + 3, p + 1);
  Difference(2, 18, 16);
  Difference(3, 19, 17);
  Difference(4, p, 16);
  Difference(5, p + 1, 17);
  Cross2(6, 0, 1, 2, 3);
  // L x D is 0 when the line is parallel to the segment or either has zero length. The division is
  // then skipped.
  if (sgn(Work(6)) == 0) return false;
  Cross2(i, 0, 1, 4, 5);
  // Example: a0 = (0, 0), a1 = (10, 0), line (2, -1) to (2, 1). Then L = (0, 2) and D = (10, 0),
  // so L x D = -20 and L x (p0 - a0) = -4. The result is t = 0.2, the crossing at x = 2.
  Work(i) /= Work(6);
  return true;
}

// The exact sign of t_b - t_c by dividing, unlike the predicate; 0 when a line is parallel.
int ExactCompare(const TXY &a0, const TXY &a1, const TXY &b0, const TXY &b1, const TXY &c0, const TXY &c1) {
  // a0, a1 land in slots 16 to 19, the line b in 20 to 23 and the line c in 24 to 27. These are
  // the offsets the two ExactParameter calls receive.
  Load({a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y, c0.x, c0.y, c1.x, c1.y});  // 16 .. 27
  // The first parameter survives in Work(7) because the second call writes only Work(0) to Work(6)
  // and Work(8).
  if (!ExactParameter(7, 20) || !ExactParameter(8, 24)) return 0;
  const int order = cmp(Work(7), Work(8));
  // cmp may return any int of the right sign, so it is folded to -1, 0 or 1 to match the
  // predicate's answers.
  return (order > 0) - (order < 0);
}

// ---- inputs

std::string Hex(double v) {
  char text[40];
  // %a prints a double exactly in hexadecimal, so a reported failing case can be rebuilt bit for
  // bit. Even the longest form, about 24 characters, fits the buffer.
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

std::string Show(const TXY &p) {
  return "(" + Hex(p.x) + ", " + Hex(p.y) + ")";
}

std::string Show(const TXyz &p) {
  return "(" + Hex(p.x) + ", " + Hex(p.y) + ", " + Hex(p.z) + ")";
}

template <class T, size_t N>
std::string Show(const std::array<T, N> &points) {
  std::string text;
  // Each point is followed by a space, so the points of a case print on one line.
  for (const T &p : points) text += Show(p) + " ";
  return text;
}

// v moved by steps doubles up (steps > 0) or down.
double Nudge(double v, int steps) {
  // Each step moves to the adjacent double. Stepping up from the largest finite double reaches
  // infinity.
  for (; steps > 0; --steps) v = std::nextafter(v, kInf);
  for (; steps < 0; ++steps) v = std::nextafter(v, -kInf);
  return v;
}

// A 64-bit Mersenne Twister with a fixed seed. Each family therefore draws the same cases on every
// run, and a reported failure can be repeated.
class TRandom {
 public:
  explicit TRandom(uint64_t seed) : engine_(seed) {}
  // A fresh distribution per call draws from [lo, hi) and keeps no state between calls. The engine
  // alone carries the sequence.
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  TXY Point(double scale = 1) { return {Uniform(-scale, scale), Uniform(-scale, scale)}; }
  TXyz Point3(double scale = 1) {
    return {Uniform(-scale, scale), Uniform(-scale, scale), Uniform(-scale, scale)};
  }
  // A value of random sign and magnitude 10^-range .. 10^range.
  double Spread(double range) { return Uniform(-1, 1) * std::pow(10.0, Uniform(-range, range)); }
  TXY NudgedXY(const TXY &p, int ulps) {
    // Each coordinate is moved independently by a uniform count of steps in [-ulps, ulps]. A count
    // of 0 leaves it unchanged.
    return {Nudge(p.x, Int(-ulps, ulps)), Nudge(p.y, Int(-ulps, ulps))};
  }
  TXyz NudgedXyz(const TXyz &p, int ulps) {
    return {Nudge(p.x, Int(-ulps, ulps)), Nudge(p.y, Int(-ulps, ulps)), Nudge(p.z, Int(-ulps, ulps))};
  }

 private:
  std::mt19937_64 engine_;
};

// The powers of ten the scaled families are multiplied by. The products of the plain expressions
// (of two, three or four coordinates) come near the ends of the double range at 1e+-160, 1e+-105
// and 1e+-80 and pass them beyond; the refining stages scale such inputs back into range.
const double kMagnitudes[] = {1e-300, 1e-160, 1e-105, 1e-100, 1e-80, 1e-10, 1,
                              1e10,   1e80,   1e100,  1e105,  1e160, 1e300};
// The number of magnitudes in the table, thirteen, so Int(0, kMagnitudeCount - 1) picks any one of
// them.
constexpr int kMagnitudeCount = sizeof kMagnitudes / sizeof kMagnitudes[0];

using TPoints2 = std::array<TXY, 6>;
using TPoints3 = std::array<TXyz, 4>;

// A named generator of six plane points per case. Orient2d reads the first three, CrossSign and
// DotSign the first four, and CompareParameters all six.
struct TFamily2 {
  std::string name;
  std::function<TPoints2(TRandom &)> make;
};
struct TFamily3 {
  std::string name;
  std::function<TPoints3(TRandom &)> make;
};

// Runs count cases of a family through a predicate and its exact counterpart; reports the first
// few disagreements with their inputs written exactly, and how many there were.
template <class TPoints>
void ExpectExact(const std::string &family, int count, uint64_t seed,
                 const std::function<TPoints(TRandom &)> &make,
                 const std::function<int(const TPoints &)> &predicate,
                 const std::function<int(const TPoints &)> &exact) {
  // One generator per family, seeded by the caller, so each family's cases do not depend on how
  // many cases other families drew.
  TRandom random(seed);
  int wrong = 0;
  for (int i = 0; i < count; ++i) {
    const TPoints points = make(random);
    const int got = predicate(points), expected = exact(points);
    if (got == expected) continue;
    // Only the first three disagreements are printed with exact inputs. The final count shows how
    // widespread the failure is without flooding the log.
    if (++wrong <= 3)
      ADD_FAILURE() << family << ": got " << got << ", exact " << expected << " for " << Show(points);
  }
  EXPECT_EQ(wrong, 0) << family << ": " << wrong << " of " << count << " cases wrong";
}

// ---- families of three or four points in the plane

// Points on the line through p with direction d (rounded to doubles), moved by up to ulps.
TXY Along(TRandom &random, const TXY &p, const TXY &d, int ulps) {
  // t is drawn from [-2, 2). The products and sums round, so the points lie only near the line
  // even before the nudge.
  const double t = random.Uniform(-2, 2);
  return random.NudgedXY({p.x + t * d.x, p.y + t * d.y}, ulps);
}

// Integer coordinates times 2^e: exact sums of small multiples.
TXY Grid(int x, int y, int e) {
  // ldexp by a power of two is exact for these small integers and exponents, so grid points can be
  // built to lie exactly on a line.
  return {std::ldexp(double(x), e), std::ldexp(double(y), e)};
}

// spread: the decimal exponent range of the families that mix magnitudes, kept within the range the
// predicate promises (see Predicates.h).
std::vector<TFamily2> PlaneFamilies(double spread) {
  // Each lambda builds one case. Families that draw a magnitude from kMagnitudes give all six
  // points of a case the same scale.
  return {
      {"random in the unit square",
       [](TRandom &r) { return TPoints2{r.Point(), r.Point(), r.Point(), r.Point(), r.Point(), r.Point()}; }},
      {"random, scaled from 1e-300 to 1e300",
       [](TRandom &r) {
         const double s = kMagnitudes[r.Int(0, kMagnitudeCount - 1)];
         return TPoints2{r.Point(s), r.Point(s), r.Point(s), r.Point(s), r.Point(s), r.Point(s)};
       }},
      {"coordinates of magnitudes 1e-" + std::to_string(int(spread)) + " to 1e" + std::to_string(int(spread)),
       [spread](TRandom &r) {
         TPoints2 p;
         // Here every coordinate draws its own magnitude, so one expression can mix terms many
         // decades apart.
         for (TXY &q : p) q = {r.Spread(spread), r.Spread(spread)};
         return p;
       }},
      {"rounded points on one line, moved by up to 2 ulps",
       [](TRandom &r) {
         const TXY p = r.Point(), d = r.Point();
         TPoints2 points;
         for (TXY &q : points) q = Along(r, p, d, 2);
         return points;
       }},
      {"rounded points on one line scaled from 1e-300 to 1e300, moved by up to 2 ulps",
       [](TRandom &r) {
         const double s = kMagnitudes[r.Int(0, kMagnitudeCount - 1)];
         const TXY p = r.Point(s), d = r.Point(s);
         TPoints2 points;
         for (TXY &q : points) q = Along(r, p, d, 2);
         return points;
       }},
      {"exact points on one line, moved by up to 3 ulps",
       [](TRandom &r) {
         // Coordinates stay below 2^21 in size, so x + k * dx is an exact integer and all six grid
         // points lie exactly on the line through (x, y) with direction (dx, dy).
         const int e = r.Int(-40, 40), x = r.Int(-(1 << 20), 1 << 20), y = r.Int(-(1 << 20), 1 << 20);
         const int dx = r.Int(-1024, 1024), dy = r.Int(-1024, 1024);
         TPoints2 points;
         for (TXY &q : points) {
           const int k = r.Int(-1024, 1024);
           // r.Int(0, 1) * 3 leaves half the cases exactly collinear, where the exact answer is 0.
           // The other half are moved by up to 3 ulps.
           q = r.NudgedXY(Grid(x + k * dx, y + k * dy, e), r.Int(0, 1) * 3);
         }
         return points;
       }},
      {"near one line at an offset of 1e7, steps of 1e-9",
       [](TRandom &r) {
         // Doubles near 1e7 are 2^-29, about 1.9e-9, apart. The 1e-9 steps and the offset of up to
         // 2e-9 therefore round onto that coarse grid, close to the line y - 1e7 = slope * (x -
         // 1e7).
         const double slope = r.Uniform(-3, 3);
         TPoints2 points;
         for (TXY &q : points) {
           const double s = r.Int(-1000, 1000) * 1e-9, off = r.Int(-2, 2) * 1e-9;
           q = {1e7 + s, 1e7 + slope * s + off};
         }
         return points;
       }},
      {"a tiny point beside a line through the origin",
       [spread](TRandom &r) {
         const int dx = r.Int(-9, 9), dy = r.Int(-9, 9);
         TPoints2 points;
         for (TXY &q : points) {
           const int k = r.Int(-64, 64), e = r.Int(-40, 40);
           // k * dx is at most 576, so each point is exactly on the line through the origin with
           // direction (dx, dy). This holds whatever exponent e each point draws.
           q = Grid(k * dx, k * dy, e);
         }
         // tiny lies between 10^-spread and 10^-1.
         const double tiny = std::pow(10.0, -r.Uniform(1, spread));
         points[r.Int(0, 5)] =
             r.Int(0, 3) == 0 ? Grid(dx, dy, -150) : TXY{r.Uniform(-tiny, tiny), r.Uniform(-tiny, tiny)};
         return points;
       }},
  };
}

TEST(Orient2d, SignIsExactOnEveryFamily) {
  uint64_t seed = 1;
  // Each family gets its own seed, so every family draws a different stream of cases.
  for (const TFamily2 &f : PlaneFamilies(60))
    ExpectExact<TPoints2>(
        f.name, 8000, seed++, f.make,
        [](const TPoints2 &p) {
          const int sign = kv::Orient2dSign(p[0], p[1], p[2]);
          const double value = kv::Orient2d(p[0], p[1], p[2]);
          // Returning 99 makes the case fail unless the sign of Orient2d's value agrees with
          // Orient2dSign. Both are thereby checked against the exact sign at once.
          return (value > 0) - (value < 0) == sign ? sign : 99;
        },
        [](const TPoints2 &p) { return ExactOrient2d(p[0], p[1], p[2]); });
}

TEST(CrossSign, SignIsExactOnEveryFamily) {
  uint64_t seed = 100;
  for (const TFamily2 &f : PlaneFamilies(60))
    ExpectExact<TPoints2>(
        f.name, 6000, seed++, f.make, [](const TPoints2 &p) { return kv::CrossSign(p[0], p[1], p[2], p[3]); },
        [](const TPoints2 &p) { return ExactCross(p[0], p[1], p[2], p[3]); });
}

// The same families, with the second direction turned a quarter so that the dot products come
// near zero.
TEST(DotSign, SignIsExactOnEveryFamily) {
  uint64_t seed = 200;
  for (const TFamily2 &f : PlaneFamilies(60)) {
    // The turn maps d - c = (vx, vy) to (-vy, vx). In the families with points on one line, b - a
    // was nearly parallel to d - c, so afterwards the two are nearly perpendicular.
    const auto turned = [&f](TRandom &r) {
      TPoints2 p = f.make(r);
      // The subtraction and addition may round, so the turned direction is perpendicular only up
      // to rounding. The dot product's sign is then decided near zero.
      p[3] = {p[2].x - (p[3].y - p[2].y), p[2].y + (p[3].x - p[2].x)};
      return p;
    };
    ExpectExact<TPoints2>(
        f.name, 6000, seed++, turned, [](const TPoints2 &p) { return kv::DotSign(p[0], p[1], p[2], p[3]); },
        [](const TPoints2 &p) { return ExactDot(p[0], p[1], p[2], p[3]); });
  }
}

TEST(CompareParameters, SignIsExactOnEveryFamily) {
  uint64_t seed = 300;
  // A spread of 25 instead of 60, since each case combines six points.
  for (const TFamily2 &f : PlaneFamilies(25))
    ExpectExact<TPoints2>(
        f.name, 3000, seed++, f.make,
        [](const TPoints2 &p) { return kv::CompareParameters(p[0], p[1], p[2], p[3], p[4], p[5]); },
        [](const TPoints2 &p) { return ExactCompare(p[0], p[1], p[2], p[3], p[4], p[5]); });
}

// Lines through one point of the segment, exactly or moved by a few ulps: the crossings coincide or
// all but coincide, with the point near a0, inside, or near a1.
TEST(CompareParameters, SignIsExactForLinesThroughOnePoint) {
  const TFamily2 families[] = {
      {"exactly through one point of the segment, moved by up to 2 ulps",
       [](TRandom &r) {
         // Grid coordinates with differences up to 2000 times k up to 8, divided by 8, are exact.
         // So p lies exactly on the segment, at a0 for k = 0 and at a1 for k = 8.
         const int e = r.Int(-30, 30);
         const TXY a0 = Grid(r.Int(-1000, 1000), r.Int(-1000, 1000), e);
         const TXY a1 = Grid(r.Int(-1000, 1000), r.Int(-1000, 1000), e);
         const int k = r.Int(0, 8);
         const TXY p = {a0.x + (a1.x - a0.x) * k / 8, a0.y + (a1.y - a0.y) * k / 8};
         const TXY u = Grid(r.Int(-50, 50), r.Int(-50, 50), e), w = Grid(r.Int(-50, 50), r.Int(-50, 50), e);
         // With ulps = 0 both lines pass exactly through p and the exact answer is 0. Otherwise
         // the crossings differ by a rounding-sized amount.
         const int ulps = r.Int(0, 2);
         return TPoints2{a0,
                         a1,
                         r.NudgedXY({p.x + u.x, p.y + u.y}, ulps),
                         r.NudgedXY({p.x - 2 * u.x, p.y - 2 * u.y}, ulps),
                         r.NudgedXY({p.x + w.x, p.y + w.y}, ulps),
                         r.NudgedXY({p.x - 3 * w.x, p.y - 3 * w.y}, ulps)};
       }},
      {"through a rounded point of the segment",
       [](TRandom &r) {
         const TXY a0 = r.Point(), a1 = r.Point();
         const double t = r.Uniform(-0.5, 1.5);
         // p and the points along u and w are rounded, so both lines pass only near one point of
         // the segment.
         const TXY p = {a0.x + t * (a1.x - a0.x), a0.y + t * (a1.y - a0.y)};
         const TXY u = r.Point(), w = r.Point();
         const double s = r.Uniform(0.1, 3), q = r.Uniform(0.1, 3);
         return TPoints2{a0,
                         a1,
                         {p.x + u.x, p.y + u.y},
                         {p.x - s * u.x, p.y - s * u.y},
                         {p.x + w.x, p.y + w.y},
                         {p.x - q * w.x, p.y - q * w.y}};
       }},
      {"the same line given by other points",
       [](TRandom &r) {
         const int e = r.Int(-30, 30);
         const TXY a0 = Grid(r.Int(-1000, 1000), r.Int(-1000, 1000), e);
         const TXY a1 = Grid(r.Int(-1000, 1000), r.Int(-1000, 1000), e);
         const TXY b0 = Grid(r.Int(-1000, 1000), r.Int(-1000, 1000), e);
         const TXY d = Grid(r.Int(-100, 100), r.Int(-100, 100), e);
         // b0 + k * d is exact here, so c0 and c1 lie exactly on the line b. When k0 equals k1, c
         // has zero length and the exact answer is 0.
         const int k0 = r.Int(-5, 5), k1 = r.Int(-5, 5);
         return TPoints2{a0,
                         a1,
                         b0,
                         {b0.x + d.x, b0.y + d.y},
                         r.NudgedXY({b0.x + k0 * d.x, b0.y + k0 * d.y}, r.Int(0, 1)),
                         {b0.x + k1 * d.x, b0.y + k1 * d.y}};
       }},
  };
  uint64_t seed = 400;
  for (const TFamily2 &f : families)
    ExpectExact<TPoints2>(
        f.name, 3000, seed++, f.make,
        [](const TPoints2 &p) { return kv::CompareParameters(p[0], p[1], p[2], p[3], p[4], p[5]); },
        [](const TPoints2 &p) { return ExactCompare(p[0], p[1], p[2], p[3], p[4], p[5]); });
}

// The classic failure of the plain expression: p on a 256 x 256 grid of doubles next to (0.5, 0.5),
// q = (12, 12), r = (24, 24). The plain expression gets a good part of these wrong (checked, so that
// the grid keeps testing something); the predicate gets none wrong.
TEST(Orient2d, NearlyCollinearGridWhereThePlainExpressionFails) {
  // 2^-53 is the spacing of doubles in [0.5, 1), so 0.5 + i * ulp steps through 256 consecutive
  // doubles exactly.
  const double ulp = std::ldexp(1.0, -53);
  const TXY q{12, 12}, r{24, 24};
  int plainWrong = 0, wrong = 0, zeros = 0;
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j) {
      const TXY p{0.5 + i * ulp, 0.5 + j * ulp};
      const int exact = ExactOrient2d(p, q, r);
      // The plain expression rounds each difference and product, which is what makes its sign
      // unreliable this close to the line.
      const double plain = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
      if ((plain > 0) - (plain < 0) != exact) ++plainWrong;
      if (kv::Orient2dSign(p, q, r) != exact) {
        if (++wrong <= 3) ADD_FAILURE() << "p = " << Show(p) << ": exact " << exact;
      }
      if (exact == 0) ++zeros;
    }
  EXPECT_EQ(wrong, 0);
  // The thresholds keep the grid meaningful: the plain expression must fail often, and the
  // diagonal i == j alone gives 256 exact zeros.
  EXPECT_GT(plainWrong, 1000);
  EXPECT_GT(zeros, 100);  // points exactly on the line y = x are among them
}

TEST(Orient2d, ExactlyDegenerateAndSimpleCases) {
  struct Row {
    const char *name;
    TXY a, b, c;
    int sign;
  } rows[] = {
      {"counterclockwise", {0, 0}, {1, 0}, {0, 1}, 1},
      {"clockwise", {0, 0}, {0, 1}, {1, 0}, -1},
      {"collinear", {1, 1}, {2, 2}, {3, 3}, 0},
      {"collinear, middle point last", {1, 1}, {3, 3}, {2, 2}, 0},
      {"collinear on an axis", {-5, 0}, {7, 0}, {1e-300, 0}, 0},
      {"collinear, inexact differences", {0.1, 0.1}, {-0.3, -0.3}, {1e10, 1e10}, 0},
      {"collinear on y = 2x, inexact differences", {0.1, 0.2}, {-0.3, -0.6}, {1e10 + 1, 2e10 + 2}, 0},
      {"one ulp off y = 2x, inexact differences",
       {0.1, 0.2},
       {-0.3, -0.6},
       {1e10 + 1, Nudge(2e10 + 2, 1)},
       -1},
      {"two points coincide", {0.3, 0.7}, {0.3, 0.7}, {5, -2}, 0},
      {"all three coincide", {0.1, 0.2}, {0.1, 0.2}, {0.1, 0.2}, 0},
      {"all zero", {0, 0}, {0, 0}, {0, 0}, 0},
      {"negative zero", {-0.0, 0}, {1, -0.0}, {2, 0}, 0},
      {"one ulp above a line", {0, 0}, {3, 3}, {1, Nudge(1, 1)}, 1},
      {"one ulp below a line far out", {1e15, 1e15}, {-1e15, -1e15}, {3, Nudge(3, -1)}, 1},
      {"subnormal triangle", {0, 0}, {kTiniest, 0}, {0, kTiniest}, 1},
  };
  for (const Row &r : rows) {
    // SCOPED_TRACE tags any failure below with the row's name.
    SCOPED_TRACE(r.name);
    // In the subnormal row the plain products are kTiniest^2, which underflows to 0, while the
    // exact determinant is positive.
    EXPECT_EQ(ExactOrient2d(r.a, r.b, r.c), r.sign);  // the table itself
    EXPECT_EQ(kv::Orient2dSign(r.a, r.b, r.c), r.sign);
    // A sign of 0 must stay 0 under both reorderings.
    EXPECT_EQ(kv::Orient2dSign(r.b, r.c, r.a), r.sign);   // turning the order keeps the sign
    EXPECT_EQ(kv::Orient2dSign(r.b, r.a, r.c), -r.sign);  // swapping two points changes it
  }
}

// Far from collinear, the value is the plain floating-point expression itself.
TEST(Orient2d, ValueIsThePlainExpressionAwayFromCollinear) {
  // A fixed seed and near-collinear cases skipped. ASSERT_EQ compares doubles exactly, so the
  // predicate must return the very same rounded value.
  TRandom random(7);
  for (int i = 0; i < 1000; ++i) {
    const TXY a = random.Point(), b = random.Point(), c = random.Point();
    const double plain = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(plain) < 1e-6) continue;
    ASSERT_EQ(kv::Orient2d(a, b, c), plain) << Show(a) << Show(b) << Show(c);
  }
}

// A determinant beyond the double range comes back as an infinity, one below it as the smallest
// subnormal: with its sign either way.
TEST(Orient2d, ValuesBeyondTheDoubleRangeKeepTheirSign) {
  // 1e300 * 1e300 is beyond the largest double, so the plain product overflows. The predicate
  // still reports the sign through an infinity.
  EXPECT_EQ(kv::Orient2d({0, 0}, {1e300, 0}, {0, 1e300}), kInf);
  EXPECT_EQ(kv::Orient2d({0, 0}, {0, 1e300}, {1e300, 0}), -kInf);
  // 1e-300 * 1e-300 underflows to 0 in doubles, but the exact determinant is 1e-600, reported as
  // ±kTiniest.
  EXPECT_EQ(kv::Orient2d({0, 0}, {1e-300, 0}, {0, 1e-300}), kTiniest);
  EXPECT_EQ(kv::Orient2d({0, 0}, {0, 1e-300}, {1e-300, 0}), -kTiniest);
  // Nearly collinear at 1e300: the plain differences overflow, the sign is still exact.
  const TXY a{-1e308, -1e308}, b{1e308, 1e308}, c{1e300, Nudge(1e300, 1)};
  EXPECT_EQ(kv::Orient2dSign(a, b, c), 1);
  EXPECT_EQ(kv::Orient2dSign(a, b, {1e300, 1e300}), 0);
  // Within range the value from the refining stages is brought back to the inputs' scale.
  const double v = kv::Orient2d({0, 0}, {1e-150, 1e-150}, {2e-150, Nudge(2e-150, 1)});
  EXPECT_GT(v, 0);
  EXPECT_LT(v, 1e-300);
}

// ---- CrossSign and DotSign

TEST(CrossAndDotSign, DegenerateAndSimpleCases) {
  struct Row {
    const char *name;
    TXY a, b, c, d;
    int cross, dot;
  } rows[] = {
      {"quarter turn left", {0, 0}, {1, 0}, {5, 5}, {5, 6}, 1, 0},
      {"quarter turn right", {0, 0}, {1, 0}, {5, 5}, {5, 4}, -1, 0},
      {"same direction elsewhere", {0, 0}, {2, 1}, {10, 10}, {14, 12}, 0, 1},
      {"opposite direction", {0, 0}, {2, 1}, {10, 10}, {6, 8}, 0, -1},
      {"identical segments", {0.1, 0.7}, {-0.3, 0.2}, {0.1, 0.7}, {-0.3, 0.2}, 0, 1},
      {"the same segment reversed", {0.1, 0.7}, {-0.3, 0.2}, {-0.3, 0.2}, {0.1, 0.7}, 0, -1},
      {"first of zero length", {3, 3}, {3, 3}, {0, 0}, {1, 2}, 0, 0},
      {"second of zero length", {0, 0}, {1, 2}, {0.1, 0.1}, {0.1, 0.1}, 0, 0},
      {"parallel at a large offset, one ulp off",
       {1e7, 1e7},
       {1e7 + 1, 1e7 + 1},
       {0, 0},
       {1, Nudge(1, 1)},
       1,
       1},
      {"perpendicular, one ulp off", {0, 0}, {1, 1}, {0, 0}, {-1, Nudge(1, 1)}, 1, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ExactCross(r.a, r.b, r.c, r.d), r.cross);  // the table itself
    EXPECT_EQ(ExactDot(r.a, r.b, r.c, r.d), r.dot);
    EXPECT_EQ(kv::CrossSign(r.a, r.b, r.c, r.d), r.cross);
    // Swapping the two segments negates the cross product. The dot product is symmetric and keeps
    // its sign.
    EXPECT_EQ(kv::CrossSign(r.c, r.d, r.a, r.b), -r.cross);
    EXPECT_EQ(kv::DotSign(r.a, r.b, r.c, r.d), r.dot);
    EXPECT_EQ(kv::DotSign(r.c, r.d, r.a, r.b), r.dot);
  }
}

// ---- Orient3d

TXyz Combine(const TXyz &a, const TXyz &b, const TXyz &c, double s, double t) {
  // Each term rounds, so a + s(b - a) + t(c - a) lies only near the plane through a, b and c.
  return {a.x + s * (b.x - a.x) + t * (c.x - a.x), a.y + s * (b.y - a.y) + t * (c.y - a.y),
          a.z + s * (b.z - a.z) + t * (c.z - a.z)};
}

TXyz Grid3(int x, int y, int z, int e) {
  return {std::ldexp(double(x), e), std::ldexp(double(y), e), std::ldexp(double(z), e)};
}

std::vector<TFamily3> SpaceFamilies() {
  return {
      {"random in the unit cube",
       [](TRandom &r) {
         return TPoints3{r.Point3(), r.Point3(), r.Point3(), r.Point3()};
       }},
      {"random, scaled from 1e-300 to 1e300",
       [](TRandom &r) {
         const double s = kMagnitudes[r.Int(0, kMagnitudeCount - 1)];
         return TPoints3{r.Point3(s), r.Point3(s), r.Point3(s), r.Point3(s)};
       }},
      {"coordinates of magnitudes 1e-35 to 1e35",
       [](TRandom &r) {
         TPoints3 p;
         for (TXyz &q : p) q = {r.Spread(35), r.Spread(35), r.Spread(35)};
         return p;
       }},
      {"rounded points on one plane, moved by up to 2 ulps",
       [](TRandom &r) {
         const TXyz a = r.Point3(), b = r.Point3(), c = r.Point3();
         TPoints3 p;
         // Every coordinate of each combined point is moved by up to 2 ulps, keeping the four
         // points nearly coplanar.
         for (TXyz &q : p) q = r.NudgedXyz(Combine(a, b, c, r.Uniform(-2, 2), r.Uniform(-2, 2)), 2);
         return p;
       }},
      {"rounded points on one plane scaled from 1e-300 to 1e300, moved by up to 2 ulps",
       [](TRandom &r) {
         const double s = kMagnitudes[r.Int(0, kMagnitudeCount - 1)];
         const TXyz a = r.Point3(s), b = r.Point3(s), c = r.Point3(s);
         TPoints3 p;
         for (TXyz &q : p) q = r.NudgedXyz(Combine(a, b, c, r.Uniform(-2, 2), r.Uniform(-2, 2)), 2);
         return p;
       }},
      {"exact points on one plane, moved by up to 3 ulps",
       [](TRandom &r) {
         const int e = r.Int(-40, 40);
         int base[3], u[3], w[3];
         // Integers stay below 2^21 in size with s * u and t * w up to 2^18, so the grid points
         // lie exactly on one plane.
         for (int i = 0; i < 3; ++i)
           base[i] = r.Int(-(1 << 20), 1 << 20), u[i] = r.Int(-512, 512), w[i] = r.Int(-512, 512);
         TPoints3 p;
         for (TXyz &q : p) {
           const int s = r.Int(-512, 512), t = r.Int(-512, 512);
           q = r.NudgedXyz(Grid3(base[0] + s * u[0] + t * w[0], base[1] + s * u[1] + t * w[1],
                                 base[2] + s * u[2] + t * w[2], e),
                           r.Int(0, 1) * 3);
         }
         return p;
       }},
      {"near one plane at an offset of 1e7, steps of 1e-9",
       [](TRandom &r) {
         const double sx = r.Uniform(-3, 3), sy = r.Uniform(-3, 3);
         TPoints3 p;
         for (TXyz &q : p) {
           const double x = r.Int(-1000, 1000) * 1e-9, y = r.Int(-1000, 1000) * 1e-9,
                        off = r.Int(-2, 2) * 1e-9;
           // Doubles near 1e7 are about 1.9e-9 apart, so these points round onto a coarse grid
           // close to the plane z - 1e7 = sx * x + sy * y.
           q = {1e7 + x, 1e7 + y, 1e7 + sx * x + sy * y + off};
         }
         return p;
       }},
      {"a tiny point beside a plane through the origin",
       [](TRandom &r) {
         const TXyz u = Grid3(r.Int(-9, 9), r.Int(-9, 9), r.Int(-9, 9), 0);
         const TXyz w = Grid3(r.Int(-9, 9), r.Int(-9, 9), r.Int(-9, 9), 0);
         TPoints3 p;
         for (TXyz &q : p) {
           const int s = r.Int(-64, 64), t = r.Int(-64, 64), e = r.Int(-40, 40);
           // Small integer combinations of u and w scaled by 2^e stay exactly in the plane through
           // the origin spanned by u and w. This holds with e drawn per point.
           q = Grid3(int(s * u.x + t * w.x), int(s * u.y + t * w.y), int(s * u.z + t * w.z), e);
         }
         const double tiny = std::pow(10.0, -r.Uniform(1, 35));
         // 2^-100 u + 2^-90 w needs about 15 bits, so Combine computes it exactly and the point
         // stays exactly in the plane. The other choice is a random point of size tiny.
         p[r.Int(0, 3)] = r.Int(0, 3) == 0 ? Combine({0, 0, 0}, u, w, 0x1p-100, 0x1p-90) : r.Point3(tiny);
         return p;
       }},
  };
}

TEST(Orient3d, SignIsExactOnEveryFamily) {
  uint64_t seed = 500;
  for (const TFamily3 &f : SpaceFamilies())
    ExpectExact<TPoints3>(
        f.name, 4000, seed++, f.make,
        [](const TPoints3 &p) {
          const int sign = kv::Orient3dSign(p[0], p[1], p[2], p[3]);
          const double value = kv::Orient3d(p[0], p[1], p[2], p[3]);
          // As in the plane test, 99 fails the case whenever Orient3d's value and Orient3dSign
          // disagree.
          return (value > 0) - (value < 0) == sign ? sign : 99;
        },
        [](const TPoints3 &p) { return ExactOrient3d(p[0], p[1], p[2], p[3]); });
}

// Sign convention, first row: a - d = (0, 0, 1), b - d = (1, 0, 1) and c - d = (0, 1, 1). The
// cross product is (-1, -1, 1) and the dot product is 1. A point below a counterclockwise triangle
// therefore gives +1.
TEST(Orient3d, SignConventionAndDegenerateCases) {
  struct Row {
    const char *name;
    TXyz a, b, c, d;
    int sign;
  } rows[] = {
      {"below a counterclockwise triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1},
      {"above it", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.2, 1}, -1},
      {"seen from the other side", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, -1},
      {"in the plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {7, -3, 0}, 0},
      {"in a slanted plane", {0.5, 0.25, 0.75}, {1.5, 0.25, 1.75}, {0.5, 1.25, 0.75}, {2.5, 3.25, 2.75}, 0},
      {"in the plane z = 0.1, inexact differences",
       {0.1, 0.7, 0.1},
       {1e10, -3, 0.1},
       {-0.3, 1e-10, 0.1},
       {123.456, 0.1, 0.1},
       0},
      {"three on a line", {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 5, -2}, 0},
      {"two coincide", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}, {5, 5, 5}, 0},
      {"all coincide", {0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}, 0},
      {"one ulp below the plane z = 1", {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {5, 5, Nudge(1, -1)}, 1},
      {"one ulp above, far out", {1e9, 0, 1}, {0, 1e9, 1}, {-1e9, -1e9, 1}, {3, 3, Nudge(1, 1)}, -1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ExactOrient3d(r.a, r.b, r.c, r.d), r.sign);  // the table itself
    EXPECT_EQ(kv::Orient3dSign(r.a, r.b, r.c, r.d), r.sign);
    // Rotating a, b and c keeps the sign, and swapping a and b negates it.
    EXPECT_EQ(kv::Orient3dSign(r.b, r.c, r.a, r.d), r.sign);
    EXPECT_EQ(kv::Orient3dSign(r.b, r.a, r.c, r.d), -r.sign);
  }
}

TEST(Orient3d, ValueIsThePlainExpressionAwayFromCoplanar) {
  TRandom random(8);
  for (int i = 0; i < 1000; ++i) {
    const TXyz a = random.Point3(), b = random.Point3(), c = random.Point3(), d = random.Point3();
    const double adx = a.x - d.x, bdx = b.x - d.x, cdx = c.x - d.x;
    const double ady = a.y - d.y, bdy = b.y - d.y, cdy = c.y - d.y;
    const double adz = a.z - d.z, bdz = b.z - d.z, cdz = c.z - d.z;
    const double plain =
        adz * (bdx * cdy - cdx * bdy) + bdz * (cdx * ady - adx * cdy) + cdz * (adx * bdy - bdx * ady);
    // The test assumes this exact grouping of the plain expression. Regrouping it changes rounding
    // and can make the bitwise comparison fail.
    if (std::fabs(plain) < 1e-6) continue;
    ASSERT_EQ(kv::Orient3d(a, b, c, d), plain) << Show(a) << Show(b) << Show(c) << Show(d);
  }
}

// ---- CompareParameters

TEST(CompareParameters, OrderAndDegenerateCases) {
  struct Row {
    const char *name;
    TXY a0, a1, b0, b1, c0, c1;
    int sign;
  } rows[] = {
      {"b crosses first", {0, 0}, {10, 0}, {2, -1}, {2, 1}, {5, -1}, {5, 1}, -1},
      {"b crosses later", {0, 0}, {10, 0}, {7, -1}, {8, 1}, {5, -1}, {5, 1}, 1},
      {"order follows the segment's direction", {10, 0}, {0, 0}, {2, -1}, {2, 1}, {5, -1}, {5, 1}, 1},
      {"the direction of the lines does not matter", {0, 0}, {10, 0}, {2, 1}, {2, -1}, {5, 1}, {5, -1}, -1},
      {"crossings beyond the segment", {0, 0}, {1, 0}, {-3, -1}, {-3, 1}, {4, 5}, {4, 6}, -1},
      {"through one point", {0, 0}, {10, 0}, {4, -1}, {4, 1}, {2, -2}, {6, 2}, 0},
      {"through one point, inexact differences",
       {0.1, 0.1},
       {0.7, 0.7},
       {0.3, 0},
       {0.3, 1},
       {0, 0.3},
       {1, 0.3},
       0},
      {"the same line", {0, 0}, {10, 0}, {2, -1}, {3, 1}, {2, -1}, {3, 1}, 0},
      {"the same line reversed", {0, 0}, {10, 0}, {2, -1}, {3, 1}, {3, 1}, {2, -1}, 0},
      {"the same line by other points", {0, 0}, {10, 0}, {2, -1}, {3, 1}, {4, 3}, {1, -3}, 0},
      {"b parallel to the segment", {0, 0}, {10, 0}, {0, 1}, {5, 1}, {5, -1}, {5, 1}, 0},
      {"c of zero length", {0, 0}, {10, 0}, {2, -1}, {2, 1}, {5, 1}, {5, 1}, 0},
      {"segment of zero length", {3, 3}, {3, 3}, {2, -1}, {2, 1}, {5, -1}, {5, 1}, 0},
      {"one ulp apart at 1e7",
       {1e7, 0},
       {1e7 + 64, 0},
       {1e7 + 1, -1},
       {1e7 + 1, 1},
       {Nudge(1e7 + 1, 1), -1},
       {Nudge(1e7 + 1, 1), 1},
       -1},
  };
  // In the last row b crosses at 1e7 + 1 and c at the next double, 2^-29 further along, so t_b <
  // t_c gives -1.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ExactCompare(r.a0, r.a1, r.b0, r.b1, r.c0, r.c1), r.sign);  // the table itself
    EXPECT_EQ(kv::CompareParameters(r.a0, r.a1, r.b0, r.b1, r.c0, r.c1), r.sign);
    // Exchanging the lines b and c swaps t_b and t_c and negates the answer.
    EXPECT_EQ(kv::CompareParameters(r.a0, r.a1, r.c0, r.c1, r.b0, r.b1), -r.sign);
  }
}

// ---- non-finite input

// Every predicate returns 0 when any coordinate is infinite or NaN, whichever it is. With all
// coordinates finite, the same points give nonzero answers.
TEST(Predicates, NonFiniteInputGivesZero) {
  // These coordinates give nonzero answers from every predicate, checked first so that the zeros
  // below come from the non-finite value.
  const std::array<double, 12> finite = {0.1, 0.2, 1, 0.3, 0.4, 2, 0.9, 0.3, 3, 0.6, 0.8, 4};
  // Plane point i reads c[2i] and c[2i + 1]. Orient2d and Orient2dSign read c[0..5] and CrossSign
  // and DotSign read c[0..7], so each is included only when it reads coordinate at. Orient3d and
  // CompareParameters read all twelve.
  const auto answers = [](const std::array<double, 12> &c, int at) {
    const TXY p[6] = {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}, {c[8], c[9]}, {c[10], c[11]}};
    const TXyz s[4] = {{c[0], c[1], c[2]}, {c[3], c[4], c[5]}, {c[6], c[7], c[8]}, {c[9], c[10], c[11]}};
    std::vector<double> all;  // the answers of the predicates that read coordinate at
    if (at < 6) {
      all.push_back(kv::Orient2d(p[0], p[1], p[2]));
      all.push_back(kv::Orient2dSign(p[0], p[1], p[2]));
    }
    if (at < 8) {
      all.push_back(kv::CrossSign(p[0], p[1], p[2], p[3]));
      all.push_back(kv::DotSign(p[0], p[1], p[2], p[3]));
    }
    all.push_back(kv::Orient3d(s[0], s[1], s[2], s[3]));
    all.push_back(kv::Orient3dSign(s[0], s[1], s[2], s[3]));
    all.push_back(kv::CompareParameters(p[0], p[1], p[2], p[3], p[4], p[5]));
    return all;
  };
  // at = 0 includes every predicate in the finite check.
  for (double answer : answers(finite, 0)) EXPECT_NE(answer, 0.0);
  const double bad[] = {kNaN, kInf, -kInf};
  for (double value : bad)
    for (int at = 0; at < 12; ++at) {
      SCOPED_TRACE("value " + std::to_string(value) + " at coordinate " + std::to_string(at));
      std::array<double, 12> c = finite;
      // One coordinate is replaced at a time, so each predicate is checked with the bad value in
      // every position it reads.
      c[size_t(at)] = value;
      for (double answer : answers(c, at)) EXPECT_EQ(answer, 0.0);
    }
}

}  // namespace
