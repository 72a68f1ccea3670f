// How a drawing is put on the page: size, margins, strokes and colours.
#pragma once

#include <string>

namespace vislin {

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
};

}  // namespace vislin
