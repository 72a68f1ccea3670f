// TComputation: one visibility computation of a buffer. It projects the stored points, takes the
// projected scene into working units, lays out the faces and masks every polygon and line against
// the front faces that overlap it, on the buffer's threads. It owns everything it works with (the
// working outlines, the face layout, the threads' scratch) and gives it all back when it ends;
// what it leaves in the buffer is the projected points, the windings, the masks and the
// intersection lines. The computation proper is in Visibility.cpp, its pierce points in
// Pierce.cpp, its lines in Lines.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "geometry/StandardView.h"
#include "geometry/XY.h"
#include "geometry/Xyz.h"
#include "hidden/BoxTree.h"
#include "hidden/CrossList.h"
#include "hidden/FaceIntersection.h"
#include "hidden/HiddenBuffer.h"
#include "hidden/Mask.h"
#include "hidden/ScratchArray.h"
#include "hidden/WorkCrew.h"
#include "hidden/WorkScale.h"

namespace kv {

class TComputation {
 public:
  explicit TComputation(TkvHiddenbuffer &buffer);
  TComputation(const TComputation &) = delete;
  TComputation &operator=(const TComputation &) = delete;
  // Runs the computation; false when a break request stopped it (the masks of the polygons it did
  // not reach then read as wholly visible).
  bool Run();

 private:
  // A point along a stretch: its offset from the stretch's start (in positions), its 3D point and
  // its signed distance from a plane.
  struct TPierceSample {
    double Along;
    TXyz Point;
    double Distance;
  };
  // The faces of a computation: each polygon's face, the front faces and a tree over their boxes.
  struct TFaceLayout {
    // Without holes every polygon is a face of its own, and the two arrays stay empty.
    std::vector<int32_t> FaceOfs;   // index of each polygon's face (its contour)
    std::vector<int32_t> FaceEnds;  // one past the last polygon of each polygon's face
    // The face of polygon i, and one past the last polygon of it.
    int32_t FaceOf(int32_t i) const { return FaceOfs.empty() ? i : FaceOfs[static_cast<size_t>(i)]; }
    int32_t FaceEnd(int32_t i) const { return FaceEnds.empty() ? i + 1 : FaceEnds[static_cast<size_t>(i)]; }
    std::vector<int32_t> FrontFaces;
    TBoxTree Tree;
  };
  // What one thread of a computation works with: scratch space that keeps its capacity from one
  // work unit to the next, and where its break checks go.
  // Aligned to a cache line so that no two threads write to one line.
  struct alignas(64) TComputeThread {
    std::vector<TCrossList> Lists;            // crossings of the polygon at hand with each polygon of a face
    std::vector<std::vector<TXY>> OutlinesB;  // the working outlines those lists read, when gathered
    std::vector<TXY> OutlineA;                // the working outline of the polygon at hand, when gathered
    std::vector<int32_t> Candidates;          // faces whose boxes overlap the one at hand
    std::vector<TSortedCross> Sorted;         // the crossings of a face in order along the polygon
    std::vector<double> Cuts;                 // pierce positions of the stretch at hand
    std::vector<double> Bounds;               // the pieces between them
    std::vector<std::pair<double, double>> Runs;    // pieces of a line along a face's outline
    std::vector<TPierceSample> Samples;             // points along a stretch and their sides of a plane
    TMask Mask;                                     // the mask of the polygon at hand
    std::vector<double> RunMasks;                   // the masks of the run of polygons at hand
    TMask Stretches{1.0};                           // what one face hides of the polygon at hand
    TMask Merged;                                   // a mask being united
    std::vector<TXY> LineWork;                      // the line at hand in working units
    std::vector<std::pair<double, double>> Hidden;  // intervals of the line at hand that faces hide
    std::vector<TRing> RingsF, RingsG;              // the outlines of two faces that may meet
    std::vector<std::vector<TXyz>> RingPoints;      // their 3D points, when gathered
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
  // A polygon's projected outline in working units, and what the tests need of it besides its
  // points, in one contiguous array that a computation walks instead of the store's records.
  struct TWorkPolygon {
    double Area2;  // twice the signed area
    // How far the polygon's own points lie from its plane, in working units: a polygon given with
    // rounded coordinates is flat only to their precision.
    double Flatness;
    // The box of its working points, rounded outwards to single precision; from the layout of the
    // faces on, a contour's holds its whole face's box for pruning (within the contour's box padded
    // by a working unit). Outlines meet only where their boxes overlap.
    TFloatBox ReachBox;
    int32_t Count;  // corners (closed); 0 when the polygon has no projected points
    int8_t Orientation;
    bool IsHole;
    // +1 when the viewer lies on the side of the plane its normal points to, -1 on the other side,
    // 0 when the view does not tell (or is the caller's own).
    int16_t ViewerSide;
  };

  // 1. Projection and the working scene.
  // Projects every stored point (when a projection is connected) and every line, then takes the
  // projected scene into working units and sets every polygon's winding from its working outline.
  void ProjectAll();
  // Computes the working outlines of every polygon from its projected points.
  void BuildWorkScene();
  void BuildWorkPolygon(int32_t i, TComputeThread &ct);
  // 2. The faces.
  void LayOutFaces();
  // 3. Masks.
  // Masks every polygon against every overlapping front face other than its own; false when a
  // break request stopped it. The masks go to the store.
  bool MaskPolygons();
  // Masks polygon i into ct.Mask; false when a break request stopped it.
  bool MaskPolygon(int32_t i, TComputeThread &ct);
  // Hidden stretches of polygon i against one occluding face, whose polygons' crossings with i are
  // in ct.Lists[0 .. listCount), merged into ct.Mask.
  void BuildMask(int32_t i, int32_t face, TComputeThread &ct, int32_t listCount);
  // Whether every point of the face of polygons face .. end - 1 lies clearly behind the plane of
  // polygon i, as seen from the viewer: such a face cannot hide any of i.
  bool FaceBehind(int32_t face, int32_t end, int32_t i) const;
  // Whether the stretch of polygon i between two crossings lies behind the occluder.
  bool DepthTest(int32_t i, const TSortedCross &c1, const TSortedCross &c2);
  // Whether polygon i as a whole lies behind the plane of polygon j.
  bool DepthTestWhole(int32_t i, int32_t j);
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
  // 4. Pierce points (Pierce.cpp).
  // Whether polygon i has points clearly on both sides of the plane of polygon j, or points on it
  // and points clearly off it.
  bool Straddles(int32_t i, int32_t j) const;
  // Whether the stretch of polygon i from from to to lies in the plane of polygon j (its ends and
  // the vertices between them within the plane's tie): a point on a face is not hidden by it.
  bool StretchOnPlane(int32_t i, int32_t j, double from, double to);
  // Positions along polygon i between from and to (the stretch running forward from from, through
  // position 0 if need be; from == to is the whole outline) where its outline passes through the
  // plane of polygon j: empty when it stays on one side. Found in 3D, placed by projecting the
  // point where the edge meets the plane. The positions come in the order of the stretch.
  void PiercePositions(int32_t i, int32_t j, double from, double to, std::vector<double> &out,
                       std::vector<TPierceSample> &samples);
  // Hides, in the temporary mask t, the pieces of the stretch of polygon i from from to to that
  // lie inside the face's projected area (the polygons of lists) and behind the plane of polygon j,
  // the stretch being cut at the positions cuts.
  void HidePieces(int32_t i, int32_t j, double from, double to, const std::vector<double> &cuts,
                  const std::vector<TCrossList> &lists, int32_t listCount, TMask &t,
                  std::vector<double> &bounds);
  // 5. Lines (Lines.cpp).
  // The segments where front face f passes through the front faces after it among ct.Candidates
  // (the faces whose boxes overlap f's), added to ct.Found.
  void IntersectFace(int32_t f, TComputeThread &ct);
  // Moves the segments the threads found into the buffer's intersection lines, in the order of
  // their first face (then as found).
  void GatherIntersectionLines();
  // Masks every line against every front face whose box meets the line's; false when stopped.
  bool MaskLines();
  // Adds to ct.Hidden the intervals of line l (in working units in ct.LineWork) that the face of
  // polygons face .. faceEnd - 1 hides.
  void HideLineBehindFace(int32_t l, int32_t face, int32_t faceEnd, TComputeThread &ct);

  // Threads.
  // Runs body over ranges that together make up [0, count), on the computation's threads when
  // there are several (no break checks).
  void InRanges(size_t count, const std::function<void(size_t first, size_t last)> &body);
  // Runs unit(k, ct) for k in [0, count): on the calling thread in order when one thread is to do
  // it, otherwise on a crew of threads, each with its own TComputeThread. unit returns false to
  // stop; so does a break request. Returns false when stopped.
  bool ForEachUnit(int32_t count, int32_t chunk,
                   const std::function<bool(int32_t k, TComputeThread &ct)> &unit);

  // Points.
  // The working outline of polygon i (closed, Count points): read in place when its corners are
  // consecutive points, otherwise gathered into scratch.
  const TXY *Outline(int32_t i, std::vector<TXY> &scratch) const;
  // The 3D points of polygon i in one run, likewise.
  const TXyz *Points3D(int32_t i, std::vector<TXyz> &scratch) const;
  const TXyz &Point3D(int32_t i, int32_t k) const { return store_.Point(i, k); }
  int32_t Count3D(int32_t i) const { return store_.CornerCount(i); }
  // The plane of polygon i: through its first point, with its unit normal.
  const TXyz &PlanePoint(int32_t i) const { return store_.Point(i, 0); }
  const TXyz &PlaneNormal(int32_t i) const { return store_.Normal(i); }
  // The point of polygon i's working outline at position pos (taken modulo its edges).
  TXY WorkPointAt(int32_t i, double pos) const;
  // Whether the face of contour i hides what lies behind it (and is not hidden entirely): a front
  // face, or any face when faces are two-sided.
  bool WorkFront(int32_t i) const {
    if (b_.TwoSided) return true;
    const int32_t o = work_[static_cast<size_t>(i)].Orientation;
    return (o > 0 && b_.ClockWise) || (o < 0 && !b_.ClockWise);
  }
  // The 3D point of polygon p at position t, through the view or the interpolation event.
  TXyz PolygonPoint(int32_t p, double t);
  // Signed distance of the point of polygon p at position t from the plane of polygon q, in
  // working units.
  double DistanceAt(int32_t p, int32_t q, double t);
  // Signed distance of the point of polygon p at position tp from the plane of polygon q taken
  // through a point of q's edge at position tq, in working units. Where the two points lie on one
  // line of sight (at a crossing of the outlines) this is their difference in depth: unlike a
  // distance from the plane through q's first point, it does not take up q's departure from
  // flatness, which a plane seen nearly edge-on magnifies many times along the line of sight.
  double DistanceAcross(int32_t p, double tp, int32_t q, double tq);
  // Projects a point through the standard view or OnProjection.
  void Project(const TXyz &p, TXY &q) const {
    if (view_ != nullptr)
      q = view_->Project(p);
    else
      b_.OnProjection(p, q);
  }
  bool CanProject() const { return view_ != nullptr || bool(b_.OnProjection); }
  // Projects a 3D point that belongs to no polygon.
  TXY ProjectPoint(const TXyz &p) const;
  // Signed distance of p from a plane in caller units, through the standard view or OnDistance;
  // 0 when neither is there.
  double PlaneDistance(const TXyz &p, const TXyz &planePoint, const TXyz &planeNormal) {
    if (view_ != nullptr) return view_->Distance(p, planePoint, planeNormal);
    return b_.OnDistance ? b_.OnDistance(b_, p, planePoint, planeNormal) : 0;
  }
  bool CanMeasure() const { return view_ != nullptr || bool(b_.OnDistance); }
  TXyz InterpolatePoint(const TXyz &a, const TXyz &b, double t);
  // Depth tolerance in caller units: a distance from a plane below it counts as zero.
  double DepthTolerance() const { return GeoTolerance / depthScale_; }
  // The tolerance, in working units, of a distance from polygon p's plane: a point that near it lies
  // on the polygon's plane as far as the polygon's own points tell, and is not hidden by it.
  double PlaneTie(int32_t p) const {
    return std::max(GeoTolerance, 2 * work_[static_cast<size_t>(p)].Flatness);
  }
  // The same in caller units.
  double PlaneTieCaller(int32_t p) const { return PlaneTie(p) / depthScale_; }

  TkvHiddenbuffer &b_;
  TPolygonStore &store_;
  // The buffer's built-in view as this computation takes it (null when the callbacks project): an
  // eye nearer the target than a billionth of the scene's extent is taken as that far.
  const TStandardView *view_ = nullptr;
  TStandardView ownView_;
  TScratchArray<TWorkPolygon> work_;  // per polygon; every field is set before it is read
  TScratchArray<TXY> workPoints_;     // per stored point, in working units
  std::vector<TComputeThread> threads_;
  TFaceLayout faces_;
  double depthScale_ = 1;   // distances in caller units times this are in working units
  double orientBound_ = 0;  // OrientationErrorBound of the working outlines
  TWorkFrame frame_;        // projected points to working units
  TExtent2 extent2_;        // of every projected point
};

}  // namespace kv
