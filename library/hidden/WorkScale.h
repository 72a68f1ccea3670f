// The working units of the math engine. The engine decides touching configurations (a vertex on
// an edge, edges along one line, a point on a plane) with the kernel's absolute tolerance, which
// only means something against the size of the scene. So every computation works on the scene in
// units of its own: projected points are moved to the centre of the projected scene and scaled so
// that its half extent comes to about kWorkExtent, and distances are scaled in the same proportion
// to the scene's 3D extent. Results then do not depend on the caller's units or on where the scene
// lies. The scale factors are powers of two, which multiply exactly: a scene scaled by a power of
// two is computed bit for bit alike.
#pragma once

#include <cstdint>

#include "geometry/Tolerance.h"
#include "geometry/XY.h"
#include "geometry/Xyz.h"

namespace kv {

// Half extent of a scene in working units (to within a factor of the square root of 2).
constexpr double kWorkExtent = 1000;

// The kernel's tolerance relative to the working extent: the bound below which a length counts as
// zero against a polygon or scene of extent 1.
constexpr double kRelativeTolerance = GeoTolerance / kWorkExtent;

// The power of two nearest to kWorkExtent / halfExtent; 1 when halfExtent is 0 or not finite.
double WorkScaleFor(double halfExtent);

// A running bounding box of points in any units, kept in halves so that its extent cannot overflow.
class TExtent2 {
 public:
  void Add(const TXY &p);
  // Takes in another extent (as if its points were added).
  void Add(const TExtent2 &other);
  bool Empty() const { return !any_; }
  // Half the larger side of the box; 0 when empty.
  double HalfExtent() const;
  // The centre of the box; the origin when empty.
  TXY Centre() const;

 private:
  bool any_ = false;
  TXY min_{0, 0}, max_{0, 0};  // halved coordinates
};

class TExtent3 {
 public:
  void Add(const TXyz &p);
  void Add(const TExtent3 &other);
  // Half the largest side of the box; 0 when empty.
  double HalfExtent() const;

 private:
  bool any_ = false;
  TXyz min_{0, 0, 0}, max_{0, 0, 0};  // halved coordinates
};

// Maps projected points into working units: (p - centre) * scale, computed as p * scale minus
// centre * scale, which is the same number (scaling by a power of two is exact) and cannot
// overflow for a scene whose own coordinates do not.
class TWorkFrame {
 public:
  TWorkFrame() = default;
  TWorkFrame(const TXY &centre, double scale) : scale_(scale), origin_{centre.x * scale, centre.y * scale} {}
  TXY ToWork(const TXY &p) const { return TXY{p.x * scale_ - origin_.x, p.y * scale_ - origin_.y}; }
  double Scale() const { return scale_; }

 private:
  double scale_ = 1;
  TXY origin_{0, 0};
};

}  // namespace kv
