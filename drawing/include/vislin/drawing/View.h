// How a scene is looked at: the scene is moved to its centre and scaled to a fixed size (the engine
// works in any units, but the layer's own bounds, such as the planarity tolerance of face
// splitting, are stated for that size), then projected onto the view frame, in parallel or from an
// eye point.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vislin.h"
#include "vislin/drawing/Export.h"
#include "vislin/drawing/Scene.h"

namespace vislin {

// The size the scene is scaled to: the radius of its bounding box.
constexpr double kSceneRadius = 1000;

// The standard views. Where the viewer stands is said in the frame of the up axis U, with R to the
// right of the front view and F towards its viewer: for y up (R, F, U) = (x, z, y), so that the
// front view looks along -z at the x-y plane; for z up (x, -y, z), the CAD convention: the front
// view looks along +y at the x-z plane. For any other up vector U the frame of y up is turned along
// the shortest arc from y to U (for -y: half a turn about x).
enum class TViewPreset {
  kAuto,    // the scene's format decides: kIso with its up axis, kStart for contour scenes
  kStart,   // the demonstration programs' start view: turns of 45 degrees about z, x and y
  kIso,     // isometric, from R + F + U (front, right, top): U up the page, R - F to the right
  kFront,   // from F: R to the right, U up
  kBack,    // from -F: -R to the right, U up
  kLeft,    // from -R: F to the right, U up
  kRight,   // from R: -F to the right, U up
  kTop,     // from U: R to the right, -F up (the back at the top of the page)
  kBottom,  // from -U: R to the right, F up (the front at the top of the page)
};

// The preset of a name: "iso", "front", "back", "left", "right", "top", "bottom" or "start"
// (lower case). Throws std::invalid_argument naming the presets for any other name.
VISLIN_DRAWING_API TViewPreset ViewPresetOfName(const std::string &name);

// The view asked for. At most one of a preset, turns, a direction and an eye may be given; with
// none, the scene's format chooses (TViewPreset::kAuto).
struct TViewRequest {
  TViewPreset preset = TViewPreset::kAuto;
  std::vector<std::pair<char, double>> rotations;  // world axis ('x', 'y', 'z') and degrees, in order
  bool directionGiven = false;
  TXyz direction{0, 0, -1};  // the direction the viewer looks in
  // With a direction or an eye: the direction shown upwards (with a direction the default is the z
  // axis, or the y axis when looking along z; with an eye the scene's up axis). With a preset: the
  // world direction that is up (default: the scene's up axis, z for contour scenes). Not with turns
  // or the start view.
  bool upGiven = false;
  TXyz up{0, 0, 1};
  double perspective = 0;  // eye distance from the scene's centre in model units; 0 for a parallel view
  // A camera: central projection from the eye (model units) towards the target, by default the
  // centre of the scene's bounding box. The eye must lie outside the bounding box and see every
  // point of the scene in front of it. fovDeg is the camera's field of view, a square fovDeg
  // degrees across: what lies outside it is cut off the drawing.
  bool eyeGiven = false;
  TXyz eye{0, 0, 0};
  // Half the side of the camera's square field of view on the page, in drawing units; 0 when the
  // drawing is not cut to a field of view.
  double window = 0;
  bool targetGiven = false;
  TXyz target{0, 0, 0};
  double fovDeg = 40;
};

struct VISLIN_DRAWING_API TView {
  TXyz center{0, 0, 0};    // the engine's origin: a camera's target, else the input's bounding box's centre
  double scale = 1;        // model units to engine units
  TXyzBase frame{};        // XAxis, YAxis span the page, ZAxis points towards the viewer (X x Y = Z)
  double eyeDistance = 0;  // in engine units from the centre along ZAxis; 0 for a parallel view
  TXyz eye{0, 0, 0};
  // Half the side of the camera's square field of view on the page, in drawing units; 0 when the
  // drawing is not cut to a field of view.
  double window = 0;

  // The point as the engine gets it.
  TXyz ToEngine(const TXyz &p) const;
  // The model point of an engine point.
  TXyz ToModel(const TXyz &enginePoint) const;
  // Projection onto the page, in engine units (perspective scaled to 1 at the depth of center).
  TXY Project(const TXyz &enginePoint) const;
  // Depth of an engine point in front of the eye (perspective only).
  double DepthFromEye(const TXyz &enginePoint) const;
  // The fraction s such that a + s (b - a) (engine points, or the model points they come from)
  // projects to the point a fraction t of the way along the projected segment. Parallel views keep
  // t; under perspective 1/depth is what runs evenly along the projected segment, so that
  // s = t dA / (t dA + (1 - t) dB), dA and dB the depths of a and b from the eye.
  double SpaceFraction(const TXyz &a, const TXyz &b, double t) const;
};

// The view asked for, for the scene. Throws std::invalid_argument for a view that cannot be made
// (more than one kind of view, turns or vectors that give no frame, an eye too far away, a
// camera's eye inside the scene's bounding box, at the target or with part of the scene behind it)
// and std::runtime_error when a --perspective eye would lie inside or behind part of the scene.
VISLIN_DRAWING_API TView MakeView(const TViewRequest &request, const TScene &scene);

// The frame of the view asked for alone: a preset (with the up direction given, else z), turns
// about world axes, a direction, or an eye looking at the target as given; kAuto is the start view
// (MakeView lets the scene's format choose, and puts the scene's centre where no target is given).
// Throws std::invalid_argument as MakeView does.
VISLIN_DRAWING_API TXyzBase ViewFrame(const TViewRequest &request);

// The frame of a preset with the world direction up as its up axis U (see TViewPreset; kStart
// ignores up). Throws std::invalid_argument for kAuto or an up vector that gives no frame.
VISLIN_DRAWING_API TXyzBase PresetFrame(TViewPreset preset, const TXyz &up);

}  // namespace vislin
