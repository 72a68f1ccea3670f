#include "HpglWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Layers.h"
#include "PageLayout.h"

namespace vislin {
namespace {

struct TPlotterPoint {
  int64_t x = 0, y = 0;
  bool operator==(const TPlotterPoint &o) const { return x == o.x && y == o.y; }
};

TPlotterPoint ToPlotter(const TPageLayout &layout, const TXY &p) {
  const TXY mm = layout.ToPageYUp(p);
  return {std::llround(mm.x * kHpglUnitsPerMm), std::llround(mm.y * kHpglUnitsPerMm)};
}

// Writes "x,y" at out; returns the end.
char *WritePoint(char *out, const TPlotterPoint &p) {
  out = std::to_chars(out, out + 24, p.x).ptr;
  *out++ = ',';
  return std::to_chars(out, out + 24, p.y).ptr;
}

// Writes a command of two letters with its points, "PD1,2,3,4;", on a line of its own.
void Command(TByteSink &out, const char *name, const TPlotterPoint *points, size_t count) {
  out.Write(name, 2);
  for (size_t i = 0; i < count; ++i) {
    char *at = out.Room(50);
    if (i > 0) *at++ = ',';
    out.Commit(WritePoint(at, points[i]));
  }
  out.Write(";\n", 2);
}

// Pen moves of one run of finite points: up to its start, down through the rest. path is room
// for the points in plotter units, kept from run to run.
void WriteRun(TByteSink &out, const TPageLayout &layout, const TXY *points, size_t count,
              std::vector<TPlotterPoint> &path) {
  path.clear();
  for (size_t i = 0; i < count; ++i) {
    const TPlotterPoint p = ToPlotter(layout, points[i]);
    if (path.empty() || !(p == path.back())) path.push_back(p);
  }
  Command(out, "PU", path.data(), 1);
  if (path.size() == 1) {
    Command(out, "PD", path.data(), 1);
    return;
  }
  for (size_t first = 1; first < path.size(); first += kHpglPointsPerPd)
    Command(out, "PD", path.data() + first, std::min(kHpglPointsPerPd, path.size() - first));
}

}  // namespace

void CheckHpgl(const TDrawing &drawing, const TStyle &style) {
  CheckStyle(style);
  MakePageLayout(drawing, style);
  ParseColor(style.visibleColor);
  ParseColor(style.hiddenColor);
}

void WriteHpgl(const TDrawing &drawing, const TStyle &style, TByteSink &out) {
  CheckHpgl(drawing, style);
  const TPageLayout layout = MakePageLayout(drawing, style);
  out.Write("IN;\n", 4);
  std::vector<TPlotterPoint> path;
  for (const TLayer &layer : LayersOf(drawing, style)) {
    bool penSelected = false;
    for (const TPolyline &line : layer.visible ? drawing.visible : drawing.hidden) {
      if (!layer.Holds(line)) continue;
      ForEachFiniteRun(line, [&](const TXY *points, size_t count) {
        if (!penSelected) {
          out.Write("SP" + std::to_string(layer.Pen()) + ";\n");
          penSelected = true;
        }
        WriteRun(out, layout, points, count, path);
      });
    }
  }
  out.Write("PU;SP0;\n", 8);
  out.Flush();
}

std::string RenderHpgl(const TDrawing &drawing, const TStyle &style) {
  std::string text;
  TByteSink out(&text);
  WriteHpgl(drawing, style, out);
  return text;
}

}  // namespace vislin
