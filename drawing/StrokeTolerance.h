// The distance below which stroke ends are one point.
#pragma once

#include "vislin/drawing/View.h"

namespace vislin {

// Stroke ends closer than this (in engine units) are one point: duplicate segments are found and
// strokes are joined with it.
constexpr double kStrokeTolerance = 1e-6 * kSceneRadius;

}  // namespace vislin
