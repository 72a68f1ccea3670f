// A camera's field of view: a drawing cut to the square of the page that the camera sees.
#pragma once

#include <vector>

#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/View.h"

namespace vislin {

// The stretches of the polylines inside the square |x| <= halfSide, |y| <= halfSide of the page
// (drawing units), each keeping its kind; a polyline that leaves the square and comes back becomes
// two. The 3D point of a cut end (when the polylines carry 3D points) is the point of the 3D segment
// that projects there in the view. cuts, when given, receives every point where a line was cut.
TPolylines CutToWindow(const TPolylines &lines, double halfSide, const TView &view,
                       std::vector<TXY> *cuts = nullptr);

}  // namespace vislin
