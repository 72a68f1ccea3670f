// A finished drawing: visible and hidden polylines in drawing-plane units (y up), and how to render
// it.
#pragma once

#include <string>
#include <vector>

#include "vislin.h"

namespace vd {

struct TPolyline {
  std::vector<TXY> points;  // at least two
};

struct TDrawing {
  std::vector<TPolyline> visible;
  std::vector<TPolyline> hidden;  // drawn only when TStyle::showHidden is set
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
};

enum class TOutputFormat { kSvg, kPng, kPdf };

}  // namespace vd
