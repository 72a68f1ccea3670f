// How a drawing is put on the page: size, margins, strokes, colours and layers.
#pragma once

#include <string>

namespace vislin {

// A page size in millimetres; {0, 0} is no fixed page.
struct TPageSize {
  double widthMm = 0;
  double heightMm = 0;
};

// How the lines are split into layers (SVG groups, DXF layers, HPGL pens).
enum class TLayers {
  kVisibility,  // "visible" and "hidden"
  kKind,        // one layer per stroke kind and visibility: "visible silhouette", "hidden crease", ...
};

struct TStyle {
  double widthMm = 180;           // page width; the height follows the drawing's proportions
  double marginMm = 5;            // free border around the drawing
  double visibleStrokeMm = 0.35;  // stroke width of visible lines
  double hiddenStrokeMm = 0.18;   // stroke width of hidden lines
  std::string visibleColor = "#000000";
  std::string hiddenColor = "#999999";
  bool showHidden = false;
  bool dashHidden = true;  // hidden lines dashed
  double dpi = 150;        // raster resolution of PNG output
  std::string title;       // document title (the input file name)
  // A fixed page (PageSizeOf gives the usual ones): the drawing is fitted inside its margins and
  // centred on it, and widthMm is not used. {0, 0}: the page is widthMm wide and as tall as the
  // drawing needs.
  TPageSize page;
  TLayers layers = TLayers::kVisibility;
};

}  // namespace vislin
