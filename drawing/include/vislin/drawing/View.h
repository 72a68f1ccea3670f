// How a scene is looked at: the scene is moved to its centre and scaled to a fixed size (the engine
// works in any units, but the layer's own bounds, such as the planarity tolerance of face
// splitting, are stated for that size), then projected onto the view frame, in parallel or from an
// eye point.
#pragma once

#include <utility>
#include <vector>

#include "vislin.h"
#include "vislin/drawing/Export.h"
#include "vislin/drawing/Scene.h"

namespace vislin {

// The size the scene is scaled to: the radius of its bounding box.
constexpr double kSceneRadius = 1000;

// The view asked for: the start view of the demonstration programs unless turns or a direction
// are given.
struct TViewSpec {
  std::vector<std::pair<char, double>> rotations;  // world axis ('x', 'y', 'z') and degrees, in order
  bool directionGiven = false;
  TXyz direction{0, 0, -1};  // the direction the viewer looks in
  bool upGiven = false;
  TXyz up{0, 0, 1};
  double perspective = 0;  // eye distance from the scene's centre in model units; 0 for a parallel view
};

struct VISLIN_DRAWING_API TView {
  TXyz center{0, 0, 0};    // centre of the input's bounding box
  double scale = 1;        // model units to engine units
  TXyzBase frame{};        // XAxis, YAxis span the page, ZAxis points towards the viewer (X x Y = Z)
  double eyeDistance = 0;  // in engine units from the centre along ZAxis; 0 for a parallel view
  TXyz eye{0, 0, 0};

  // The point as the engine gets it.
  TXyz ToEngine(const TXyz &p) const;
  // The model point of an engine point.
  TXyz ToModel(const TXyz &enginePoint) const;
  // Projection onto the page, in engine units (perspective scaled to 1 at the centre's depth).
  TXY Project(const TXyz &enginePoint) const;
  // Depth of an engine point in front of the eye (perspective only).
  double DepthFromEye(const TXyz &enginePoint) const;
  // The fraction s such that a + s (b - a) (engine points, or the model points they come from)
  // projects to the point a fraction t of the way along the projected segment. Parallel views keep
  // t; under perspective 1/depth is what runs evenly along the projected segment, so that
  // s = t dA / (t dA + (1 - t) dB), dA and dB the depths of a and b from the eye.
  double SpaceFraction(const TXyz &a, const TXyz &b, double t) const;
};

// The view of the spec for the scene. Throws std::invalid_argument for a spec that gives no usable
// view (turns or vectors that give no frame, an eye too far away) and std::runtime_error when a
// perspective eye would lie inside or behind part of the scene.
VISLIN_DRAWING_API TView MakeView(const TViewSpec &spec, const TScene &scene);

// The frame of the spec alone: default start view, turns about world axes, or a direction. Throws
// std::invalid_argument as MakeView does.
VISLIN_DRAWING_API TXyzBase ViewFrame(const TViewSpec &spec);

}  // namespace vislin
