// vislin drawing layer: from a mesh or contour scene to a finished hidden-line drawing.
//
// This header is the whole C++ interface of libvislin-drawing.so (CMake: vislin::drawing). It sits
// on top of the C interface of vislin.h and adds what every caller with a mesh would otherwise
// write: reading scene files, choosing a view, feature edges (boundaries, silhouettes, creases),
// lines where faces pass through each other, joining strokes into polylines, and writing SVG, PDF,
// PNG, DXF and HPGL.
//
// Conventions
// - Everything is in namespace vislin. Errors are exceptions derived from std::runtime_error whose
//   what() is a sentence for the user (TReadError for faults in input files).
// - The layer keeps no global state: any number of drawings may be made at once, on different
//   threads, each from its own scene.
// - Drawing coordinates ("drawing units") are those of the view plane: x to the right, y up, in
//   model units times TDrawResult::view.scale (the scene is scaled to a radius of kSceneRadius
//   before the computation). A perspective view scales them to 1 at the depth of the scene's centre
//   (of the target, for a camera).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vislin.h"
#include "vislin/drawing/Export.h"
#include "vislin/drawing/Plotter.h"
#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Scene.h"
#include "vislin/drawing/Style.h"
#include "vislin/drawing/View.h"

namespace vislin {

// ---- Reading scenes --------------------------------------------------------------------------

// File formats of scenes: the contour text format of the demonstration programs (.arr), Wavefront
// OBJ and STL (binary or ASCII), read by the layer itself, and the model formats of Assimp (PLY,
// OFF, glTF/GLB, 3MF, COLLADA, 3DS, FBX and the others it reads). Each format's scenes carry its
// up axis (TScene::upAxis), which the default view shows upwards.
enum class TSceneFormat { kAuto, kArr, kObj, kStl, kAssimp, kOff };

// Whether this library was built with Assimp. Without it the model formats are still named (the
// common ones), and reading one fails with the reason.
VISLIN_DRAWING_API bool HaveAssimp();

// The format of a name as a file's extension gives it ("ply", "GLB"; case-insensitive): kArr, kObj,
// kStl, kOff (read by the layer itself, with or without Assimp), kAssimp for the common model
// formats and any other extension Assimp reads, kAuto for none.
VISLIN_DRAWING_API TSceneFormat SceneFormatOfName(const std::string &name);

// The format for a path by its extension (case-insensitive); kAuto when it is none of the above.
VISLIN_DRAWING_API TSceneFormat SceneFormatOfPath(const std::string &path);

// Reads a scene file ("-": standard input). format kAuto takes it from the extension and reads
// files of unknown extension as contour text; kAssimp lets Assimp tell the format by the
// contents when the extension does not (not for standard input). Throws TReadError naming the file
// (and the line or face) for faults in the file, including what Assimp reports ("model.ply:
// <Assimp's message>"), std::runtime_error for a file that cannot be opened or read, or a model
// format without Assimp ("reading .ply needs Assimp, and this vislin was built without it").
VISLIN_DRAWING_API TScene ReadScene(const std::string &path, TSceneFormat format = TSceneFormat::kAuto);

// The same with the format given by its name, as SceneFormatOfName takes it ("" for the path's
// extension): for standard input and files whose extension does not name their format. Throws
// std::invalid_argument for a name that is no format.
VISLIN_DRAWING_API TScene ReadScene(const std::string &path, const std::string &formatName);

// A mesh scene from arrays: vertexCount vertices, faceCount faces whose corners are the vertex
// indices corners[0 .. sum of faceSizes), faceSizes[f] of them for face f, counter-clockwise seen
// from the outside. Faces that are not planar are split into triangles (their diagonals are never
// drawn). The scene's up axis is y, as for OBJ files. Throws std::invalid_argument naming the face
// for an index out of range, a face with fewer than three corners, or a vertex that is not finite.
VISLIN_DRAWING_API TScene MeshScene(const TXyz *vertices, size_t vertexCount, const int32_t *corners,
                                    const uint32_t *faceSizes, size_t faceCount);

// The user's own 3D polylines, drawn with the scene and hidden where its faces cover them.
using TUserLines = std::vector<std::vector<TXyz>>;

// Reads polylines from a text file: one point "x y z" per line, an empty line or "-" ends a
// polyline, '#' starts a comment. Throws TReadError naming the line of a fault.
VISLIN_DRAWING_API TUserLines ReadUserLines(const std::string &path);

// ---- Drawing ---------------------------------------------------------------------------------

// Memory ran out while the drawing was made; what() says of how many polygons.
class VISLIN_DRAWING_API TOutOfMemory : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TEdges {
  kAuto,     // feature edges for mesh formats, every edge for contour scenes
  kAll,      // every edge of every polygon
  kFeature,  // boundaries, silhouettes and creases only
};

enum class TWinding { kAuto, kClockwise, kCounterClockwise };

struct TDrawOptions {
  TViewRequest view;  // how the scene is looked at (View.h)
  TEdges edges = TEdges::kAuto;
  double creaseDeg = 30;  // faces meeting at a larger angle than this make a crease
  // Feature edges: silhouette ticks (short stubs where a mesh silhouette zig-zags) shorter than this
  // many times the mean projected edge length of the mesh are left out, and so are doubled strands
  // and isolated specks of that scale; 0 keeps them. Only a line that really ends on the mesh can
  // be taken: one that a face in front cuts off, or that ends on another line, keeps its end, so
  // parts with long edges keep their lines.
  double tickLength = 2;
  bool intersections = true;           // lines where faces pass through each other
  TWinding winding = TWinding::kAuto;  // which polygons face the viewer; kAuto: the scene's own
  bool hidden = false;                 // compute the hidden strokes too
  bool points3d = false;               // keep the 3D point (model units) of every drawn point
  int32_t threads = 1;                 // of the computation; 0 is one per processor core
  TUserLines lines;                    // drawn with the scene, in model units
  bool keepResults = false;            // keep every polygon's projected points and mask
  // Called on the calling thread now and then during the computation with an estimate of the
  // fraction done (0 at the start, 1 at the end); returning true stops the computation, and Draw
  // returns with interrupted set. With feature edges it is called on with 1 while the strokes are
  // cleaned after the computation, and stops that the same way. May be empty. The estimate costs a
  // pass over the scene.
  std::function<bool(double fraction)> progress;
  // Asked as often as progress, without the estimate (a caller that only wants to be able to stop
  // the computation, such as on Ctrl-C); returning true stops it the same way. May be empty.
  std::function<bool()> stop;
};

// The engine's result for one of its lines: one of the user's lines or an intersection line.
struct TLineResult {
  std::vector<TXY> points2d;
  // +1/-1, then the positions where visibility flips: index of the segment plus the fraction along
  // the projected segment (in a perspective view not the fraction of the 3D segment)
  std::vector<double> mask;
  int32_t faces[2] = {-1, -1};  // for an intersection line the two polygons (buffer order) it lies on
};

struct TDrawResult {
  // The drawing: visible and (with TDrawOptions::hidden) hidden polylines, each page line drawn
  // once: pieces that lie on one another within a ten-thousandth of the drawing's size (edges
  // that the view lines up, overlapping pieces, a hidden piece under a visible one) are cut to
  // what no other piece draws, a visible piece keeping the stretch over a hidden one, and of two
  // kinds the first of silhouette, boundary, crease, edge, intersection, line. Then pieces that
  // meet end to end are joined when they are of the same kind. With feature edges, a stroke
  // ending inside another cuts it there, pieces are joined there too, and across kinds where they
  // go on smoothly (the longest part's kind is the stroke's), the pieces going on most smoothly
  // first where more than two meet; silhouette ticks are left out (tickLength).
  TDrawing drawing;
  TView view;  // the view the drawing was made with
  int32_t polygonsRead = 0;
  int32_t polygonsAccepted = 0;
  int32_t polygonsSkipped = 0;  // degenerate, or holes of a skipped contour
  int32_t frontFaces = 0;       // accepted contours whose face faces the viewer
  double computeSeconds = 0;    // the hidden-line computation itself
  double engineSeconds = 0;     // all time inside the library's C interface
  double handoverSeconds = 0;   // of that, handing the scene to the engine (one call for a mesh)
  bool interrupted = false;     // a callback stopped the computation or the cleaning after it:
                                // the drawing is empty
  // With keepResults: every accepted polygon's projected points and mask, in buffer order.
  TPolygonResults polygons;
  std::vector<TLineResult> lines;  // the user's lines, then the intersection lines
};

// Makes the drawing of the scene. A scene handed over with std::move (or a temporary) becomes the
// drawing's own, and its memory is given back as soon as the engine holds its copy; a scene passed
// as it is stays the caller's, unchanged and not copied. Throws std::invalid_argument when the view asked for
// gives no usable view, std::runtime_error when the view cannot be made (an eye inside the scene) or the
// engine refuses an option, TOutOfMemory when memory runs out. An exception thrown by the progress callback
// stops the computation and comes out of Draw.
VISLIN_DRAWING_API TDrawResult Draw(TScene &&scene, const TDrawOptions &options);
VISLIN_DRAWING_API TDrawResult Draw(const TScene &scene, const TDrawOptions &options);

// Projected length of a drawing's polylines, in drawing units.
VISLIN_DRAWING_API double PolylineLength(const TPolylines &lines);

// ---- Writing ---------------------------------------------------------------------------------

// SVG, PNG and PDF are pictures of the page; DXF (AutoCAD R12, for CAD programs) and HPGL (for
// pen plotters) hold the same lines in millimetres and plotter units of the page, y up from its
// bottom left corner.
enum class TOutputFormat { kSvg, kPng, kPdf, kDxf, kHpgl };

// Whether PNG and PDF can be written (this library was built with cairo).
VISLIN_DRAWING_API bool HaveCairo();

// The format of a path by its extension (.svg, .png, .pdf, .dxf, .hpgl or .plt in any case; "-" is
// SVG). Throws std::runtime_error for anything else.
VISLIN_DRAWING_API TOutputFormat OutputFormatOfPath(const std::string &path);

// The page of a name: "A4", "A3", "A2" or "letter" (any case), portrait, or "WxH", width and
// height in millimetres from 1 to 10000 each ("300x200"); landscape turns the page so that its
// longer side runs across. Throws std::invalid_argument saying what is accepted otherwise.
VISLIN_DRAWING_API TPageSize PageSizeOf(const std::string &name, bool landscape = false);

// The drawing as the bytes of a file of the format, laid out on the page of the style. Throws
// std::runtime_error for an invalid style, or PNG/PDF without cairo.
VISLIN_DRAWING_API std::string RenderDrawing(const TDrawing &drawing, const TStyle &style,
                                             TOutputFormat format);

// Writes the drawing to path ("-": standard output) in the format of its extension, atomically: the
// file is either the complete new drawing or left as it was. Throws std::runtime_error naming the
// path and the reason.
VISLIN_DRAWING_API void SaveDrawing(const TDrawing &drawing, const TStyle &style, const std::string &path);

}  // namespace vislin
