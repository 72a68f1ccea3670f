// The standard views of a scene: a parallel projection along a viewing direction, or a central one
// from an eye on the viewing axis. Callers who need no projection of their own take one of these
// instead of writing projection, distance and interpolation callbacks; all three are computed here
// from the view alone, so they are safe to use from any thread.
#pragma once

#include "geometry/XY.h"
#include "geometry/Xyz.h"

namespace kv {

class TStandardView {
 public:
  // Sets the view: looking along direction at target, up shown upwards; eyeDistance 0 for a
  // parallel projection, otherwise the eye lies that far from target against the direction.
  // Returns false (and changes nothing) when the direction is no usable vector, up is parallel to
  // it, or the distance is negative or not finite.
  bool Set(const TXyz &direction, const TXyz &up, const TXyz &target, double eyeDistance);

  // The point on the drawing plane: its offsets from the target along the frame's x and y axes,
  // scaled in a central projection so that the target's depth keeps its size. Points at or behind
  // the eye are taken as lying a hair in front of it.
  TXY Project(const TXyz &p) const;
  // Signed distance of p from the plane (point, unit normal) along the line of sight through p:
  // positive when p lies nearer the viewer; 0 when the line of sight runs along the plane.
  double Distance(const TXyz &p, const TXyz &planePoint, const TXyz &planeNormal) const;
  // The 3D point on the edge a-b that projects to the fraction t of the projected edge.
  TXyz Interpolate(const TXyz &a, const TXyz &b, double t) const;

  const TXyz &Direction() const { return direction_; }
  const TXyz &Up() const { return up_; }
  const TXyz &Target() const { return target_; }
  double EyeDistance() const { return eye_; }

 private:
  // Depth of p in front of the eye along the viewing axis (central projection only).
  double Depth(const TXyz &p) const;

  TXyz direction_{0, 0, -1}, up_{0, 1, 0}, target_{0, 0, 0};
  double eye_ = 0;
  TXyz x_{1, 0, 0}, y_{0, 1, 0}, z_{0, 0, 1};  // the frame; z points towards the viewer
};

}  // namespace kv
