// Lines, planes and frames (TXyzBase): the projection base of a view and the plane frame of a
// face, with the intersection and distance routines of the engines.
#pragma once

#include "geometry/GrowArray.h"
#include "geometry/XY.h"
#include "geometry/Xyz.h"

namespace kv {

// The line point + t * direction.
struct TXyzLine {
  TXyz point, direction;
};
// The plane through point perpendicular to normal.
struct TXyzPlane {
  TXyz point, normal;
};
// A local frame; 96 bytes. Axes are expected to be orthonormal.
struct TXyzBase {
  TXyz Origin, XAxis, YAxis, ZAxis;
};
static_assert(sizeof(TXyzBase) == 96, "TXyzBase crosses the library boundary as 96 bytes");

class TlistOFXYArray;
class TlistOFxyzArray;

inline TXyzLine MakeLine(const TXyz &p, const TXyz &d) {
  return {p, XyzNormalize(d)};
}
inline TXyzLine MakeLineRaw(const TXyz &p, const TXyz &d) {
  return {p, d};
}
inline TXyzLine BaseViewLine(const TXyzBase &b) {
  return {b.Origin, b.ZAxis};
}
// b.Origin + x*XAxis + y*YAxis + z*ZAxis.
TXyz BaseLocalToWorld(const TXyzBase &b, double x, double y, double z);
inline TXyz BaseLocalToWorld(const TXyzBase &b, const TXyz &p) {
  return BaseLocalToWorld(b, p.x, p.y, p.z);
}
// Coordinates of p in the frame; z is the signed distance from the frame's x-y plane.
TXyz BaseWorldToLocal(const TXyzBase &b, const TXyz &p);
// A frame on the plane: x axis along xdir (when given) or a horizontal direction, z the normal.
void BaseFromPlane(const TXyzPlane &pl, const TXyz *xdir, TXyzBase &b);
// Plane through the first point with the unit area normal; raises "Normalvektor 0 " without area.
void PlaneOfContour(const TGrowArray &contour, TXyzPlane &pl);
// Frame of a face: origin at the first point, x towards the next distinct point, z the unit
// normal. Raises "Normalvektor 0 " for contours without area or without a second distinct point.
void BaseOfContour(const TGrowArray &contour, TXyzBase &b);
// Intersection of a line with a plane; false when they are within 1e-7 of parallel. t is the
// distance along the normalized direction.
bool LinePlaneIntersection(const TXyzLine &l, const TXyzPlane &pl, TXyz &x, double &t);
// Distance of p from the infinite line a + s*d; t is the foot's parameter in units of d.
double XYLineDistance(const TXY &p, const TXY &a, const TXY &d, double &t, TXY &foot);
// Distance of p from the segment s.point .. s.point + s.direction, or 1e20 when the segment is
// shorter than 1e-5 or the foot lies outside it.
double XyzSegmentDistance(const TXyz &p, const TXyzLine &s, double &t, TXyz &foot);
// Intersection of the lines p1p2 and q1q2 with the parameters s and u along them, including the
// special cases of joined and collinear segments that polygon clipping needs.
bool XYLineIntersection(const TXY &p1, const TXY &p2, const TXY &q1, const TXY &q2, double &s, double &u,
                        double &det);
// XYLineIntersection; when it holds, x = p1 + (p2 - p1) * s.
bool XYSegmentIntersection(const TXY &p1, const TXY &p2, const TXY &q1, const TXY &q2, double &s, double &u,
                           TXY &x, double &det);
// Lifts the 2D points of src into the frame's x-y plane.
void XYArrayToXyzArray(const TXyzBase &b, const TGrowArray &src, TGrowArray &dst);
// Appends a lifted copy of every array of src to dst.
void XYListToXyzList(const TXyzBase &b, const TlistOFXYArray &src, TlistOFxyzArray &dst);

}  // namespace kv
