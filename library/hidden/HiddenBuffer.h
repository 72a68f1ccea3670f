// TkvHiddenbuffer: the math engine's store of planar polygons (face contours and their holes) and
// the visibility computed for each. Adding polygons, the batch counter, the projection step and
// the events live here; the computation is in Visibility.cpp, the drawing in LineOutput.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/Base.h"
#include "geometry/GrowArray.h"
#include "geometry/StandardView.h"
#include "geometry/XY.h"
#include "geometry/Xyz.h"
#include "hidden/BoxTree.h"
#include "hidden/CrossList.h"
#include "hidden/FaceIntersection.h"
#include "hidden/Mask.h"
#include "hidden/PolygonCheck.h"
#include "hidden/ScratchArray.h"
#include "hidden/WorkCrew.h"
#include "hidden/WorkScale.h"

namespace kv {

// Projected points and visibility mask of one polygon.
struct TMAskedArray {
  TGrowArray Points2D;  // projections of the polygon's points, index for index; empty until computed
  TMask Mask{1.0};      // visibility mask (see Mask.h)
  TMAskedArray();
  ~TMAskedArray();
  TMAskedArray(const TMAskedArray &) = delete;
  TMAskedArray &operator=(const TMAskedArray &) = delete;
};

// The most threads a computation takes.
constexpr int32_t kMaxThreads = 256;

// One stored polygon.
struct THbufferItem {
  TGrowArray Points;        // 3D points, closed: the last equals the first
  bool IsHole = false;      // a hole of the nearest contour before it
  TXyzBase Plane{};         // frame of the polygon: origin at the first point, ZAxis the unit normal
  int32_t Orientation = 0;  // winding of the projection: +1 clockwise, -1 counter-clockwise, 0 none
  TXYBox Box{};             // padded bounding box of the projected points
  TMAskedArray Mask;
  THbufferItem();
  ~THbufferItem();
  THbufferItem(const THbufferItem &) = delete;
  THbufferItem &operator=(const THbufferItem &) = delete;
};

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
// polygon is the polygon whose point is projected; null for points of lines and pierce points.
using TProjectionEvent = std::function<void(THbufferItem *polygon, const TXyz &p, TXY &q)>;
using TInterpolateEvent =
    std::function<void(TkvHiddenbuffer &sender, const TXyz &a, const TXyz &b, double t, TXyz &r)>;
using TLineToEvent = std::function<void(TkvHiddenbuffer &sender, int16_t down, double x, double y)>;
using TMoveToEvent = std::function<void(TkvHiddenbuffer &sender, double x, double y)>;
using TBreakEvent = std::function<void(TkvHiddenbuffer &sender, int16_t &stop)>;
using TNotifyEvent = std::function<void(TkvHiddenbuffer &sender)>;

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

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  THbufferItem &Items(int32_t i) { return *items_.at(static_cast<size_t>(i)); }
  const THbufferItem &Items(int32_t i) const { return *items_.at(static_cast<size_t>(i)); }

  // Adds a face contour (copied and closed). Degenerate polygons (fewer than 3 points, no area
  // against the polygon's own size, a non-finite coordinate) are rejected: nothing changes and
  // nothing is computed; LastReject tells why. Returns whether the polygon was accepted. Outside a
  // batch an accepted polygon recomputes the buffer.
  bool AddContour(const TXyz *points, int32_t count);
  // As AddContour for a hole of the nearest contour before it; rejected when there is no contour.
  // Adding or clearing from inside a computation or a drawing raises "Buffer is busy": the running
  // walk over the polygons must not lose them under its feet.
  bool AddHole(const TXyz *points, int32_t count);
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
  // Whether a computation also finds the lines where two front faces pass through each other.
  bool FindIntersections = false;
  // Threads of a computation: 1 computes on the calling thread, 0 one per processor core.
  int32_t Threads = 1;
  // A standard view that projects, measures distances and interpolates in place of OnProjection,
  // OnDistance and OnInterpolate while set (not owned).
  const TStandardView *StandardView = nullptr;
  // Destroys every polygon, from the last to the first. No event fires.
  virtual void Clear();
  // Opens (true) or closes (false) a batch; recomputes whenever the counter reaches 0.
  void SetChanging(bool changing);
  // Recomputes now, whatever the batch counter.
  void Changed() { Recompute(); }
  // The visibility computation.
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
  // Projects every polygon (when OnProjection is connected), then takes the projected scene into
  // working units and sets every polygon's Orientation from its working outline.
  void ProjectAll();
  // Projects one polygon: Points2D, Box, and a fully visible mask; extent takes in its points.
  void ProjectFace(THbufferItem &item, TExtent2 &extent);
  // Whether polygon i faces the viewer.
  bool IsFront(int32_t i) const;

 private:
  // A point along a stretch: its offset from the stretch's start (in positions), its 3D point and
  // its signed distance from a plane.
  struct TPierceSample {
    double Along;
    TXyz Point;
    double Distance;
  };
  bool AddPolygon(const TXyz *points, int32_t count, bool hole);
  // Raises "Buffer is busy" during a computation or a drawing.
  void CheckNotBusy() const;
  // Whether the stretch of polygon i between two crossings lies behind the occluder.
  bool DepthTest(int32_t i, const TSortedCross &c1, const TSortedCross &c2);
  // Whether the stretch of polygon i from position from to position to (wrapping through 0) lies
  // clearly outside the face's projected area: its middle is outside the contour or inside a hole,
  // and farther than a small margin from that outline.
  bool StretchOutsideFace(int32_t i, double from, double to, const std::vector<TCrossList> &lists,
                          int32_t listCount) const;
  // Where the stretch of polygon i from from to to begins with a run along the outline of the face
  // (c1 is its first crossing, contour the face's contour) and i's own face beside that run lies
  // outside the face's area (as the top edge of a wall standing in a hole runs along the hole's
  // rim), the face does not cover the run: from moves to its end. face is i's face, whose winding
  // tells on which side its area lies. Returns false when nothing of the stretch is left.
  bool TrimOutlineRun(int32_t i, int32_t face, const TSortedCross &c1, int32_t contour, double &from,
                      double to) const;
  // Whether the point of polygon i at position pos lies clearly outside the face's projected area.
  bool PointOutsideFace(int32_t i, double pos, const std::vector<TCrossList> &lists, int32_t listCount) const;
  // Whether polygon i as a whole lies behind the plane of polygon j.
  bool DepthTestWhole(int32_t i, int32_t j);
  // The 3D point of polygon p at position t, through the view or the interpolation event.
  TXyz PolygonPoint(int32_t p, double t);
  // Signed distance of the point of polygon p at position t from the plane of polygon q, in
  // working units.
  double DistanceAt(int32_t p, int32_t q, double t);
  // Signed distance of the point of polygon p at position tp from the plane of polygon q taken
  // through a point of q's edge at position tq, in working units. Where the two points lie on one line of
  // sight (at a crossing of the outlines) this is their difference in depth: unlike a distance from
  // the plane through q's first point, it does not take up q's departure from flatness, which a
  // plane seen nearly edge-on magnifies many times along the line of sight.
  double DistanceAcross(int32_t p, double tp, int32_t q, double tq);
  // Computes the working outlines of every polygon from its projected points.
  void BuildWorkScene();
  // Frees the working outlines.
  void ReleaseWorkScene();
  // The working outline of polygon i, its first point at first in workPoints_.
  void BuildWorkPolygon(size_t i, int32_t first);
  // Projects a point through the standard view or OnProjection (polygon: see TProjectionEvent).
  void Project(THbufferItem *polygon, const TXyz &p, TXY &q) {
    if (StandardView != nullptr)
      q = StandardView->Project(p);
    else
      OnProjection(polygon, p, q);
  }
  bool CanProject() const { return StandardView != nullptr || bool(OnProjection); }
  // Signed distance of p from a plane in caller units, through the standard view or OnDistance;
  // 0 when neither is there.
  double PlaneDistance(const TXyz &p, const TXyz &planePoint, const TXyz &planeNormal) {
    if (StandardView != nullptr) return StandardView->Distance(p, planePoint, planeNormal);
    return OnDistance ? OnDistance(*this, p, planePoint, planeNormal) : 0;
  }
  bool CanMeasure() const { return StandardView != nullptr || bool(OnDistance); }
  TXyz InterpolatePoint(const TXyz &a, const TXyz &b, double t);
  // Projects a 3D point that belongs to no polygon.
  TXY ProjectPoint(const TXyz &p);
  // Positions along polygon i between from and to (the stretch running forward from from, through
  // position 0 if need be; from == to is the whole outline) where its outline passes through the
  // plane of polygon j: empty when it stays on one side. Found in 3D, placed by projecting the
  // point where the edge meets the plane. The positions come in the order of the stretch.
  void PiercePositions(int32_t i, int32_t j, double from, double to, std::vector<double> &out,
                       std::vector<TPierceSample> &samples);
  // Whether polygon i has points clearly on both sides of the plane of polygon j, or points on it
  // and points clearly off it.
  bool Straddles(int32_t i, int32_t j) const;
  // Whether the stretch of polygon i from from to to lies in the plane of polygon j (its ends and
  // the vertices between them within the plane's tie): a point on a face is not hidden by it.
  bool StretchOnPlane(int32_t i, int32_t j, double from, double to);
  // Hides, in the temporary mask t, the pieces of the stretch of polygon i from from to to that
  // lie inside the face's projected area (the polygons of lists) and behind the plane of polygon j,
  // the stretch being cut at the positions cuts.
  void HidePieces(int32_t i, int32_t j, double from, double to, const std::vector<double> &cuts,
                  const std::vector<TCrossList> &lists, int32_t listCount, TMask &t,
                  std::vector<double> &bounds);
  // The faces of a computation: each polygon's face, the front faces and a tree over their boxes.
  struct TFaceLayout {
    std::vector<int32_t> FaceOf;   // index of the polygon's face (its contour)
    std::vector<int32_t> FaceEnd;  // one past the last polygon of the polygon's face
    std::vector<int32_t> FrontFaces;
    TBoxTree Tree;
  };
  // What one thread of a computation works with: scratch space that keeps its capacity from one
  // work unit to the next, and where its break checks go.
  // Aligned to a cache line so that no two threads write to one line.
  struct alignas(64) TComputeThread {
    std::vector<TCrossList> Lists;     // crossings of the polygon at hand with each polygon of a face
    std::vector<int32_t> Candidates;   // faces whose boxes overlap the one at hand
    std::vector<TSortedCross> Sorted;  // the crossings of a face in order along the polygon
    std::vector<double> Cuts;          // pierce positions of the stretch at hand
    std::vector<double> Bounds;        // the pieces between them
    std::vector<std::pair<double, double>> Runs;    // pieces of a line along a face's outline
    std::vector<TPierceSample> Samples;             // points along a stretch and their sides of a plane
    TMask Stretches{1.0};                           // what one face hides of the polygon at hand
    TMask Merged;                                   // a mask being united
    std::vector<TXY> LineWork;                      // the line at hand in working units
    std::vector<std::pair<double, double>> Hidden;  // intervals of the line at hand that faces hide
    std::vector<TRing> RingsF, RingsG;              // the outlines of two faces that may meet
    std::vector<TSegment3> Segments;                // where they meet
    std::vector<THbufferLine> Found;                // intersection lines, in the order of their faces
    TExtent2 Extent;                                // of the points this thread projected
    // Break checks: on one thread straight to the buffer's CheckBreak; on several counted in Due
    // for the crew, which then stops the thread through Control.
    TkvHiddenbuffer *Buffer = nullptr;
    TCrewControl *Control = nullptr;
    int64_t Due = 0;
    bool Stop();
    // Hands the counted checks to the crew.
    void ReportDue();
  };
  // Masks polygon i against every overlapping front face other than its own; false when a break
  // request stopped it.
  bool MaskPolygon(int32_t i, const TFaceLayout &faces, TComputeThread &ct);
  // Hidden stretches of polygon i against one occluding face, whose polygons' crossings with i are
  // in ct.Lists[0 .. listCount), merged into i's mask.
  void BuildMask(int32_t i, int32_t face, TComputeThread &ct, int32_t listCount);
  void LayOutFaces(TFaceLayout &faces);
  // Runs body over ranges that together make up [0, count), on the computation's threads when
  // there are several (no break checks).
  void InRanges(size_t count, const std::function<void(size_t first, size_t last)> &body);
  // Runs unit(k, ct) for k in [0, count): on the calling thread in order when one thread is to do
  // it, otherwise on a crew of threads, each with its own TComputeThread. unit returns false to
  // stop; so does a break request. Returns false when stopped.
  bool ForEachUnit(int32_t count, int32_t chunk,
                   const std::function<bool(int32_t k, TComputeThread &ct)> &unit);
  // Masks every polygon against every overlapping front face other than its own; false when a
  // break request stopped it.
  bool MaskPolygons(const TFaceLayout &faces);
  // The segments where front face f passes through the front faces after it among ct.Candidates
  // (the faces whose boxes overlap f's), added to ct.Found.
  void IntersectFace(int32_t f, const TFaceLayout &faces, TComputeThread &ct);
  // Moves the segments the threads found into the intersection lines, in the order of their first
  // face (then as found), and releases the threads' lists.
  void GatherIntersectionLines();
  void ReleaseFoundLines();
  // Adds to ct.Hidden the intervals of line l (in working units in ct.LineWork) that the face of
  // polygons face .. faceEnd - 1 hides.
  void HideLineBehindFace(int32_t l, int32_t face, int32_t faceEnd, TComputeThread &ct);
  // Masks every line against every front face whose box meets the line's; false when stopped.
  bool MaskLines(const TFaceLayout &faces);

  // A polygon's projected outline in working units, valid during a computation.
  struct TWorkPolygon {
    int32_t First;  // index of its first point in workPoints_
    int32_t Count;
    double Area2;  // twice the signed area
    TXYBox Box;    // padded as BoxExtend pads
    // The box within which an edge of the polygon can meet another edge; from the layout of the
    // faces on, a contour's holds its whole face's box for pruning.
    TXYBox ReachBox;
    // What the depth tests need of the polygon, copied here so that a computation walks one
    // contiguous array instead of the scattered polygon records.
    const TXyz *Points3D;  // the stored 3D points
    int32_t Count3D;
    int8_t Orientation;
    bool IsHole;
    // +1 when the viewer lies on the side of the plane its normal points to, -1 on the other side,
    // 0 when the view does not tell (or is the caller's own).
    int16_t ViewerSide;
    TXyz PlanePoint, PlaneNormal;  // the plane's origin and unit normal
    // How far the polygon's own points lie from that plane, in working units: a polygon given with
    // rounded coordinates is flat only to their precision.
    double Flatness;
  };
  // Whether every point of the face of polygons face .. end - 1 lies clearly behind the plane of
  // polygon i, as seen from the viewer: such a face cannot hide any of i.
  bool FaceBehind(int32_t face, int32_t end, int32_t i) const;
  bool WorkFront(int32_t i) const {
    const int32_t o = work_[static_cast<size_t>(i)].Orientation;
    return (o > 0 && ClockWise) || (o < 0 && !ClockWise);
  }
  const TXY *WorkPoints(int32_t i) const { return workPoints_.data() + work_[static_cast<size_t>(i)].First; }
  // The point of polygon i's working outline at position pos (taken modulo its edges).
  TXY WorkPointAt(int32_t i, double pos) const;
  // Depth tolerance in caller units: a distance from a plane below it counts as zero.
  double DepthTolerance() const { return GeoTolerance / depthScale_; }
  // The tolerance, in working units, of a distance from polygon p's plane: a point that near it lies
  // on the polygon's plane as far as the polygon's own points tell, and is not hidden by it.
  double PlaneTie(int32_t p) const {
    return std::max(GeoTolerance, 2 * work_[static_cast<size_t>(p)].Flatness);
  }
  // The same in caller units.
  double PlaneTieCaller(int32_t p) const { return PlaneTie(p) / depthScale_; }

  std::vector<std::unique_ptr<THbufferItem>> items_;
  TScratchArray<TWorkPolygon> work_;  // every field is set before it is read
  TScratchArray<TXY> workPoints_;
  std::vector<TComputeThread> threads_;  // the threads' scratch, kept from one computation to the next
  double depthScale_ = 1;                // distances in caller units times this are in working units
  double orientBound_ = 0;               // OrientationErrorBound of the working outlines
  TExtent3 extent3_;                     // of every stored polygon point
  TExtent3 lineExtent3_;                 // of every point of the caller's lines
  TWorkFrame frame_;                     // projected points to working units, for the current computation
  std::vector<THbufferLine> lines_;
  std::vector<THbufferLine> intersections_;
  TExtent2 extent2_;  // of every projected point of the current computation
  TRejectReason lastReject_ = TRejectReason::kNone;
};

}  // namespace kv
