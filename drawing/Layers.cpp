/*
 * Names stroke kinds and layers for the writers and lists a drawing's layers, by visibility alone
 * or one for each stroke kind present, hidden layers first so that visible strokes are drawn over
 * them.
 */
#include "Layers.h"

namespace vislin {

const char *StrokeKindName(TStrokeKind kind) {
  switch (kind) {
    case TStrokeKind::kEdge:
      return "edge";
    case TStrokeKind::kBoundary:
      return "boundary";
    case TStrokeKind::kSilhouette:
      return "silhouette";
    case TStrokeKind::kCrease:
      return "crease";
    case TStrokeKind::kIntersection:
      return "intersection";
    case TStrokeKind::kLine:
      return "line";
  }
  // Reached only for a value outside the enumeration, which is named as an edge, as KindOf counts
  // it.
  return "edge";
}

std::string TLayer::Label() const {
  std::string label = visible ? "visible" : "hidden";
  if (byKind) label += std::string(" ") + StrokeKindName(kind);
  return label;
}

std::string TLayer::Id() const {
  std::string id = Label();
  for (char &c : id)
    if (c == ' ') c = '-';
  return id;
}

std::string TLayer::DxfName() const {
  std::string name = Label();
  for (char &c : name) c = c == ' ' ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

int TLayer::Pen() const {
  // Example: a hidden stroke of kind number 3 gives 2 * 3 + 2 = 8; without byKind the base is 0,
  // so the pens are 1 and 2.
  const int base = byKind ? 2 * static_cast<int>(kind) : 0;
  return base + (visible ? 1 : 2);
}

std::vector<TLayer> LayersOf(const TDrawing &drawing, const TStyle &style) {
  std::vector<TLayer> layers;
  for (const bool visible : {false, true}) {
    if (!visible && !style.showHidden) continue;
    if (style.layers == TLayers::kVisibility) {
      layers.push_back(TLayer{visible, false, TStrokeKind::kEdge});
      continue;
    }
    // Marks the kinds that occur, so that only they get a layer, listed in enumeration order
    // whatever the polylines' order.
    bool present[kStrokeKinds] = {};
    for (const TPolyline &line : visible ? drawing.visible : drawing.hidden)
      present[static_cast<int>(KindOf(line))] = true;
    for (int k = 0; k < kStrokeKinds; ++k)
      if (present[k]) layers.push_back(TLayer{visible, true, static_cast<TStrokeKind>(k)});
  }
  return layers;
}

}  // namespace vislin
