// An estimate of how often the engine will ask its break callback, so that its checks can be told
// as a fraction of the computation.
#pragma once

#include "vislin/drawing/Scene.h"
#include "vislin/drawing/View.h"

namespace vislin {

// Roughly how often the engine will ask its break callback: once per polygon and once per pair of
// a polygon and an overlapping face. Estimated from a sample of the faces, so that the estimate
// costs little next to the computation.
double ExpectedChecks(const TScene &scene, const TView &view, bool clockWise);

}  // namespace vislin
