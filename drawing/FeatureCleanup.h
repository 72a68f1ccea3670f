// Feature edges cleaned up as a draughtsman would draw them: outlines that the mesh breaks into
// pieces drawn as one stroke, and the small silhouette ticks of a zig-zagging mesh silhouette left
// out, while the lines of a part with long edges stay as they are.
#pragma once

#include <vector>

#include "StopCheck.h"
#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/View.h"

namespace vislin {

// One layer of joined feature strokes (boundaries, silhouettes, creases, intersections, lines),
// cleaned:
// 1. Where the end of a stroke lies inside another stroke (a T-junction: a silhouette that passes
//    behind a face ends on that face's outline), the other stroke is cut there, so that the lines
//    meeting at the point can be joined.
// A free end, in the rules below, is one where a line really ends on the drawing: no other piece
// of the layer ends there, no stroke of the layer passes there (a corner inside a stroke that
// several edges were joined into counts as two pieces meeting), no line of otherLayer passes there
// (a hidden line comes out from behind a face there and goes on visible), and it is none of
// cutEnds, the points where a face in front cuts a line off inside a mesh edge or the edge of the
// field of view cuts it. So a line of a part with long edges that something in front of it cuts
// short keeps its ends, however short the stretch left between them; only an end at a mesh vertex
// where the line stops on the surface itself (a zig-zagging silhouette turning back behind the
// mesh) can be free.
// 2. Ticks are left out: a silhouette piece shorter than tickLength with a free end whose other
//    end is free too or lies at a junction of three or more pieces. Where a zig-zagging mesh
//    silhouette crosses itself, the outline goes on along the crossing piece, and what is left of
//    that piece inside the outline is such a tick; taking it away leaves every other line as it
//    was. The shortest pieces go first, and a junction that
//    loses a piece has one piece fewer for the next, so of two stubs only one can go. tickLength
//    0 keeps every piece (and bridges no gap).
// 2b. Small gaps are bridged: two free ends at most tickLength / 4 apart, of pieces of the same kind
//    that go on into each other (turning by at most 30 degrees from one into the other, the gap
//    lying ahead of both), get a piece between them. Nothing in the drawing explains such a gap (a line
//    passing behind an outline ends on it, so its end is not free): the silhouette ducks behind a fold of the
//    mesh.
// 2c. Doubled strands are left out: a piece every point of which lies within tickLength / 8 (and
//    within an eighth of its own length) of longer pieces running the same way (turning by at most
//    30 degrees) adds nothing on paper, when each of its ends is free or branches off such a line
//    at a shallow angle; the longer line stays. Where a noisy mesh's silhouette runs in strands
//    side by side, one strand is drawn; a line joining two others, or meeting them at a wide
//    angle, stays however close it lies.
// 2d. Isolated specks are left out: a piece shorter than tickLength with both ends free, of any
//    of the kinds boundary, silhouette and crease, and a loop of pieces meeting only each other
//    shorter than tickLength / 8.
// 3. The pieces are joined again at their ends: where two pieces meet, they are joined when they
//    are of the same kind, or of different kinds going on smoothly (turning by at most 30
//    degrees: a silhouette running on into a crease); where more meet, the two that go on most
//    smoothly are joined first (turning by at most 60 degrees), so that a line passing a
//    T-junction stays one stroke and the line ending on it stays another. A stroke of pieces of
//    several kinds has the kind of the longest part of it.
// Ends closer than tolerance are one point. 3D points, when the strokes carry them, are kept; the
// point where a stroke is cut gets the point of its 3D segment that view3d (the view of the
// drawing) projects there, or the one at the same fraction without it. Polylines with points that
// are not finite are passed through as they are. The result depends only on the input.
// otherLayer, when given, holds the lines of the drawing's other layer (the visible ones, when
// cleaning hidden lines); cutEnds, when given, the points where lines are cut off (FeatureDrawing
// finds them in the engine's masks). Neither is needed for a drawing that shows no occlusion.
// stop, when given, counts the work done and asks the caller's callbacks now and then; when they
// ask for a stop, the result is empty (stop->Stopped() tells it from a result without strokes).
// The work grows with the number and length of the segments, near linearly, whatever the spread
// of their lengths.
TPolylines CleanFeatureStrokes(const TPolylines &strokes, double tickLength, double tolerance,
                               const TView *view3d = nullptr, const TPolylines *otherLayer = nullptr,
                               const std::vector<TXY> *cutEnds = nullptr, TStopCheck *stop = nullptr);

// The mean length of the polygons' projected edges, the scale of the mesh on the drawing
// (0 for no polygons).
double MeanEdgeLength(const TPolygonResults &polygons);

}  // namespace vislin
