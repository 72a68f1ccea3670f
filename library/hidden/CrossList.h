// Crossings of two projected outlines: where the outline of polygon A (the one being masked) passes
// through the outline of polygon B (a contour or hole of an occluding face), with positions along
// both and the direction of each passage; and, when they do not cross, whether A lies inside B.
// Every decision (which side of an edge a point lies, whether two edges meet, whether a point lies
// on an outline) is taken exactly on the working coordinates, so that each real passage through
// B's outline is counted exactly once, however nearly the outlines touch.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/XY.h"

namespace kv {

// One crossing.
struct TCross {
  double PosA;           // position along A, in [0, count of A)
  double PosB;           // position along B
  int32_t DirA;          // +1: A goes on to the right of B's directed edges (y up), -1 to the left
  int32_t DirB;          // -DirA
  bool Along = false;    // A runs along B's outline from here before it passes through
  double AlongEnd = 0;   // where that run ends, along A (PosA when A does not run along the outline)
  int8_t AlongSide = 0;  // +1 when B's inside lies to the left of A's way along that run, -1 right
};

// The crossings of A against B, ordered by PosA.
//
// Where A touches B's outline (a vertex on an edge, edges along one line, a shared corner), the
// stretch of A that lies on the outline takes the side that A goes on to: A passes through B's
// outline once, at the first point where it meets the outline, when it goes on to the other side
// of B than the one it came from; it does not pass when it goes back to the side it came from. A
// meeting at a vertex of A is reported as the end of the edge that arrives there.
class TCrossList {
 public:
  // Sets the polygons (closed point sequences, not owned), their doubled signed areas and the
  // buffer index of B; and B's winding when the caller knows it (+1 counterclockwise, -1 clockwise;
  // 0: worked out here).
  void Reset(const TXY *a, int32_t countA, double areaA, const TXY *b, int32_t countB, double areaB,
             int32_t otherIndex, int32_t orientationB = 0);
  // Fills the list.
  void ComputeCrossings();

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
  int32_t OrientationB = 0;  // B's winding as given to Reset
  // When positive: a bound on the rounding error of the plain orientation expression for any three
  // points of A and B (see OrientationErrorBound); a value beyond it decides a side at once.
  double OrientBound = 0;
  std::vector<TCross> Crosses;

 private:
  // A point where A's outline meets B's outline: on A's edge m at fraction T (exactly 1 when the
  // meeting is A's vertex m + 1), on B's edge k at fraction U (exactly 1 at B's vertex k + 1).
  struct TMeeting {
    int32_t M, K;
    double T, U;
    bool AtVertexA, AtVertexB;
    int8_t After;  // where A goes on from the meeting: +1 inside B, -1 outside, 0 along its outline
    int8_t Side;   // going on along the outline: +1 when B's inside lies to the left of A's way
  };
  void FindMeetings(int32_t orientationB);
  std::vector<TMeeting> meetings_;
};

// A bound on the rounding error of the plain orientation expression (b - a) x (c - a) for points
// whose coordinates all lie within [-extent, extent].
double OrientationErrorBound(double extent);

// The orientation of a closed outline, decided exactly: +1 counterclockwise (y up), -1 clockwise,
// 0 when it encloses no area at its lowest corner (all its points on one line, for one).
int32_t OutlineOrientation(const TXY *p, int32_t count);

// Whether q lies inside the closed outline p (even-odd rule), decided exactly; a point on the
// outline counts as inside or outside as it happens.
bool ExactPointInPolygon(const TXY &q, const TXY *p, int32_t count);

// Points farther than this from an outline lie clearly on one side of it.
constexpr double kOutlineMargin = 1e-4;

// A crossing together with the index of the occluder polygon it belongs to, as BuildMask orders them.
struct TSortedCross {
  TCross Cross;
  int32_t OtherIndex;
};

}  // namespace kv
