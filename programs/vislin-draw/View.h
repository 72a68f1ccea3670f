// How vislin-draw looks at a scene: the scene is moved to its centre and scaled to a fixed size
// (the engine works in any units, but the tool's own bounds, such as the planarity tolerance of
// face splitting, are stated for that size), then projected onto the view frame, in parallel or
// from an eye point.
#pragma once

#include "Options.h"
#include "Scene.h"
#include "vislin.h"

namespace vd {

// The size the scene is scaled to: the radius of its bounding box.
constexpr double kSceneRadius = 1000;

struct TView {
  TXyz center{0, 0, 0};    // centre of the input's bounding box
  double scale = 1;        // model units to engine units
  TXyzBase frame{};        // XAxis, YAxis span the page, ZAxis points towards the viewer (X x Y = Z)
  double eyeDistance = 0;  // in engine units from the centre along ZAxis; 0 for a parallel view
  TXyz eye{0, 0, 0};

  // The point as the engine gets it.
  TXyz ToEngine(const TXyz &p) const;
  // Projection onto the page, in engine units (perspective scaled to 1 at the centre's depth).
  TXY Project(const TXyz &enginePoint) const;
  // Depth of an engine point in front of the eye (perspective only).
  double DepthFromEye(const TXyz &enginePoint) const;
};

// The view of the options for the scene. Raises std::runtime_error when a perspective eye would
// lie inside or behind part of the scene.
TView MakeView(const TOptions &options, const TScene &scene);

// The frame of the options alone: default start view, turns about world axes, or a direction.
TXyzBase ViewFrame(const TOptions &options);

// Hands the view to the engine of handle as its built-in view (no callbacks). Raises
// std::runtime_error when the engine refuses it (it takes every view MakeView makes).
void InstallView(int32_t handle, const TView &view);

}  // namespace vd
