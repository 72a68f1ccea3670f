// Acceptance of a polygon by the math engine, judged in the polygon's own proportions so that the
// same shape is accepted or rejected alike in any units and at any position.
#pragma once

#include <cstdint>

#include "geometry/Base.h"
#include "geometry/Xyz.h"

namespace kv {

// Why a polygon was not stored. The values cross the library boundary (KVSDGetRejectReason).
enum class TRejectReason : int32_t {
  kNone = 0,              // accepted
  kTooFewPoints = 1,      // fewer than 3 points
  kNotFinite = 2,         // a coordinate is infinite or not a number
  kNoArea = 3,            // all points on one line or at one place (no usable normal)
  kNoContour = 4,         // a hole with no contour before it
  kNoLength = 5,          // a line whose points all lie at one place
  kLineTooFewPoints = 6,  // a line of fewer than 2 points
};

// The verdict on one polygon and, when it is accepted, what the buffer stores of it.
struct TPolygonCheck {
  TRejectReason Reason = TRejectReason::kNone;
  TXyzBase Plane{};     // origin at the first point, x axis towards the first point that differs
                        // from it, z axis the unit area normal
  bool Closed = false;  // the last point is the first one again (within the relative tolerance)
};

// Examines points[0..count): finite, at least 3 points, and an area normal that is not about zero
// against the square of the polygon's extent (its largest coordinate difference from the first
// point). The normal is summed over the points taken relative to the first one and scaled to
// extent 1, so that neither a far position nor very large or very small coordinates spoil it.
TPolygonCheck CheckPolygon(const TXyz *points, int32_t count);

}  // namespace kv
