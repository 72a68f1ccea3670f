// TkvHiddenbuffer: the math engine's buffer of planar polygons (face contours and their holes) and
// of lines, with the visibility computed for each. The buffer keeps the polygons (in a flat store),
// the lines, the settings, the batch counter and the events; each computation is an object of its
// own (Computation.h) that lives while it runs; the drawing is in LineOutput.cpp.
//
// Terms of the engine:
// - polygon: a face contour or a hole, a closed run of corners in the store; its index is its
//   place in the order accepted, contours and holes numbered together.
// - face: a contour with the holes that follow it; it hides what lies behind it inside its
//   contour and outside its holes.
// - front face: a face whose projection winds the way that faces the viewer (ClockWise); the
//   others hide nothing and are hidden entirely.
// - position: a place along a polygon's projected outline, edge index plus fraction along the
//   projected edge; a mask lists the positions where visibility flips.
// - working units: the projected scene moved and scaled to a fixed extent, in which every
//   touching configuration is decided (WorkScale.h).
// - crossing: where one polygon's projected outline passes through another's (CrossList.h);
// - pierce point: where an outline passes through a face's plane inside the face (Pierce.cpp).
// - line: an open polyline that hides nothing and that faces hide (the caller's, or where two
//   front faces pass through each other).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/Base.h"
#include "geometry/StandardView.h"
#include "geometry/XY.h"
#include "geometry/Xyz.h"
#include "hidden/Mask.h"
#include "hidden/PolygonCheck.h"
#include "hidden/PolygonStore.h"
#include "hidden/WorkScale.h"

namespace kv {

// The most threads a computation takes.
constexpr int32_t kMaxThreads = 256;

// One line: an open 3D polyline that hides nothing and that front faces hide as they hide edges.
// A line is either the caller's or one of the segments where two front faces pass through each
// other (found by a computation when FindIntersections is on).
struct THbufferLine {
  std::vector<TXyz> Points;     // at least 2
  std::vector<TXY> Points2D;    // projections of Points, index for index; empty until computed
  TMask Mask{1.0};              // positions run over [0, count - 1]; no stretch runs through the end
  int32_t Faces[2] = {-1, -1};  // the faces (contour indexes) an intersection line lies on
};

class TkvHiddenbuffer;

// Events through which the engine asks for projections and depths and hands out the drawing.
using TDistanceEvent = std::function<double(TkvHiddenbuffer &sender, const TXyz &pkt, const TXyz &planePoint,
                                            const TXyz &planeNormal)>;
// Projects one point (of the polygons, of a line, or a pierce point).
using TProjectionEvent = std::function<void(const TXyz &p, TXY &q)>;
using TInterpolateEvent =
    std::function<void(TkvHiddenbuffer &sender, const TXyz &a, const TXyz &b, double t, TXyz &r)>;
using TLineToEvent = std::function<void(TkvHiddenbuffer &sender, int16_t down, double x, double y)>;
using TMoveToEvent = std::function<void(TkvHiddenbuffer &sender, double x, double y)>;
using TBreakEvent = std::function<void(TkvHiddenbuffer &sender, int16_t &stop)>;
using TNotifyEvent = std::function<void(TkvHiddenbuffer &sender)>;

// The outcome of adding a mesh.
struct TMeshResult {
  int32_t Stored = 0;  // faces stored as polygons
  // Why the last rejected face was rejected; kNone when every face was stored.
  TRejectReason LastReject = TRejectReason::kNone;
};

class TkvHiddenbuffer {
 public:
  TkvHiddenbuffer();
  virtual ~TkvHiddenbuffer();
  TkvHiddenbuffer(const TkvHiddenbuffer &) = delete;
  TkvHiddenbuffer &operator=(const TkvHiddenbuffer &) = delete;

  // Fields, as the engine keeps them.
  int32_t Changing = 0;  // batch counter
  TDistanceEvent OnDistance;
  TProjectionEvent OnProjection;
  bool ClockWise = true;  // clockwise projected polygons face the viewer
  TLineToEvent OnLineTo;
  TMoveToEvent OnMoveTo;
  bool ShowHiddenLines = false;
  TBreakEvent OnBreak;
  TNotifyEvent OnEndCompute;
  TNotifyEvent OnStartCompute;
  bool Busy = false;    // a computation is running
  int32_t Drawing = 0;  // Draw calls in progress (Draw may be re-entered from its own events)
  TInterpolateEvent OnInterpolate;

  int32_t Count() const { return store_.Count(); }
  // The polygons, their projected points and their masks.
  const TPolygonStore &Store() const { return store_; }
  TPolygonStore &Store() { return store_; }

  // Adds a face contour (copied and closed). Degenerate polygons (fewer than 3 points, no area
  // against the polygon's own size, a non-finite coordinate) are rejected: nothing changes and
  // nothing is computed; LastReject tells why. Returns whether the polygon was accepted. Outside a
  // batch an accepted polygon recomputes the buffer.
  bool AddContour(const TXyz *points, int32_t count);
  // As AddContour for a hole of the nearest contour before it; rejected when there is no contour.
  // Adding or clearing from inside a computation or a drawing raises "Buffer is busy": the running
  // walk over the polygons must not lose them under its feet.
  bool AddHole(const TXyz *points, int32_t count);
  // Adds a mesh: faceCount faces over the vertexCount points at vertices. Face f has |sizes[f]|
  // corners, the next entries of corners (vertex indexes); a negative size makes it a hole of the
  // contour before it (sizes null: every face a triangle). Each face is judged and stored as
  // AddContour or AddHole would judge and store its corners' points, except that a hole whose
  // contour in the mesh was rejected is rejected too (kNoContour); the points a stored face uses
  // are stored once and projected once. polygons, when given, receives for each face its polygon
  // index or minus its reject reason. Raises EKvError, storing nothing, on a bad index or count.
  // One batch: recomputes once at most.
  TMeshResult AddMesh(const TXyz *vertices, int32_t vertexCount, const int32_t *sizes, int32_t faceCount,
                      const int32_t *corners, int32_t *polygons);
  // Why the most recent AddContour or AddHole rejected its polygon; kNone after an accepted one.
  TRejectReason LastReject() const { return lastReject_; }

  // Lines. AddLine copies a polyline of count points (at least 2 finite points, not all at one
  // place; otherwise rejected as polygons are, LastReject telling why) and recomputes outside a
  // batch. ClearLines removes the caller's lines. Lines are numbered the caller's first, in the
  // order added, then the intersection lines of the last computation.
  bool AddLine(const TXyz *points, int32_t count);
  void ClearLines();
  int32_t LineCount() const { return static_cast<int32_t>(lines_.size() + intersections_.size()); }
  int32_t CallerLineCount() const { return static_cast<int32_t>(lines_.size()); }
  THbufferLine &Lines(int32_t i) {
    const size_t k = static_cast<size_t>(i);
    return k < lines_.size() ? lines_.at(k) : intersections_.at(k - lines_.size());
  }
  const THbufferLine &Lines(int32_t i) const { return const_cast<TkvHiddenbuffer *>(this)->Lines(i); }
  // The intersection lines of the last computation (replaced by each computation).
  std::vector<THbufferLine> &IntersectionLines() { return intersections_; }
  // Whether a computation also finds the lines where two front faces pass through each other.
  bool FindIntersections = false;
  // Whether every face hides what lies behind it whatever side it shows (open surfaces), instead of
  // front faces only; then no polygon is hidden entirely for facing away.
  bool TwoSided = false;
  // Threads of a computation: 1 computes on the calling thread, 0 one per processor core.
  int32_t Threads = 1;
  // A standard view that projects, measures distances and interpolates in place of OnProjection,
  // OnDistance and OnInterpolate while set (not owned).
  const TStandardView *StandardView = nullptr;
  // Destroys every polygon. No event fires.
  virtual void Clear();
  // Opens (true) or closes (false) a batch; recomputes whenever the counter reaches 0.
  void SetChanging(bool changing);
  // Recomputes now, whatever the batch counter.
  void Changed() { Recompute(); }
  // The visibility computation (a TComputation that lives while it runs).
  void Recompute();
  // Emits the drawing of the last computation through OnMoveTo and OnLineTo.
  void Draw();
  // One polygon in one pass.
  void DrawFace(int32_t i, bool hiddenPass);
  // One line in one pass.
  void DrawLine(int32_t i, bool hiddenPass);

  virtual void BeginCompute();
  virtual void EndCompute();
  // Asks OnBreak whether to stop; false when it is not connected.
  virtual bool CheckBreak();
  // Whether polygon i faces the viewer (by its winding in the last computation).
  bool IsFront(int32_t i) const;
  // The padded box of polygon i's projected points in the last computation (each side one unit
  // beyond them); empty (min above max) before its first.
  TXYBox ProjectedBox(int32_t i) const;
  // The extents of every stored point and of every point of the caller's lines.
  const TExtent3 &PolygonExtent() const { return extent3_; }
  const TExtent3 &LineExtent() const { return lineExtent3_; }

 private:
  bool AddPolygon(const TXyz *points, int32_t count, bool hole);
  // Raises "Buffer is busy" during a computation or a drawing.
  void CheckNotBusy() const;

  TPolygonStore store_;
  TExtent3 extent3_;      // of every stored polygon point
  TExtent3 lineExtent3_;  // of every point of the caller's lines
  std::vector<THbufferLine> lines_;
  std::vector<THbufferLine> intersections_;
  TRejectReason lastReject_ = TRejectReason::kNone;
  std::vector<uint32_t> cornerScratch_;  // the corners of a polygon being added
};

}  // namespace kv
