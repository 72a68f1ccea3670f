// The layers a drawing is split into for the formats that keep them apart (SVG groups, DXF layers,
// HPGL pens): by visibility, or by stroke kind and visibility (TStyle::layers).
#pragma once

#include <string>
#include <vector>

#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Style.h"

namespace vislin {

// Number of stroke kinds (TStrokeKind runs from 0 to kStrokeKinds - 1).
constexpr int kStrokeKinds = 6;

// The kind of the polyline; a value outside TStrokeKind counts as an edge.
inline TStrokeKind KindOf(const TPolyline &line) {
  return static_cast<int>(line.kind) < kStrokeKinds ? line.kind : TStrokeKind::kEdge;
}

// The name of a stroke kind as labels show it: "edge", "boundary", "silhouette", "crease",
// "intersection", "line".
const char *StrokeKindName(TStrokeKind kind);

struct TLayer {
  bool visible = true;
  bool byKind = false;  // false: every polyline of its visibility
  TStrokeKind kind = TStrokeKind::kEdge;

  // Whether the polyline (of this layer's visibility) belongs here.
  bool Holds(const TPolyline &line) const { return !byKind || KindOf(line) == kind; }
  // "visible", "hidden", or with the kind "visible silhouette": the SVG layer's label.
  std::string Label() const;
  // The label as an XML id: "visible", "hidden-crease".
  std::string Id() const;
  // The label as a DXF layer name: "VISIBLE", "HIDDEN_CREASE".
  std::string DxfName() const;
  // The HPGL pen: 1 visible, 2 hidden; by kind, 2k + 1 for the visible and 2k + 2 for the hidden
  // strokes of kind number k (edge 1/2, boundary 3/4, silhouette 5/6, crease 7/8, intersection
  // 9/10, line 11/12).
  int Pen() const;
};

// The layers of the drawing in the order they are drawn, hidden ones (only when style.showHidden)
// under the visible ones. By visibility there are always a visible layer and, when shown, a hidden
// one; by kind there is one for each kind the polylines of that visibility have, in the order of
// TStrokeKind.
std::vector<TLayer> LayersOf(const TDrawing &drawing, const TStyle &style);

}  // namespace vislin
