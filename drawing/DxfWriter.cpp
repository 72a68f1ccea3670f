/*
 * Writes a drawing as R12 DXF text, where every value is a group: a three-column code line
 * followed by a value line. The Group overloads and WriteCode do all the writing through the byte
 * sink's Room and Commit calls. WriteDxf first runs CheckDxf, so a bad style throws before any
 * byte is written. It then writes the header, the linetype and layer tables, and the entities, in
 * that order. Each layer's entities come from the visible or the hidden polylines, filtered by the
 * layer.
 */
#include "DxfWriter.h"

#include <vector>

#include "Layers.h"
#include "PageLayout.h"

namespace vislin {
namespace {

// Writes a group code (0 to 999) right-aligned in three columns and its line end at out; returns
// the end.
char *WriteCode(char *out, int code) {
  // Leading digits below the code's magnitude become spaces, so 5 gives "  5" and 70 gives " 70".
  out[0] = code >= 100 ? static_cast<char>('0' + code / 100) : ' ';
  out[1] = code >= 10 ? static_cast<char>('0' + code / 10 % 10) : ' ';
  out[2] = static_cast<char>('0' + code % 10);
  out[3] = '\n';
  return out + 4;
}

// Writes a group: its code on one line, its value on the next.
void Group(TByteSink &out, int code, const std::string &value) {
  // Asks for exactly the four bytes WriteCode fills (three columns and the newline), then commits
  // up to the end it returns.
  out.Commit(WriteCode(out.Room(4), code));
  out.Write(value);
  out.Put('\n');
}

void Group(TByteSink &out, int code, double value) {
  // One reservation covers the code, the longest number WriteNumber can write and the newline, so
  // the value goes straight into the sink without a temporary string.
  char *at = WriteCode(out.Room(4 + kMaxNumberLength + 1), code);
  at = WriteNumber(at, value);
  *at++ = '\n';
  out.Commit(at);
}

void Group(TByteSink &out, int code, int value) {
  Group(out, code, std::to_string(value));
}

// A point as its groups x (code), y (code + 10) and z (code + 20), z being 0.
void Point(TByteSink &out, int code, const TXY &p) {
  Group(out, code, p.x);
  Group(out, code + 10, p.y);
  Group(out, code + 20, 0.0);
}

// A header variable holding a point.
void PointVariable(TByteSink &out, const char *name, const TXY &p) {
  Group(out, 9, name);
  Point(out, 10, p);
}

void Linetype(TByteSink &out, const char *name, const char *description, const std::vector<double> &dashes) {
  Group(out, 0, "LTYPE");
  Group(out, 2, name);
  Group(out, 70, 0);
  Group(out, 3, description);
  Group(out, 72, 65);  // 'A': the alignment every linetype has
  Group(out, 73, static_cast<int>(dashes.size()));
  double length = 0;
  // The pattern length is the sum of absolute dash and gap lengths; {kDashOnMm, -kDashOffMm} gives
  // kDashOnMm + kDashOffMm, and the empty CONTINUOUS pattern gives 0.
  for (double d : dashes) length += d < 0 ? -d : d;
  Group(out, 40, length);
  for (double d : dashes) Group(out, 49, d);  // a dash is positive, a gap negative
}

void Layer(TByteSink &out, const std::string &name, int color, const char *linetype) {
  Group(out, 0, "LAYER");
  Group(out, 2, name);
  Group(out, 70, 0);
  Group(out, 62, color);
  Group(out, 6, linetype);
}

void WriteEntities(TByteSink &out, const TLayer &layer, const TPolylines &lines, const TPageLayout &layout) {
  const std::string name = layer.DxfName();
  for (const TPolyline &line : lines) {
    if (!layer.Holds(line)) continue;
    // Each finite run is written separately; a run of exactly two points becomes a LINE, any other
    // count a POLYLINE.
    ForEachFiniteRun(line, [&](const TXY *points, size_t count) {
      if (count == 2) {
        Group(out, 0, "LINE");
        Group(out, 8, name);
        Point(out, 10, layout.ToPageYUp(points[0]));
        Point(out, 11, layout.ToPageYUp(points[1]));
        return;
      }
      Group(out, 0, "POLYLINE");
      Group(out, 8, name);
      Group(out, 66, 1);  // vertices follow
      // The POLYLINE's own point is only a placeholder at the origin; the positions are in the
      // VERTEX entities.
      Point(out, 10, {0, 0});
      Group(out, 70, 0);  // open, 2D
      for (size_t i = 0; i < count; ++i) {
        Group(out, 0, "VERTEX");
        Group(out, 8, name);
        Point(out, 10, layout.ToPageYUp(points[i]));
      }
      Group(out, 0, "SEQEND");
      Group(out, 8, name);
    });
  }
}

}  // namespace

int NearestAci(const std::string &color) {
  const TRgb c = ParseColor(color);
  struct TAci {
    int index;
    TRgb rgb;
  };
  static const TAci kColors[] = {{1, {255, 0, 0}},    {2, {255, 255, 0}},   {3, {0, 255, 0}},
                                 {4, {0, 255, 255}},  {5, {0, 0, 255}},     {6, {255, 0, 255}},
                                 {7, {0, 0, 0}},      {7, {255, 255, 255}}, {8, {128, 128, 128}},
                                 {9, {192, 192, 192}}};
  // Starting bestDistance at -1 makes the first entry win the first comparison; the strict < keeps
  // the earlier entry on ties.
  int best = 7;
  long bestDistance = -1;
  for (const TAci &a : kColors) {
    const long dr = c.r - a.rgb.r, dg = c.g - a.rgb.g, db = c.b - a.rgb.b;
    // Squared RGB distance; for example 128,128,128 matches index 8 exactly, with distance 0.
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) best = a.index, bestDistance = distance;
  }
  return best;
}

void CheckDxf(const TDrawing &drawing, const TStyle &style) {
  CheckStyle(style);
  // The layout is built only for what it throws; the result is discarded here and rebuilt in
  // WriteDxf.
  MakePageLayout(drawing, style);
  ParseColor(style.visibleColor);
  ParseColor(style.hiddenColor);
}

void WriteDxf(const TDrawing &drawing, const TStyle &style, TByteSink &out) {
  CheckDxf(drawing, style);
  const TPageLayout layout = MakePageLayout(drawing, style);
  const std::vector<TLayer> layers = LayersOf(drawing, style);
  const TXY pageCorner{layout.pageWidthMm, layout.pageHeightMm};

  Group(out, 0, "SECTION");
  Group(out, 2, "HEADER");
  Group(out, 9, "$ACADVER");
  Group(out, 1, "AC1009");
  Group(out, 9, "$INSUNITS");
  Group(out, 70, 4);  // millimetres
  PointVariable(out, "$EXTMIN", {0, 0});
  PointVariable(out, "$EXTMAX", pageCorner);
  Group(out, 9, "$LIMMIN");
  Group(out, 10, 0.0);
  Group(out, 20, 0.0);
  Group(out, 9, "$LIMMAX");
  Group(out, 10, pageCorner.x);
  Group(out, 20, pageCorner.y);
  Group(out, 0, "ENDSEC");

  Group(out, 0, "SECTION");
  Group(out, 2, "TABLES");
  Group(out, 0, "TABLE");
  Group(out, 2, "LTYPE");
  Group(out, 70, 2);
  Linetype(out, "CONTINUOUS", "Solid line", {});
  Linetype(out, "HIDDEN", "Hidden __ __ __", {kDashOnMm, -kDashOffMm});
  Group(out, 0, "ENDTAB");
  Group(out, 0, "TABLE");
  Group(out, 2, "LAYER");
  // The table's entry count includes layer 0, which is written before the layers of LayersOf.
  Group(out, 70, static_cast<int>(layers.size()) + 1);
  Layer(out, "0", 7, "CONTINUOUS");
  const int visibleColor = NearestAci(style.visibleColor), hiddenColor = NearestAci(style.hiddenColor);
  for (const TLayer &layer : layers) {
    if (layer.visible)
      Layer(out, layer.DxfName(), visibleColor, "CONTINUOUS");
    else
      Layer(out, layer.DxfName(), hiddenColor, style.dashHidden ? "HIDDEN" : "CONTINUOUS");
  }
  Group(out, 0, "ENDTAB");
  Group(out, 0, "ENDSEC");

  Group(out, 0, "SECTION");
  Group(out, 2, "ENTITIES");
  // WriteEntities skips any polyline the layer does not hold, so each polyline lands only in the
  // layers that claim it.
  for (const TLayer &layer : layers)
    WriteEntities(out, layer, layer.visible ? drawing.visible : drawing.hidden, layout);
  Group(out, 0, "ENDSEC");
  Group(out, 0, "EOF");
  out.Flush();
}

std::string RenderDxf(const TDrawing &drawing, const TStyle &style) {
  std::string text;
  TByteSink out(&text);
  WriteDxf(drawing, style, out);
  return text;
}

}  // namespace vislin
