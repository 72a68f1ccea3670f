// Crossings of two projected outlines: where the outline of polygon A (the one being masked) passes
// through the outline of polygon B (a contour or hole of an occluding face), with positions along
// both and the direction of each passage; and, when they do not cross, whether A lies inside B.
// Touching configurations are classified by fixed rules so that every real passage is counted once.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/XY.h"

namespace kv {

// One crossing.
struct TCross {
  double PosA;         // position along A, in [0, count of A)
  double PosB;         // position along B
  int32_t DirA;        // +1: A's edge ends right of B's directed edge (y up), -1 left, 0 undecided
  int32_t DirB;        // the matching code for B's passage of A; a complete crossing has DirB = -DirA
  bool Along = false;  // made of two half crossings: A runs along B's outline from here
};

// The crossings of A against B, complete ones only after ComputeCrossings, ordered by PosA.
class TCrossList {
 public:
  // Sets the polygons (closed point sequences, not owned), their doubled signed areas and the
  // buffer index of B; and, when the caller has them, the polygons' edge margins (EdgeMargins,
  // not owned), which otherwise are worked out as needed.
  void Reset(const TXY *a, int32_t countA, double areaA, const TXY *b, int32_t countB, double areaB,
             int32_t otherIndex, const double *marginsA = nullptr, const double *marginsB = nullptr);
  // Fills the list; see the rules in CrossList.cpp.
  void ComputeCrossings();
  // Sorted insertion by position along A, with the tie rule for crossings at one point of A.
  void AddCross(double posA, double posB, int32_t dirA, int32_t dirB);
  // Whether positions p and q along A are one point of A: equal within tolerance both as positions
  // and as points. On a long edge, positions equal within tolerance can still lie clearly apart.
  bool SamePointOfA(double p, double q) const;

  bool Inside = false;     // A lies inside B without crossing B's outline
  int32_t OtherIndex = 0;  // buffer index of B
  const TXY *PolyA = nullptr;
  int32_t CountA = 0;
  const TXY *PolyB = nullptr;
  int32_t CountB = 0;
  double AreaA = 0;  // twice the signed area of A
  double AreaB = 0;
  int32_t SignA = 1;  // +1 when A's signed area is above tolerance, else -1
  int32_t SignB = 1;
  const double *MarginsA = nullptr;  // per edge, as EdgeMargins gives them; null when not known
  const double *MarginsB = nullptr;
  std::vector<TCross> Crosses;

 private:
  // Adds the meeting of A's edge m and B's edge k, at fractions t and u along them, when it lies
  // just past the start of one of them and the edge before that does not take it either.
  __attribute__((noinline, cold)) void AddIfLostAtStart(int32_t m, int32_t k, double t, double u);

  std::vector<double> ownMargins_;  // worked out here when the caller has none
};

// Classifies the meeting of edge a0->a1 with edge b0->b1; a2 and b2 are the first points after a1
// and b1 that differ from them. second is in-out: set on return when a further meeting (B's end
// inside A's edge) is to be reported by a call with second set, which reuses tA and tB.
bool SegmentCross(const TXY &a0, const TXY &a1, const TXY &b0, const TXY &b1, const TXY &a2, const TXY &b2,
                  bool &second, double &tA, double &tB, int32_t &dirA, int32_t &dirB);

// How far from the edge a0->a1 a meeting that SegmentCross reports can lie: the tolerances of the
// meeting rules (parameters up to 1e-5 beyond the edge's end, points equal within 1e-5, lines
// taken as one when their cross product is below 1e-5) all stay within this margin. Edges whose
// boxes, widened by their margins, do not overlap cannot meet.
double EdgeMargin(const TXY &a0, const TXY &a1);

// The margin of every edge k (from point k to point k + 1, the last to the first) of a polygon of
// count points: EdgeMargin, or -1 for an edge whose ends are the same point within tolerance,
// which meets nothing.
void EdgeMargins(const TXY *p, int32_t count, double *margins);

// Points farther than this from an outline lie clearly on one side of it.
constexpr double kOutlineMargin = 1e-4;

// True when r is parallel to p and points the same way, or the same for q.
bool SameDirCollinear(const TXY &p, const TXY &q, const TXY &r);

// A crossing together with the index of the occluder polygon it belongs to, as BuildMask orders them.
struct TSortedCross {
  TCross Cross;
  int32_t OtherIndex;
};

}  // namespace kv
