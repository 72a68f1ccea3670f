// The Python module vislin._vislin: scenes from files or numpy arrays, hidden-line drawings of
// them as numpy polylines, and the drawing layer's writers. The package vislin re-exports it.
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vislin/drawing.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// The package's exceptions; created when the module is imported.
PyObject *gError = nullptr;        // vislin.Error(RuntimeError)
PyObject *gReadError = nullptr;    // vislin.ReadError(vislin.Error, ValueError)
PyObject *gInterrupted = nullptr;  // vislin.Interrupted(vislin.Error)

// A Python exception of one of the package's classes, carried through C++ code.
struct TPythonRaise {
  // One of the exception classes made at import, which the module's exception translator sets with
  // the message.
  PyObject *type;
  std::string message;
};

// Gives the names that Polyline.kind shows in Python. A value outside the listed enumerators falls
// through to "edge".
const char *KindName(vislin::TStrokeKind kind) {
  switch (kind) {
    case vislin::TStrokeKind::kEdge:
      return "edge";
    case vislin::TStrokeKind::kBoundary:
      return "boundary";
    case vislin::TStrokeKind::kSilhouette:
      return "silhouette";
    case vislin::TStrokeKind::kCrease:
      return "crease";
    case vislin::TStrokeKind::kIntersection:
      return "intersection";
    case vislin::TStrokeKind::kLine:
      return "line";
  }
  return "edge";
}

// ---- Arguments ---------------------------------------------------------------------------------

using TDoubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// An N x 3 array of finite or non-finite doubles as TXyz (the layer checks finiteness).
std::vector<TXyz> PointsOf(const py::handle &object, const char *what) {
  // forcecast lets numpy convert any array-like of numbers to C-ordered doubles. A failed
  // conversion gives a null array, which is reported with the same shape message as a wrong shape.
  TDoubles a = TDoubles::ensure(object);
  if (!a || a.ndim() != 2 || a.shape(1) != 3)
    throw py::value_error(std::string(what) + " must be an array of shape (N, 3)");
  std::vector<TXyz> points(static_cast<size_t>(a.shape(0)));
  auto r = a.unchecked<2>();
  // Unchecked access is valid here because the number of dimensions and the column count were
  // checked above.
  for (py::ssize_t i = 0; i < a.shape(0); ++i)
    points[static_cast<size_t>(i)] = TXyz{r(i, 0), r(i, 1), r(i, 2)};
  return points;
}

// A 3-vector from any sequence of three numbers.
TXyz VectorOf(const py::handle &object, const char *what) {
  TDoubles a = TDoubles::ensure(object);
  if (!a || a.ndim() != 1 || a.shape(0) != 3)
    throw py::value_error(std::string(what) + " must be three numbers (x, y, z)");
  // A list, a tuple or a 1-D array of three numbers all pass; anything of another shape raises
  // ValueError.
  return TXyz{a.at(0), a.at(1), a.at(2)};
}

// Faces as a sequence of index sequences (of any sizes), corner by corner.
void FaceListOf(const py::handle &faces, std::vector<int32_t> &corners, std::vector<uint32_t> &sizes) {
  // A Python string is itself a sequence, so it is excluded; otherwise its characters would be
  // read as faces.
  if (!py::isinstance<py::sequence>(faces) || py::isinstance<py::str>(faces))
    throw py::value_error("faces must be an (M, K) array or a list of index lists");
  size_t f = 0;
  for (const py::handle face : faces) {
    // A face may also be a numpy array, so a list of 1-D index arrays of different lengths is
    // accepted.
    if (!py::isinstance<py::sequence>(face) && !py::isinstance<py::array>(face))
      throw py::value_error("face " + std::to_string(f) + " is not a list of vertex indices");
    uint32_t n = 0;
    for (const py::handle index : face) {
      const auto v = index.cast<int64_t>();
      // The range is checked before narrowing to int32, so 2**31 raises instead of wrapping.
      // Negative indices within int32 are passed on to MeshScene as they are.
      if (v < INT32_MIN || v > INT32_MAX)
        throw py::value_error("face " + std::to_string(f) + ": index out of range");
      corners.push_back(static_cast<int32_t>(v));
      ++n;
    }
    // corners is flat and sizes says how many corners each face takes; [[0,1,2],[2,3,0,1]] gives
    // corners 0,1,2,2,3,0,1 and sizes 3,4.
    sizes.push_back(n);
    ++f;
  }
}

// The reinterpret_cast in MeshOf reads an (N, 3) C-ordered buffer as N consecutive TXyz, which
// only works when TXyz has no padding.
static_assert(sizeof(TXyz) == 3 * sizeof(double), "a vertex is a row of an (N, 3) array of doubles");

// A mesh scene from an (N, 3) vertex array and faces as an (M, K) integer array or a list of index
// lists. Arrays are read where numpy holds them (converted first only when they are not C-ordered
// doubles, or 32-bit integers for the faces) and go into the scene's arrays in one go.
vislin::TScene MeshOf(const py::handle &vertices, const py::handle &faces) {
  // v keeps the array alive until the function returns; points below points into its buffer and
  // must not outlive it.
  const TDoubles v = TDoubles::ensure(vertices);
  if (!v || v.ndim() != 2 || v.shape(1) != 3)
    throw py::value_error("vertices must be an array of shape (N, 3)");
  const auto *points = reinterpret_cast<const TXyz *>(v.data());
  const auto vertexCount = static_cast<size_t>(v.shape(0));
  // Anything that is not a numpy array, such as a list of lists, is copied into flat vectors by
  // FaceListOf.
  if (!py::isinstance<py::array>(faces)) {
    std::vector<int32_t> corners;
    std::vector<uint32_t> sizes;
    FaceListOf(faces, corners, sizes);
    return vislin::MeshScene(points, vertexCount, corners.data(), sizes.data(), sizes.size());
  }
  using TInt32s = py::array_t<int32_t, py::array::c_style>;
  using TInt64s = py::array_t<int64_t, py::array::c_style | py::array::forcecast>;
  // Borrowing converts nothing; only the dimensions and shape are read before the dtype is chosen.
  const py::array any = py::reinterpret_borrow<py::array>(faces);
  if (any.ndim() != 2) throw py::value_error("faces must be an (M, K) array or a list of index lists");
  const auto faceCount = static_cast<size_t>(any.shape(0));
  // Every face of a 2-D array has the same K corners, and each face's size is stored as uint32_t,
  // so a larger K cannot be represented.
  if (any.shape(1) > static_cast<py::ssize_t>(UINT32_MAX))
    throw py::value_error("faces have too many corners");
  // A (100, 4) array gives 100 sizes of 4.
  const std::vector<uint32_t> sizes(faceCount, static_cast<uint32_t>(any.shape(1)));
  // A C-ordered int32 array is handed to MeshScene as it lies, without a copy.
  if (py::isinstance<TInt32s>(faces)) {
    const TInt32s a = py::reinterpret_borrow<TInt32s>(faces);
    return vislin::MeshScene(points, vertexCount, a.data(), sizes.data(), faceCount);
  }
  // Every other dtype is converted to C-ordered int64 and then narrowed element by element with a
  // range check.
  const TInt64s a = TInt64s::ensure(faces);
  if (!a) throw py::value_error("faces must be an (M, K) array or a list of index lists");
  const int64_t *wide = a.data();
  std::vector<int32_t> corners(static_cast<size_t>(a.size()));
  for (size_t i = 0; i < corners.size(); ++i) {
    // With K corners per row, element i belongs to face i / K; for K = 3, element 7 is in face 2.
    if (wide[i] < INT32_MIN || wide[i] > INT32_MAX)
      throw py::value_error("face " + std::to_string(i / static_cast<size_t>(a.shape(1))) +
                            ": index out of range");
    corners[i] = static_cast<int32_t>(wide[i]);
  }
  return vislin::MeshScene(points, vertexCount, corners.data(), sizes.data(), faceCount);
}

// Maps the Python keyword to the engine enum; any other name raises ValueError quoting it.
vislin::TEdges EdgesOf(const std::string &name) {
  if (name == "auto") return vislin::TEdges::kAuto;
  if (name == "all") return vislin::TEdges::kAll;
  if (name == "feature") return vislin::TEdges::kFeature;
  throw py::value_error("edges must be 'auto', 'all' or 'feature', not '" + name + "'");
}

// Same scheme as EdgesOf: 'cw' and 'ccw' fix the front-facing winding, and 'auto' leaves it to the
// engine.
vislin::TWinding WindingOf(const std::string &name) {
  if (name == "auto") return vislin::TWinding::kAuto;
  if (name == "cw") return vislin::TWinding::kClockwise;
  if (name == "ccw") return vislin::TWinding::kCounterClockwise;
  throw py::value_error("winding must be 'auto', 'cw' or 'ccw', not '" + name + "'");
}

// The name of a scene format ("" for the path's extension).
std::string SceneFormatOf(const py::object &format, const std::string &path) {
  if (format.is_none()) return "";
  const auto name = format.cast<std::string>();
  // A name that SceneFormatOfName maps to kAuto is refused, so an unknown format fails here before
  // any file is opened.
  if (vislin::SceneFormatOfName(name) == vislin::TSceneFormat::kAuto)
    throw py::value_error(
        "format must be 'arr', 'obj', 'stl' or a format that Assimp reads ('ply', 'gltf', ...), not '" +
        name + "' (reading " + path + ")");
  return name;
}

// An up direction: 'x', 'y' or 'z', or three numbers.
TXyz UpOf(const py::object &up) {
  // The string case is tested first because a string is also a sequence and would otherwise reach
  // VectorOf.
  if (py::isinstance<py::str>(up)) {
    const auto axis = up.cast<std::string>();
    if (axis == "x") return {1, 0, 0};
    if (axis == "y") return {0, 1, 0};
    if (axis == "z") return {0, 0, 1};
    throw py::value_error("up must be 'x', 'y', 'z' or three numbers, not '" + axis + "'");
  }
  return VectorOf(up, "up");
}

// ---- Scene -------------------------------------------------------------------------------------

struct TPyScene {
  // The scene is const and shared, so one loaded Scene can be drawn by several draw() calls, and
  // Draw can hold it without copying it.
  std::shared_ptr<const vislin::TScene> scene;
};

// ---- Drawing -----------------------------------------------------------------------------------

struct TPyDrawing {
  vislin::TDrawResult result;
  // made marks whether the list has been built, because an empty list cannot tell "not yet built"
  // from "a drawing with no polylines".
  py::list polylines;  // made at the first request
  bool made = false;
};

// The points of a polyline as an (n, 2) array in model units on the view plane.
py::array_t<double> Points2d(const vislin::TPolyline &line, double toModel) {
  // Each engine coordinate is multiplied by toModel, so the array is in model units.
  py::array_t<double> a({static_cast<py::ssize_t>(line.points.size()), py::ssize_t{2}});
  auto w = a.mutable_unchecked<2>();
  for (size_t i = 0; i < line.points.size(); ++i) {
    w(static_cast<py::ssize_t>(i), 0) = line.points[i].x * toModel;
    w(static_cast<py::ssize_t>(i), 1) = line.points[i].y * toModel;
  }
  return a;
}

py::object Points3d(const vislin::TPolyline &line) {
  // When no 3D points were kept for the polyline, Python sees None instead of an empty (0, 3)
  // array.
  if (line.points3d.empty()) return py::none();
  py::array_t<double> a({static_cast<py::ssize_t>(line.points3d.size()), py::ssize_t{3}});
  auto w = a.mutable_unchecked<2>();
  for (size_t i = 0; i < line.points3d.size(); ++i) {
    const TXyz &p = line.points3d[i];
    const auto r = static_cast<py::ssize_t>(i);
    w(r, 0) = p.x, w(r, 1) = p.y, w(r, 2) = p.z;
  }
  return std::move(a);
}

// The list is built once and cached. Later calls, including the visible and hidden properties,
// return the same list object, so changes made to it from Python show up in later results.
py::list &PolylinesOf(TPyDrawing &d) {
  if (d.made) return d.polylines;
  // The Polyline type is taken from the Python package vislin at the first request, so the package
  // must be importable by then.
  const py::object polylineType = py::module_::import("vislin").attr("Polyline");
  // Engine units are model units times view.scale; with scale 10, one engine unit is 0.1 model
  // units.
  const double toModel = 1 / d.result.view.scale;
  // The visible lines are appended before the hidden ones, which gives the order the polylines
  // property promises.
  for (const bool visible : {true, false}) {
    const vislin::TPolylines &lines = visible ? d.result.drawing.visible : d.result.drawing.hidden;
    for (const vislin::TPolyline &line : lines)
      d.polylines.append(polylineType(KindName(line.kind), visible, Points2d(line, toModel), Points3d(line)));
  }
  d.made = true;
  return d.polylines;
}

// The page of a drawing: its style and how its strokes are made ready for it.
struct TPage {
  vislin::TStyle style;
  vislin::TPlotterOptions plotter;
};

// dashes: True or 'style' (by the line style), False (solid), 'geometry' (real dash strokes).
vislin::TDashes DashesOf(const py::object &dashes, bool &dashed) {
  // Only False clears dashed. True and 'style' both give dashed lines by the style. 'geometry'
  // keeps dashed true, and PageDrawing clears it after the dashes are cut. bool is tested first;
  // any other type raises.
  dashed = true;
  if (py::isinstance<py::bool_>(dashes)) {
    dashed = dashes.cast<bool>();
    return vislin::TDashes::kStyle;
  }
  if (py::isinstance<py::str>(dashes)) {
    const auto name = dashes.cast<std::string>();
    if (name == "style") return vislin::TDashes::kStyle;
    if (name == "geometry") return vislin::TDashes::kGeometry;
    throw py::value_error("dashes must be True, False, 'style' or 'geometry', not '" + name + "'");
  }
  throw py::value_error("dashes must be True, False, 'style' or 'geometry'");
}

vislin::TStrokeOrder OrderOf(const std::string &name) {
  if (name == "plotter") return vislin::TStrokeOrder::kPlotter;
  if (name == "none") return vislin::TStrokeOrder::kNone;
  throw py::value_error("order must be 'plotter' or 'none', not '" + name + "'");
}

vislin::TLayers LayersOf(const std::string &name) {
  if (name == "visibility") return vislin::TLayers::kVisibility;
  if (name == "kind") return vislin::TLayers::kKind;
  throw py::value_error("layers must be 'visibility' or 'kind', not '" + name + "'");
}

// Builds the TStyle from render()/save() keywords. page and width exclude each other, and
// landscape needs a page. The range checks run only after every field is set, but before the style
// is returned, so an invalid style never reaches a writer.
vislin::TStyle StyleOf(const TPyDrawing &d, const py::object &widthArg, double margin, double stroke,
                       double hiddenStroke, const std::string &color, const std::string &hiddenColor,
                       const py::object &showHidden, bool dashes, double dpi, const std::string &title,
                       const py::object &page, bool landscape, const std::string &layers) {
  vislin::TStyle s;
  if (!page.is_none()) {
    if (!widthArg.is_none())
      throw py::value_error("width and page exclude each other: the page sets the width");
    if (!py::isinstance<py::str>(page))
      throw py::value_error("page must be a name such as 'A4' or a size 'WxH' in mm such as '300x200'");
    s.page = vislin::PageSizeOf(page.cast<std::string>(), landscape);
  } else if (landscape) {
    throw py::value_error("landscape needs a page");
  }
  s.layers = LayersOf(layers);
  // With no width given, the TStyle default stays, or the width that PageSizeOf's page brought
  // with it.
  double width = s.widthMm;
  if (!widthArg.is_none()) {
    try {
      width = widthArg.cast<double>();
    } catch (const py::cast_error &) {
      throw py::type_error("width must be a number of mm");
    }
  }
  s.widthMm = width;
  s.marginMm = margin;
  s.visibleStrokeMm = stroke;
  s.hiddenStrokeMm = hiddenStroke;
  s.visibleColor = color;
  s.hiddenColor = hiddenColor;
  // show_hidden=None means: draw hidden lines exactly when the drawing has any.
  s.showHidden = showHidden.is_none() ? !d.result.drawing.hidden.empty() : showHidden.cast<bool>();
  s.dashHidden = dashes;
  s.dpi = dpi;
  s.title = title;
  // These tests are written as negations, so NaN fails them too; e.g. width=float('nan') raises.
  if (!(width > 0 && std::isfinite(width))) throw py::value_error("width must be a positive number of mm");
  if (!(margin >= 0 && std::isfinite(margin))) throw py::value_error("margin must not be negative");
  if (!(dpi > 0 && std::isfinite(dpi))) throw py::value_error("dpi must be positive");
  return s;
}

TPage PageOf(const TPyDrawing &d, const py::object &width, double margin, double stroke, double hiddenStroke,
             const std::string &color, const std::string &hiddenColor, const py::object &showHidden,
             const py::object &dashes, double dpi, const std::string &title, const py::object &pageName,
             bool landscape, const std::string &layers, const std::string &order, double minLength) {
  TPage page;
  bool dashed = true;
  // DashesOf must run before StyleOf, because the dashed flag it sets is passed into the style.
  page.plotter.dashes = DashesOf(dashes, dashed);
  page.style = StyleOf(d, width, margin, stroke, hiddenStroke, color, hiddenColor, showHidden, dashed, dpi,
                       title, pageName, landscape, layers);
  page.plotter.order = OrderOf(order);
  if (!(minLength >= 0 && std::isfinite(minLength))) throw py::value_error("min_length must be 0 or more mm");
  page.plotter.minLengthMm = minLength;
  return page;
}

// The drawing as it goes onto the page (the GIL released by the caller); the style is then the one
// to write it with.
vislin::TDrawing PageDrawing(const TPyDrawing &d, TPage &page) {
  // PlotterDrawing gets the style with dashHidden still set. For 'geometry' the hidden lines then
  // come back as dash strokes, so dashHidden is cleared afterwards and the writer does not dash
  // them again.
  vislin::TDrawing drawing = vislin::PlotterDrawing(d.result.drawing, page.style, page.plotter);
  if (page.plotter.dashes == vislin::TDashes::kGeometry) page.style.dashHidden = false;
  return drawing;
}

// The style keywords shared by save and render, with their defaults (those of vislin-draw).
#define VISLIN_STYLE_ARGS                                                                               \
  py::kw_only(), "width"_a = py::none(), "margin"_a = 5.0, "stroke"_a = 0.35, "hidden_stroke"_a = 0.18, \
                 "color"_a = "#000000", "hidden_color"_a = "#999999", "show_hidden"_a = py::none(),     \
                 "dashes"_a = true, "dpi"_a = 150.0, "title"_a = "", "page"_a = py::none(),             \
                 "landscape"_a = false, "layers"_a = "visibility", "order"_a = "plotter",               \
                 "min_length"_a = 0.0

// Maps render()'s format keyword to the writer's enum; any other name raises ValueError.
vislin::TOutputFormat OutputFormatOf(const std::string &name) {
  if (name == "svg") return vislin::TOutputFormat::kSvg;
  if (name == "png") return vislin::TOutputFormat::kPng;
  if (name == "pdf") return vislin::TOutputFormat::kPdf;
  if (name == "dxf") return vislin::TOutputFormat::kDxf;
  if (name == "hpgl") return vislin::TOutputFormat::kHpgl;
  throw py::value_error("format must be 'svg', 'png', 'pdf', 'dxf' or 'hpgl', not '" + name + "'");
}

// ---- draw --------------------------------------------------------------------------------------

// What the progress callback of a computation found: a Python exception (KeyboardInterrupt from
// Ctrl-C, or one the user's callback raised) or a request to stop.
struct TStopState {
  // The user's progress callable, or None; it is called only while the GIL is held again inside
  // the callbacks.
  py::object userProgress;
  bool errorPending = false;  // a Python exception is set: raise it after the computation
  bool stopRequested = false;
};

// The scene is shared (a Scene object's, drawn where it lies) or, when shared is null, own (made
// from arrays for this drawing alone, and freed as the drawing goes on).
std::unique_ptr<TPyDrawing> Draw(std::shared_ptr<const vislin::TScene> shared, vislin::TScene own,
                                 const py::object &view, const py::object &direction, const py::object &up,
                                 const py::object &rotations, double perspective, const py::object &eye,
                                 const py::object &target, const py::object &fov, const std::string &edges,
                                 double crease, bool intersections, bool hidden, const std::string &winding,
                                 int threads, const py::object &lines, bool points3d,
                                 const py::object &progress, double cleanTicks) {
  // Every keyword is checked while the GIL is held and before any computation, so a bad argument
  // raises ValueError without starting the engine.
  vislin::TDrawOptions o;
  if (!view.is_none()) {
    try {
      o.view.preset = vislin::ViewPresetOfName(view.cast<std::string>());
    } catch (const std::invalid_argument &e) {
      throw py::value_error(std::string("view: ") + e.what());
    }
  }
  if (!direction.is_none()) {
    o.view.directionGiven = true;
    o.view.direction = VectorOf(direction, "direction");
  }
  if (!eye.is_none()) {
    o.view.eyeGiven = true;
    o.view.eye = VectorOf(eye, "eye");
  }
  // One way of giving the view at most.
  const int kinds = !view.is_none() + !direction.is_none() + !rotations.is_none() + !eye.is_none();
  // Counts the ways of giving a view that were used. For example, view='iso' with eye=(0, -5, 2)
  // counts 2 and raises. An invalid view name has already raised above, before this test.
  if (kinds > 1) throw py::value_error("view, rotations, direction and eye exclude each other");
  if (!up.is_none()) {
    if (!rotations.is_none()) throw py::value_error("up has no meaning with rotations");
    // This test relies on o.view.preset, which is only set from view above; it runs after the
    // exclusion test, so up with rotations is reported first.
    if (o.view.preset == vislin::TViewPreset::kStart)
      throw py::value_error("up has no meaning with view='start'");
    o.view.upGiven = true;
    o.view.up = UpOf(up);
  }
  if (!target.is_none()) {
    if (eye.is_none()) throw py::value_error("target needs an eye");
    o.view.targetGiven = true;
    o.view.target = VectorOf(target, "target");
  }
  if (!fov.is_none()) {
    if (eye.is_none()) throw py::value_error("fov needs an eye");
    o.view.fovDeg = fov.cast<double>();
    if (!(o.view.fovDeg >= 1 && o.view.fovDeg <= 179))
      throw py::value_error("fov must be from 1 to 179 degrees");
  }
  // An eye point already gives a central projection, so a non-zero perspective distance beside it
  // is refused.
  if (!eye.is_none() && perspective != 0) throw py::value_error("perspective and eye exclude each other");
  if (!rotations.is_none()) {
    for (const py::handle turn : rotations) {
      // Each turn must convert to a (str, float) pair. Only the axis name is checked here; its
      // first character is what is stored.
      const auto pair = turn.cast<std::pair<std::string, double>>();
      if (pair.first != "x" && pair.first != "y" && pair.first != "z")
        throw py::value_error("a rotation is ('x', 'y' or 'z', degrees), not ('" + pair.first + "', ...)");
      o.view.rotations.emplace_back(pair.first[0], pair.second);
    }
  }
  // Written as a negation, so NaN and infinity are refused as well as negative distances.
  if (!(perspective >= 0 && std::isfinite(perspective)))
    throw py::value_error("perspective must be 0 (parallel) or a positive eye distance");
  o.view.perspective = perspective;
  o.edges = EdgesOf(edges);
  if (!(crease >= 0 && crease <= 180)) throw py::value_error("crease must be an angle from 0 to 180 degrees");
  o.creaseDeg = crease;
  if (!(cleanTicks >= 0 && cleanTicks <= 100))
    throw py::value_error("clean_ticks must be 0 to 100 mean edge lengths");
  o.tickLength = cleanTicks;
  o.intersections = intersections;
  o.hidden = hidden;
  o.winding = WindingOf(winding);
  if (threads < 0 || threads > 256) throw py::value_error("threads must be 0 (one per core) to 256");
  o.threads = threads;
  o.points3d = points3d;
  if (!lines.is_none())
    for (const py::handle line : lines) {
      o.lines.push_back(PointsOf(line, "each line"));
      // Each line is an (n, 3) array checked by PointsOf; one with fewer than two points raises
      // before the computation.
      if (o.lines.back().size() < 2) throw py::value_error("a line needs at least two points");
    }

  TStopState stop;
  stop.userProgress = progress;
  // Asked on this thread, with the GIL released around the computation: Ctrl-C (through
  // PyErr_CheckSignals) and the user's callback may stop it.
  // Ctrl-C is looked for always (the cheap stop callback); the user's callback, which wants the
  // fraction done and so the estimate, only when there is one.
  o.stop = [&stop] {
    // Runs on the computing thread while the GIL is released, so it takes the GIL back for
    // PyErr_CheckSignals. Once an error or a stop is recorded, signals are not polled again, so
    // the pending exception is not replaced.
    py::gil_scoped_acquire gil;
    if (!stop.errorPending && !stop.stopRequested && PyErr_CheckSignals() != 0) stop.errorPending = true;
    return stop.errorPending || stop.stopRequested;
  };
  if (!stop.userProgress.is_none())
    o.progress = [&stop](double fraction) {
      py::gil_scoped_acquire gil;
      // After a stop or an error, the user's callback is not called again; the engine is simply
      // told to stop.
      if (stop.errorPending || stop.stopRequested) return true;
      try {
        // py::bool_ uses Python truthiness, so any truthy return value stops the computation, not
        // only True.
        if (py::bool_(stop.userProgress(fraction))) stop.stopRequested = true;
      } catch (py::error_already_set &e) {
        // restore puts the exception back as Python's pending error, where error_already_set below
        // picks it up after the computation.
        e.restore();
        stop.errorPending = true;
      }
      return stop.errorPending || stop.stopRequested;
    };
  auto d = std::make_unique<TPyDrawing>();
  {
    // stop and the two lambdas live in this frame and are used only during vislin::Draw below, so
    // their references stay valid.
    py::gil_scoped_release release;
    // A shared Scene is drawn where it lies; an own scene made from arrays is moved into the
    // engine.
    d->result = shared ? vislin::Draw(*shared, o) : vislin::Draw(std::move(own), o);
  }
  // A pending Python error, from Ctrl-C or from the user's callback, is raised in preference to
  // Interrupted.
  if (stop.errorPending) throw py::error_already_set();
  if (d->result.interrupted)
    throw TPythonRaise{gInterrupted, "the drawing was stopped by its progress callback"};
  return d;
}

py::dict StatsOf(const TPyDrawing &d) {
  const vislin::TDrawResult &r = d.result;
  // The lengths are converted by 1 / scale, like the polyline points, so they are in model units.
  const double toModel = 1 / r.view.scale;
  py::dict s;
  s["polygons_read"] = r.polygonsRead;
  s["polygons_accepted"] = r.polygonsAccepted;
  s["polygons_skipped"] = r.polygonsSkipped;
  s["front_faces"] = r.frontFaces;
  s["compute_seconds"] = r.computeSeconds;
  s["engine_seconds"] = r.engineSeconds;
  s["visible_length"] = vislin::PolylineLength(r.drawing.visible) * toModel;
  s["hidden_length"] = vislin::PolylineLength(r.drawing.hidden) * toModel;
  return s;
}

}  // namespace

PYBIND11_MODULE(_vislin, m) {
  m.doc() = "Hidden-line drawings of 3D meshes (the compiled part of the package vislin).";

  // The exception object is static so that the class stays alive after module init returns; gError
  // keeps only its pointer.
  static py::exception<std::runtime_error> error(m, "Error", PyExc_RuntimeError);
  gError = error.ptr();
  // ReadError has two bases, so it can be caught as vislin.Error or as ValueError. Its reference
  // is kept in gReadError for the life of the process.
  gReadError = PyErr_NewExceptionWithDoc(
      "vislin.ReadError", "A fault in an input file; the message names the file and line.",
      py::make_tuple(py::handle(gError), py::handle(PyExc_ValueError)).ptr(), nullptr);
  m.attr("ReadError") = py::handle(gReadError);
  gInterrupted = PyErr_NewExceptionWithDoc("vislin.Interrupted",
                                           "The progress callback of draw() asked to stop the computation.",
                                           gError, nullptr);
  m.attr("Interrupted") = py::handle(gInterrupted);
  // Sets the module name to the package's, so the class is shown as vislin.Error.
  error.attr("__module__") = "vislin";
  error.attr("__doc__") = "An error of the vislin library; the message says what went wrong.";

  // The order of the catch clauses matters. py::value_error and the other pybind11 builtin
  // exceptions derive from std::runtime_error, so they must be caught before the last clause, or
  // they would become vislin.Error. Exceptions that no clause matches propagate to pybind11's
  // other translators.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const py::builtin_exception &e) {
      e.set_error();  // py::value_error and its kind are runtime_errors too: keep their own class
    } catch (const TPythonRaise &e) {
      PyErr_SetString(e.type, e.message.c_str());
    } catch (const vislin::TReadError &e) {
      PyErr_SetString(gReadError, e.what());
    } catch (const std::invalid_argument &e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const std::bad_alloc &) {
      PyErr_SetString(PyExc_MemoryError, "not enough memory");
    } catch (const std::runtime_error &e) {
      PyErr_SetString(gError, e.what());
    }
  });

  // A TPyScene only holds a shared pointer, so copying a Scene in Python shares the same C++
  // scene.
  py::class_<TPyScene>(
      m, "Scene",
      "Planar polygons over mesh vertices, as read from a file (load) or made from arrays (mesh).")
      .def_property_readonly(
          "polygon_count", [](const TPyScene &s) { return s.scene->PolygonCount(); },
          "Number of polygons (face contours and holes; faces that are not planar count as their triangles).")
      .def_property_readonly(
          "vertices",
          [](const TPyScene &s) {
            // Every call builds a new array, so writing to it leaves the scene unchanged.
            const std::vector<TXyz> &v = s.scene->vertices;
            py::array_t<double> a({static_cast<py::ssize_t>(v.size()), py::ssize_t{3}});
            auto w = a.mutable_unchecked<2>();
            for (size_t i = 0; i < v.size(); ++i) {
              const auto r = static_cast<py::ssize_t>(i);
              w(r, 0) = v[i].x, w(r, 1) = v[i].y, w(r, 2) = v[i].z;
            }
            return a;
          },
          "The mesh vertices as an (N, 3) array (a copy).")
      .def("__repr__", [](const TPyScene &s) {
        return "<vislin.Scene: " + std::to_string(s.scene->PolygonCount()) + " polygons, " +
               std::to_string(s.scene->vertices.size()) + " vertices>";
      });

  m.def(
      "load",
      [](const std::string &path, const py::object &format) {
        // The format is resolved while the GIL is still held, because that touches Python objects;
        // only the file reading runs without the GIL.
        const std::string f = SceneFormatOf(format, path);
        py::gil_scoped_release release;
        return TPyScene{std::make_shared<const vislin::TScene>(vislin::ReadScene(path, f))};
      },
      "path"_a, "format"_a = py::none(),
      R"(Reads a scene file: contour text (.arr), Wavefront OBJ, STL (binary or ASCII), and through
Assimp PLY, OFF, glTF/GLB, 3MF, COLLADA (.dae), 3DS, FBX and every other format Assimp reads (all
meshes, placed by their nodes' transforms).

format: 'arr', 'obj', 'stl', 'off' or the extension of a format Assimp reads ('ply', 'glb', ...);
by default taken from the extension.
The scene keeps its format's up axis for draw()'s default view: z for STL and 3MF, y for PLY, OFF,
OBJ and the other formats; up= alone turns that default view.
Raises ReadError naming the file (and line) of a fault, also for what Assimp reports, Error when
the file cannot be read or a format needs Assimp and this module was built without it.)");

  m.def(
      "mesh",
      [](const py::handle &vertices, const py::handle &faces) {
        // MeshOf reads numpy buffers and Python lists, so it runs with the GIL held.
        return TPyScene{std::make_shared<const vislin::TScene>(MeshOf(vertices, faces))};
      },
      "vertices"_a, "faces"_a,
      R"(A scene from arrays.

vertices: (N, 3) array of points.
faces: (M, K) integer array of vertex indices (K corners each, 0-based), or a list of index lists
for faces of different sizes; corners run counter-clockwise seen from outside. Faces that are not
planar are split into triangles whose diagonals are never drawn.
Raises ValueError for an index out of range, a face of fewer than three corners or a point that
is not finite.)");

  py::class_<TPyDrawing>(m, "Drawing",
                         "A hidden-line drawing: polylines with their kind and visibility, and writers.")
      .def_property_readonly(
          "polylines", [](TPyDrawing &d) { return PolylinesOf(d); },
          R"(Every polyline of the drawing, visible ones first, as Polyline(kind, visible, points, points3d).

points: (n, 2) array on the view plane in model units, x to the right, y up (a perspective view
is true to scale at the depth of the scene's centre). points3d: (n, 3) array of the model points
they show, or None when draw() was called with points3d=False. kind: 'edge' (every edge drawn),
'boundary', 'silhouette', 'crease', 'intersection' (where faces pass through each other) or 'line'
(one of the lines given to draw()).)")
      .def_property_readonly(
          "visible",
          [](TPyDrawing &d) {
            py::list out;
            // Selected through the cached Polyline objects, so each entry is the same array object
            // as that Polyline's points.
            for (const py::handle p : PolylinesOf(d))
              if (p.attr("visible").cast<bool>()) out.append(p.attr("points"));
            return out;
          },
          "The visible polylines' 2D points, a list of (n, 2) arrays.")
      .def_property_readonly(
          "hidden",
          [](TPyDrawing &d) {
            py::list out;
            for (const py::handle p : PolylinesOf(d))
              if (!p.attr("visible").cast<bool>()) out.append(p.attr("points"));
            return out;
          },
          "The hidden polylines' 2D points (empty unless draw() was called with hidden=True).")
      .def_property_readonly("stats", &StatsOf,
                             "Counts and times of the computation; lengths in model units.")
      .def(
          "render",
          [](const TPyDrawing &d, const std::string &format, const py::object &width, double margin,
             double stroke, double hiddenStroke, const std::string &color, const std::string &hiddenColor,
             const py::object &showHidden, const py::object &dashes, double dpi, const std::string &title,
             const py::object &pageName, bool landscape, const std::string &layers, const std::string &order,
             double minLength) {
            // All keyword checks run with the GIL held, and a bad style keyword raises before a
            // bad format name.
            TPage page = PageOf(d, width, margin, stroke, hiddenStroke, color, hiddenColor, showHidden,
                                dashes, dpi, title, pageName, landscape, layers, order, minLength);
            const vislin::TOutputFormat f = OutputFormatOf(format);
            std::string bytes;
            {
              // Only C++ work runs without the GIL. The bytes are copied into a Python bytes
              // object after the block, when the GIL is held again.
              py::gil_scoped_release release;
              const vislin::TDrawing drawing = PageDrawing(d, page);
              bytes = vislin::RenderDrawing(drawing, page.style, f);
            }
            return py::bytes(bytes);
          },
          "format"_a = "svg", VISLIN_STYLE_ARGS,
          R"(The drawing as the bytes of an SVG, PNG, PDF, DXF or HPGL file (format 'svg', 'png',
'pdf', 'dxf' or 'hpgl').

width: page width in mm (default 180; the height follows the drawing); margin in mm; stroke and
hidden_stroke: line widths in mm; color, hidden_color: '#rrggbb'; show_hidden: draw the hidden
lines (default: when there are any); dashes: hidden lines dashed by the line style (True or
'style'), solid (False) or cut into real dash strokes of 1.2 mm with gaps of 0.8 mm on the page
('geometry', which every plotter shows dashed); dpi: resolution of PNG; title: document title.
page: a fixed page instead of width, 'A4', 'A3', 'A2', 'letter' or 'WxH' in mm such as '300x200',
the drawing fitted inside its margins and centred; landscape: turn the page so that its longer
side runs across. layers: 'visibility' (layers "visible" and "hidden"; HPGL pens 1 and 2) or
'kind' (one per kind and visibility, such as "visible silhouette", DXF HIDDEN_CREASE; HPGL pen
2k+1 visible, 2k+2 hidden for the kinds edge, boundary, silhouette, crease, intersection, line).
DXF is AutoCAD R12 in mm and HPGL has 40 plotter units per mm, both with y up from the bottom left
corner of the page. order: 'plotter' (strokes ordered for little pen-up travel, from the page's
top left corner) or 'none' (as drawn); min_length: strokes shorter than this many mm on the page
are left out.)")
      .def(
          "save",
          [](const TPyDrawing &d, const std::string &path, const py::object &width, double margin,
             double stroke, double hiddenStroke, const std::string &color, const std::string &hiddenColor,
             const py::object &showHidden, const py::object &dashes, double dpi, const std::string &title,
             const py::object &pageName, bool landscape, const std::string &layers, const std::string &order,
             double minLength) {
            TPage page = PageOf(d, width, margin, stroke, hiddenStroke, color, hiddenColor, showHidden,
                                dashes, dpi, title, pageName, landscape, layers, order, minLength);
            // The GIL stays released until the lambda returns, and the drawing is prepared and
            // written in that time.
            py::gil_scoped_release release;
            vislin::SaveDrawing(PageDrawing(d, page), page.style, path);
          },
          "path"_a, VISLIN_STYLE_ARGS,
          R"(Writes the drawing to path as SVG, PNG, PDF, DXF or HPGL by its extension (.svg, .png, .pdf,
.dxf, .hpgl or .plt), with the style keywords of render(). The file is replaced only by a complete drawing: on an error it is left as it was.)")
      .def("__repr__", [](const TPyDrawing &d) {
        return "<vislin.Drawing: " + std::to_string(d.result.drawing.visible.size()) + " visible and " +
               std::to_string(d.result.drawing.hidden.size()) + " hidden polylines>";
      });

  m.def(
      "draw",
      [](const py::object &scene, const py::object &faces, const py::object &view,
         const py::object &direction, const py::object &up, const py::object &rotations, double perspective,
         const py::object &eye, const py::object &target, const py::object &fov, const std::string &edges,
         double crease, bool intersections, bool hidden, const std::string &winding, int threads,
         const py::object &lines, bool points3d, const py::object &progress, double cleanTicks) {
        std::shared_ptr<const vislin::TScene> shared;
        vislin::TScene own;
        // A Scene object is drawn shared and untouched. Anything else is read as a vertex array
        // that needs faces, and becomes a scene owned by this call alone.
        if (py::isinstance<TPyScene>(scene)) {
          if (!faces.is_none()) throw py::value_error("faces go with vertices, not with a Scene");
          shared = scene.cast<const TPyScene &>().scene;
        } else {
          if (faces.is_none()) throw py::value_error("draw() needs a Scene, or vertices and faces");
          own = MeshOf(scene, faces);
        }
        // shared is null when the scene was made from arrays, which tells Draw to use own.
        return Draw(std::move(shared), std::move(own), view, direction, up, rotations, perspective, eye,
                    target, fov, edges, crease, intersections, hidden, winding, threads, lines, points3d,
                    progress, cleanTicks);
      },
      "scene"_a, "faces"_a = py::none(), py::kw_only(), "view"_a = py::none(), "direction"_a = py::none(),
      "up"_a = py::none(), "rotations"_a = py::none(), "perspective"_a = 0.0, "eye"_a = py::none(),
      "target"_a = py::none(), "fov"_a = py::none(), "edges"_a = "auto", "crease"_a = 30.0,
      "intersections"_a = true, "hidden"_a = false, "winding"_a = "auto", "threads"_a = 0,
      "lines"_a = py::none(), "points3d"_a = true, "progress"_a = py::none(), "clean_ticks"_a = 2.0,
      R"(Computes the hidden-line drawing of a scene.

scene: a Scene (load, mesh), or an (N, 3) vertex array with faces as for mesh().
View, one of:
- view: a standard view, 'iso', 'front', 'back', 'left', 'right', 'top', 'bottom' or 'start'
  (the demonstration programs' start view), with up the world direction that is up ('y', 'z' or
  three numbers). With z up, 'front' looks along +y at the x-z plane; with y up along -z at the
  x-y plane; 'iso' looks from the front-right-top corner, (1, -1, 1) for z up, (1, 1, 1) for y up.
- direction, the direction looked in (x, y, z), with up the direction shown upwards.
- rotations, a list of turns about world axes such as [('z', 45), ('x', 45)].
- eye, a camera's eye point: central projection towards target (default: the centre of the
  scene's bounding box), up shown upwards; the eye must lie outside the scene's bounding box.
  fov: its field of view in degrees (default 40), a square; lines outside it are cut off.
By default 'iso' with the up axis of the scene's file format (z for STL, 3MF, PLY and OFF, y for
OBJ and the others), 'start' for contour scenes (.arr), and 'iso' with y up for scenes made from
arrays. perspective: eye distance from the scene's centre in model units along the view's axis
(0: parallel view).
edges: 'feature' (boundaries, silhouettes, creases), 'all' (every edge), or 'auto' (feature for
meshes, all for contour scenes); crease: the angle in degrees between faces beyond which their
edge is drawn. clean_ticks: with feature edges, silhouette ticks (stubs with a free end where a
mesh silhouette zig-zags) shorter than this many mean edge lengths are left out and gaps of a
quarter of that bridged, doubled strands and isolated specks left out (2, the default; 0 keeps
them all); only a line that really ends on the mesh can be taken, not one cut off by a face in
front, so parts with long edges keep their lines. intersections: draw where faces pass through each other. hidden: keep the hidden
lines too. winding: which polygons face the viewer ('auto', 'cw', 'ccw'). threads: 0 for one per
processor core. lines: 3D polylines ((n, 3) arrays) drawn with the scene and hidden where it
covers them. points3d: give every drawn point its 3D point.
progress: called now and then with the fraction done; returning True stops the computation, and
draw() raises Interrupted. Ctrl-C (KeyboardInterrupt) stops it too.)");

  // Reports whether the module was built with Cairo, which render() and save() need for 'png' and
  // 'pdf'.
  m.def("have_cairo", &vislin::HaveCairo, "Whether PNG and PDF can be written.");
}
