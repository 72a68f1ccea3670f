// The refining stages of the exact predicates, and the expansion arithmetic they use.
//
// An expansion is a sum of doubles e[0] + e[1] + ... + e[n-1], kept in order of increasing
// magnitude and nonoverlapping (the lowest set bit of each component lies above the highest set bit
// of the one before), so that it holds its value exactly and its sign is the sign of its last
// component. The routines below never store zero components, except that an expansion of value
// zero is the single component 0. Every buffer is a fixed array on the stack, sized for the longest
// expansion a routine can produce.
#include "geometry/Predicates.h"

#include <cfloat>
#include <cmath>
#include <limits>

// The error-free transformations rely on IEEE doubles rounded to nearest (ties to even), with
// every operation rounded to double (no x87 extended precision).
static_assert(std::numeric_limits<double>::is_iec559, "the predicates need IEEE 754 doubles");
static_assert(std::numeric_limits<double>::round_style == std::round_to_nearest,
              "the predicates need rounding to nearest");
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "the predicates need every double operation rounded to double (FLT_EVAL_METHOD 0)"
#endif

namespace kv {
namespace predicates_detail {
namespace {

// Error bounds of the refining stages (Shewchuk's ccwerrboundB/C, o3derrboundB/C and
// resulterrbound), relative to the sum of the magnitudes of the products (the permanent).
constexpr double kResultBound = (3.0 + 8.0 * kEpsilon) * kEpsilon;
constexpr double kOrient2dBoundB = (2.0 + 12.0 * kEpsilon) * kEpsilon;
constexpr double kOrient2dBoundC = (9.0 + 64.0 * kEpsilon) * kEpsilon * kEpsilon;
constexpr double kOrient3dBoundB = (3.0 + 28.0 * kEpsilon) * kEpsilon;
constexpr double kOrient3dBoundC = (26.0 + 288.0 * kEpsilon) * kEpsilon * kEpsilon;
// The plain expression of CompareParameters, Nb * Dc - Nc * Db, errs by at most 9 eps (plus
// second-order terms) times P(Nb) P(Dc) + P(Nc) P(Db), where P(K) is the sum of the magnitudes of
// the two products of the 2x2 determinant K: each determinant is within 4 eps P(K) of its exact
// value, and the two products and the difference add eps each. 12 eps covers the second-order
// terms and the rounding of the bound itself.
constexpr double kCompareBound = 12.0 * kEpsilon;
// 2^27 + 1: splits a double into two halves of 26 bits each (and a sign).
constexpr double kSplitter = 134217729.0;

// Longest expansions: an exact difference of two doubles has 2 components, the exact product of
// two such differences 8, the difference of two such products (a 2x2 determinant) 16.
constexpr int kDiffLength = 2;
constexpr int kCrossLength = 16;

// ---- error-free transformations

// x + y == a + b exactly, x = fl(a + b); requires |a| >= |b| (or a == 0).
inline void FastTwoSum(double a, double b, double &x, double &y) {
  x = a + b;
  const double bVirtual = x - a;
  y = b - bVirtual;
}

// x + y == a + b exactly, x = fl(a + b).
inline void TwoSum(double a, double b, double &x, double &y) {
  x = a + b;
  const double bVirtual = x - a;
  const double aVirtual = x - bVirtual;
  const double bRoundoff = b - bVirtual;
  const double aRoundoff = a - aVirtual;
  y = aRoundoff + bRoundoff;
}

// The rounding error of x = fl(a - b): a - b == x + result exactly.
inline double TwoDiffTail(double a, double b, double x) {
  const double bVirtual = a - x;
  const double aVirtual = x + bVirtual;
  const double bRoundoff = bVirtual - b;
  const double aRoundoff = a - aVirtual;
  return aRoundoff + bRoundoff;
}

// a == hi + lo, each half with at most 26 significant bits.
inline void Split(double a, double &hi, double &lo) {
  const double c = kSplitter * a;
  const double big = c - a;
  hi = c - big;
  lo = a - hi;
}

// x + y == a * b exactly, x = fl(a * b), with b already split into bHi + bLo.
inline void TwoProductPresplit(double a, double b, double bHi, double bLo, double &x, double &y) {
  x = a * b;
  double aHi, aLo;
  Split(a, aHi, aLo);
  const double err1 = x - aHi * bHi;
  const double err2 = err1 - aLo * bHi;
  const double err3 = err2 - aHi * bLo;
  y = aLo * bLo - err3;
}

// ---- expansions

// The exact difference a - b as an expansion of 1 or 2 components; returns the length.
int Difference(double a, double b, double *h) {
  const double x = a - b;
  const double y = TwoDiffTail(a, b, x);
  if (y == 0) {
    h[0] = x;
    return 1;
  }
  h[0] = y;
  h[1] = x;
  return 2;
}

// h = e + f (Shewchuk's fast expansion sum with zero elimination: the components of both, merged
// by magnitude, are added up from the smallest, each rounding error becoming a component of h).
// h has room for elen + flen components and is neither e nor f. Returns the length of h.
int Sum(int elen, const double *e, int flen, const double *f, double *h) {
  int i = 0, j = 0, n = 0;
  // The next component in order of magnitude; (f > e) == (f > -e) holds exactly when |f| > |e|.
  const auto next = [&]() {
    if (j == flen || (i < elen && (f[j] > e[i]) == (f[j] > -e[i]))) return e[i++];
    return f[j++];
  };
  const int total = elen + flen;
  double q = next();
  double sum, error;
  if (total > 1) {
    FastTwoSum(next(), q, sum, error);
    q = sum;
    if (error != 0) h[n++] = error;
    for (int k = 2; k < total; ++k) {
      TwoSum(q, next(), sum, error);
      q = sum;
      if (error != 0) h[n++] = error;
    }
  }
  if (q != 0 || n == 0) h[n++] = q;
  return n;
}

// h = e * b (Shewchuk's scale_expansion with zero elimination). h has room for 2 * elen components
// and is not e. Returns the length of h.
int Scale(int elen, const double *e, double b, double *h) {
  double bHi, bLo;
  Split(b, bHi, bLo);
  double q, error;
  TwoProductPresplit(e[0], b, bHi, bLo, q, error);
  int n = 0;
  if (error != 0) h[n++] = error;
  for (int i = 1; i < elen; ++i) {
    double product, productError, sum;
    TwoProductPresplit(e[i], b, bHi, bLo, product, productError);
    TwoSum(q, productError, sum, error);
    if (error != 0) h[n++] = error;
    FastTwoSum(product, sum, q, error);
    if (error != 0) h[n++] = error;
  }
  if (q != 0 || n == 0) h[n++] = q;
  return n;
}

// h = e * f for an expansion f of at most 2 components. h has room for 4 * elen components and is
// not e. Returns the length of h.
int MultiplyShort(int elen, const double *e, int flen, const double *f, double *h) {
  if (flen == 1) return Scale(elen, e, f[0], h);
  double low[2 * kCrossLength], high[2 * kCrossLength];
  const int lowLength = Scale(elen, e, f[0], low);
  const int highLength = Scale(elen, e, f[1], high);
  return Sum(lowLength, low, highLength, high, h);
}

// Negates an expansion in place.
void Negate(int n, double *e) {
  for (int i = 0; i < n; ++i) e[i] = -e[i];
}

// The value of an expansion, rounded: the sum of its components from the smallest. Should that
// rounding disagree in sign with the exact value (whose sign is that of the largest component),
// the largest component itself.
double Estimate(int n, const double *e) {
  double sum = e[0];
  for (int i = 1; i < n; ++i) sum += e[i];
  const double last = e[n - 1];
  if ((sum > 0) != (last > 0) || (sum < 0) != (last < 0)) return last;
  return sum;
}

// An exact difference of two doubles.
struct TDiff {
  double c[kDiffLength];
  int n;
};

inline TDiff MakeDiff(double a, double b) {
  TDiff d;
  d.n = Difference(a, b, d.c);
  return d;
}

// h = p * q - r * s exactly, for exact differences p, q, r, s. h has room for kCrossLength
// components. Returns the length of h.
int Cross(const TDiff &p, const TDiff &q, const TDiff &r, const TDiff &s, double *h) {
  double pq[4 * kDiffLength], rs[4 * kDiffLength];
  const int pqLength = MultiplyShort(p.n, p.c, q.n, q.c, pq);
  const int rsLength = MultiplyShort(r.n, r.c, s.n, s.c, rs);
  Negate(rsLength, rs);
  return Sum(pqLength, pq, rsLength, rs, h);
}

// h = e * f, for e and f of at most kCrossLength components each. h has room for 2 * elen * flen
// components. Returns the length of h.
int Multiply(int elen, const double *e, int flen, const double *f, double *h) {
  if (flen == 1) return Scale(elen, e, f[0], h);
  double partial[2 * kCrossLength];
  double buffers[2][2 * kCrossLength * kCrossLength];
  int length = Scale(elen, e, f[0], buffers[0]);
  for (int j = 1; j < flen; ++j) {
    const int partialLength = Scale(elen, e, f[j], partial);
    double *to = j + 1 == flen ? h : buffers[j % 2];
    length = Sum(length, buffers[(j + 1) % 2], partialLength, partial, to);
  }
  return length;
}

// ---- scaling

// Multiplies the n values by the power of two that brings the largest magnitude into [1, 2) and
// sets shift to its exponent. Returns false, changing nothing, when a value is infinite or NaN.
// All values zero: shift 0. Scaling by a power of two is exact (the values that could lose bits,
// those below 2^-1022 times the largest, lie far outside the range the predicates promise).
bool ScaleToUnit(double *v, int n, int &shift) {
  double largest = 0;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
    largest = std::fmax(largest, std::fabs(v[i]));
  }
  shift = largest == 0 ? 0 : -std::ilogb(largest);
  if (shift == 0) return true;
  if (shift > -1000 && shift < 1000) {
    // One power of two, multiplied in: as exact as ldexp value by value, and far cheaper.
    const double factor = std::ldexp(1.0, shift);
    for (int i = 0; i < n; ++i) v[i] *= factor;
  } else {
    for (int i = 0; i < n; ++i) v[i] = std::ldexp(v[i], shift);
  }
  return true;
}

// A value computed from inputs scaled by 2^shift, for a predicate of the given degree, brought
// back to the inputs' own scale; a nonzero value too small to be represented keeps its sign as the
// smallest subnormal, one too large becomes an infinity.
double Unscale(double value, int shift, int degree) {
  if (shift == 0 || value == 0) return value;
  const double back = std::ldexp(value, -degree * shift);
  if (back == 0) return std::copysign(std::numeric_limits<double>::denorm_min(), value);
  return back;
}

// True when |value| exceeds bound (and the underflow margin): then value has the exact sign.
inline bool Beyond(double value, double bound) {
  const double limit = bound + kUnderflowMargin;
  return value > limit || -value > limit;
}

// ---- (v0 - v1)(v2 - v3) - (v4 - v5)(v6 - v7), the shape of Orient2d, CrossSign and DotSign

// The refining stages on scaled inputs: the exact product of the rounded differences, then with the
// first-order terms of the differences' rounding errors, then exact.
double DifferenceProductsStages(const double *v) {
  const double p = v[0] - v[1], q = v[2] - v[3], r = v[4] - v[5], s = v[6] - v[7];
  const double permanent = std::fabs(p * q) + std::fabs(r * s);

  double pqBig, pqSmall, rsBig, rsSmall, pHi, pLo, rHi, rLo;
  Split(p, pHi, pLo);
  TwoProductPresplit(q, p, pHi, pLo, pqBig, pqSmall);
  Split(r, rHi, rLo);
  TwoProductPresplit(s, r, rHi, rLo, rsBig, rsSmall);
  const double pq[2] = {pqSmall, pqBig};
  const double rs[2] = {-rsSmall, -rsBig};
  double heads[4];
  const int headsLength = Sum(2, pq, 2, rs, heads);
  double det = Estimate(headsLength, heads);
  if (Beyond(det, kOrient2dBoundB * permanent)) return det;

  const double pTail = TwoDiffTail(v[0], v[1], p), qTail = TwoDiffTail(v[2], v[3], q);
  const double rTail = TwoDiffTail(v[4], v[5], r), sTail = TwoDiffTail(v[6], v[7], s);
  if (pTail == 0 && qTail == 0 && rTail == 0 && sTail == 0) return det;  // heads is exact

  const double bound = kOrient2dBoundC * permanent + kResultBound * std::fabs(det);
  det += (p * qTail + q * pTail) - (r * sTail + s * rTail);
  if (Beyond(det, bound)) return det;

  double exact[kCrossLength];
  const int exactLength =
      Cross(MakeDiff(v[0], v[1]), MakeDiff(v[2], v[3]), MakeDiff(v[4], v[5]), MakeDiff(v[6], v[7]), exact);
  return Estimate(exactLength, exact);
}

double DifferenceProductsAdaptive(double *v) {
  int shift;
  if (!ScaleToUnit(v, 8, shift)) return 0;
  return Unscale(DifferenceProductsStages(v), shift, 2);
}

// ---- Orient3d

double Orient3dStages(const double *v) {
  const double ax = v[0], ay = v[1], az = v[2], bx = v[3], by = v[4], bz = v[5];
  const double cx = v[6], cy = v[7], cz = v[8], dx = v[9], dy = v[10], dz = v[11];
  const double adx = ax - dx, bdx = bx - dx, cdx = cx - dx;
  const double ady = ay - dy, bdy = by - dy, cdy = cy - dy;
  const double adz = az - dz, bdz = bz - dz, cdz = cz - dz;
  const double permanent = (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) * std::fabs(adz) +
                           (std::fabs(cdx * ady) + std::fabs(adx * cdy)) * std::fabs(bdz) +
                           (std::fabs(adx * bdy) + std::fabs(bdx * ady)) * std::fabs(cdz);

  // The exact determinant of the rounded differences.
  const TDiff heads[9] = {{{adx}, 1}, {{bdx}, 1}, {{cdx}, 1}, {{ady}, 1}, {{bdy}, 1},
                          {{cdy}, 1}, {{adz}, 1}, {{bdz}, 1}, {{cdz}, 1}};
  double bc[kCrossLength], ca[kCrossLength], ab[kCrossLength];
  const int bcLength = Cross(heads[1], heads[5], heads[2], heads[4], bc);
  const int caLength = Cross(heads[2], heads[3], heads[0], heads[5], ca);
  const int abLength = Cross(heads[0], heads[4], heads[1], heads[3], ab);
  double aTerm[2 * kCrossLength], bTerm[2 * kCrossLength], cTerm[2 * kCrossLength];
  const int aLength = Scale(bcLength, bc, adz, aTerm);
  const int bLength = Scale(caLength, ca, bdz, bTerm);
  const int cLength = Scale(abLength, ab, cdz, cTerm);
  double abSum[4 * kCrossLength], all[6 * kCrossLength];
  const int abSumLength = Sum(aLength, aTerm, bLength, bTerm, abSum);
  const int allLength = Sum(abSumLength, abSum, cLength, cTerm, all);
  double det = Estimate(allLength, all);
  if (Beyond(det, kOrient3dBoundB * permanent)) return det;

  const double adxTail = TwoDiffTail(ax, dx, adx), bdxTail = TwoDiffTail(bx, dx, bdx);
  const double cdxTail = TwoDiffTail(cx, dx, cdx), adyTail = TwoDiffTail(ay, dy, ady);
  const double bdyTail = TwoDiffTail(by, dy, bdy), cdyTail = TwoDiffTail(cy, dy, cdy);
  const double adzTail = TwoDiffTail(az, dz, adz), bdzTail = TwoDiffTail(bz, dz, bdz);
  const double cdzTail = TwoDiffTail(cz, dz, cdz);
  if (adxTail == 0 && bdxTail == 0 && cdxTail == 0 && adyTail == 0 && bdyTail == 0 && cdyTail == 0 &&
      adzTail == 0 && bdzTail == 0 && cdzTail == 0)
    return det;  // all is exact

  const double bound = kOrient3dBoundC * permanent + kResultBound * std::fabs(det);
  det += (adz * ((bdx * cdyTail + cdy * bdxTail) - (bdy * cdxTail + cdx * bdyTail)) +
          adzTail * (bdx * cdy - bdy * cdx)) +
         (bdz * ((cdx * adyTail + ady * cdxTail) - (cdy * adxTail + adx * cdyTail)) +
          bdzTail * (cdx * ady - cdy * adx)) +
         (cdz * ((adx * bdyTail + bdy * adxTail) - (ady * bdxTail + bdx * adyTail)) +
          cdzTail * (adx * bdy - ady * bdx));
  if (Beyond(det, bound)) return det;

  // Exact: the differences with their rounding errors.
  const TDiff ex[3] = {MakeDiff(ax, dx), MakeDiff(bx, dx), MakeDiff(cx, dx)};
  const TDiff ey[3] = {MakeDiff(ay, dy), MakeDiff(by, dy), MakeDiff(cy, dy)};
  const TDiff ez[3] = {MakeDiff(az, dz), MakeDiff(bz, dz), MakeDiff(cz, dz)};
  const int bcExactLength = Cross(ex[1], ey[2], ex[2], ey[1], bc);
  const int caExactLength = Cross(ex[2], ey[0], ex[0], ey[2], ca);
  const int abExactLength = Cross(ex[0], ey[1], ex[1], ey[0], ab);
  double aExact[4 * kCrossLength], bExact[4 * kCrossLength], cExact[4 * kCrossLength];
  const int aExactLength = MultiplyShort(bcExactLength, bc, ez[0].n, ez[0].c, aExact);
  const int bExactLength = MultiplyShort(caExactLength, ca, ez[1].n, ez[1].c, bExact);
  const int cExactLength = MultiplyShort(abExactLength, ab, ez[2].n, ez[2].c, cExact);
  double abExact[8 * kCrossLength], exact[12 * kCrossLength];
  const int abExactSumLength = Sum(aExactLength, aExact, bExactLength, bExact, abExact);
  const int exactLength = Sum(abExactSumLength, abExact, cExactLength, cExact, exact);
  return Estimate(exactLength, exact);
}

// ---- CompareParameters

// h = (v0 - v1)(v2 - v3) - (v4 - v5)(v6 - v7) exactly; h has room for kCrossLength components.
int CrossOf(const double *v, double *h) {
  return Cross(MakeDiff(v[0], v[1]), MakeDiff(v[2], v[3]), MakeDiff(v[4], v[5]), MakeDiff(v[6], v[7]), h);
}

int CompareParametersExact(double *v) {
  int shift;
  if (!ScaleToUnit(v, 12, shift)) return 0;
  const double a0x = v[0], a0y = v[1], a1x = v[2], a1y = v[3], b0x = v[4], b0y = v[5];
  const double b1x = v[6], b1y = v[7], c0x = v[8], c0y = v[9], c1x = v[10], c1y = v[11];
  // Nb = (b1 - b0) x (b0 - a0), Db = (b1 - b0) x (a1 - a0), and likewise for c.
  const double nbTerms[8] = {b1x, b0x, b0y, a0y, b1y, b0y, b0x, a0x};
  const double dbTerms[8] = {b1x, b0x, a1y, a0y, b1y, b0y, a1x, a0x};
  const double ncTerms[8] = {c1x, c0x, c0y, a0y, c1y, c0y, c0x, a0x};
  const double dcTerms[8] = {c1x, c0x, a1y, a0y, c1y, c0y, a1x, a0x};
  double nb[kCrossLength], db[kCrossLength], nc[kCrossLength], dc[kCrossLength];
  const int nbLength = CrossOf(nbTerms, nb), dbLength = CrossOf(dbTerms, db);
  const int ncLength = CrossOf(ncTerms, nc), dcLength = CrossOf(dcTerms, dc);
  const int dbSign = SignOf(db[dbLength - 1]), dcSign = SignOf(dc[dcLength - 1]);
  if (dbSign == 0 || dcSign == 0) return 0;

  constexpr int kProductLength = 2 * kCrossLength * kCrossLength;
  double left[kProductLength], right[kProductLength], difference[2 * kProductLength];
  const int leftLength = Multiply(nbLength, nb, dcLength, dc, left);
  const int rightLength = Multiply(ncLength, nc, dbLength, db, right);
  Negate(rightLength, right);
  const int differenceLength = Sum(leftLength, left, rightLength, right, difference);
  return SignOf(difference[differenceLength - 1]) * dbSign * dcSign;
}

}  // namespace

double Orient2dAdaptive(const TXY &a, const TXY &b, const TXY &c) noexcept {
  double v[8] = {b.x, a.x, c.y, a.y, b.y, a.y, c.x, a.x};
  return DifferenceProductsAdaptive(v);
}

double CrossAdaptive(const TXY &a, const TXY &b, const TXY &c, const TXY &d) noexcept {
  double v[8] = {b.x, a.x, d.y, c.y, b.y, a.y, d.x, c.x};
  return DifferenceProductsAdaptive(v);
}

// (b - a) . (d - c) = (b.x - a.x)(d.x - c.x) - (a.y - b.y)(d.y - c.y).
double DotAdaptive(const TXY &a, const TXY &b, const TXY &c, const TXY &d) noexcept {
  double v[8] = {b.x, a.x, d.x, c.x, a.y, b.y, d.y, c.y};
  return DifferenceProductsAdaptive(v);
}

double Orient3dAdaptive(const TXyz &a, const TXyz &b, const TXyz &c, const TXyz &d) noexcept {
  double v[12] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z};
  int shift;
  if (!ScaleToUnit(v, 12, shift)) return 0;
  return Unscale(Orient3dStages(v), shift, 3);
}

}  // namespace predicates_detail

int CompareParameters(const TXY &a0, const TXY &a1, const TXY &b0, const TXY &b1, const TXY &c0,
                      const TXY &c1) noexcept {
  using namespace predicates_detail;
  // The plain expression with its error bound first; each determinant's sign must be sure too.
  const double ebx = b1.x - b0.x, eby = b1.y - b0.y, ecx = c1.x - c0.x, ecy = c1.y - c0.y;
  const double fbx = b0.x - a0.x, fby = b0.y - a0.y, fcx = c0.x - a0.x, fcy = c0.y - a0.y;
  const double gx = a1.x - a0.x, gy = a1.y - a0.y;
  const double nbLeft = ebx * fby, nbRight = eby * fbx, dbLeft = ebx * gy, dbRight = eby * gx;
  const double ncLeft = ecx * fcy, ncRight = ecy * fcx, dcLeft = ecx * gy, dcRight = ecy * gx;
  const double nb = nbLeft - nbRight, db = dbLeft - dbRight;
  const double nc = ncLeft - ncRight, dc = dcLeft - dcRight;
  const double nbPermanent = std::fabs(nbLeft) + std::fabs(nbRight);
  const double dbPermanent = std::fabs(dbLeft) + std::fabs(dbRight);
  const double ncPermanent = std::fabs(ncLeft) + std::fabs(ncRight);
  const double dcPermanent = std::fabs(dcLeft) + std::fabs(dcRight);
  const double det = nb * dc - nc * db;
  const double permanent = nbPermanent * dcPermanent + ncPermanent * dbPermanent;
  if (Beyond(db, kOrient2dBound * dbPermanent) && Beyond(dc, kOrient2dBound * dcPermanent) &&
      Beyond(det, kCompareBound * permanent))
    return SignOf(det) * SignOf(db) * SignOf(dc);
  double v[12] = {a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y, c0.x, c0.y, c1.x, c1.y};
  return CompareParametersExact(v);
}

}  // namespace kv
