/*
 * Writes a drawing as an SVG document. WriteSvg checks the style and page layout, then writes the
 * XML header and an svg element sized in millimetres. It then writes one Inkscape layer group per
 * layer from LayersOf, and WriteLayer fills each group with polylines mapped to the page by the
 * layout. RenderSvg runs WriteSvg into a string, and CheckSvg runs the same checks without
 * writing.
 */
#include "SvgWriter.h"

#include "Layers.h"
#include "PageLayout.h"

namespace vislin {
namespace {

void WritePoints(TByteSink &out, const TPageLayout &layout, const TXY *points, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TXY p = layout.ToPage(points[i]);
    // Room covers the worst case of one point: a separating space, two numbers and the comma. Only
    // the first point gets no leading space.
    char *at = out.Room(2 * kMaxNumberLength + 2);
    if (i > 0) *at++ = ' ';
    at = WriteNumber(at, p.x);
    *at++ = ',';
    out.Commit(WriteNumber(at, p.y));
  }
}

// Only the lines that layer.Holds accepts are written. Each run of finite points becomes its own
// polyline element, so a non-finite point splits a line in two.
void WriteLayer(TByteSink &out, const TLayer &layer, const TPolylines &lines, const TPageLayout &layout,
                const std::string &color, double strokeMm, bool dashed) {
  std::string head = "<g id=\"";
  head += layer.Id();
  head += "\" inkscape:groupmode=\"layer\" inkscape:label=\"";
  head += layer.Label();
  // The colour is parsed and formatted again rather than copied, so the attribute carries
  // FormatColor's form of it.
  head += "\" fill=\"none\" stroke=\"" + FormatColor(ParseColor(color)) + "\" stroke-width=\"";
  AppendNumber(head, strokeMm);
  head += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
  if (dashed) {
    head += " stroke-dasharray=\"";
    AppendNumber(head, kDashOnMm);
    head += ' ';
    AppendNumber(head, kDashOffMm);
    head += '"';
  }
  head += ">\n";
  out.Write(head);
  static const char kOpen[] = "<polyline points=\"";
  static const char kClose[] = "\"/>\n";
  for (const TPolyline &line : lines) {
    if (!layer.Holds(line)) continue;
    ForEachFiniteRun(line, [&](const TXY *points, size_t count) {
      // The sizeof minus one drops the arrays' terminating NUL.
      out.Write(kOpen, sizeof kOpen - 1);
      WritePoints(out, layout, points, count);
      out.Write(kClose, sizeof kClose - 1);
    });
  }
  out.Write("</g>\n", 5);
}

}  // namespace

std::string EscapeXml(const std::string &text) {
  const std::string clean = CleanText(text);
  std::string out;
  // The reserve is only a lower bound: each escaped character grows to between four and six bytes.
  out.reserve(clean.size());
  for (char c : clean) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void CheckSvg(const TDrawing &drawing, const TStyle &style) {
  CheckStyle(style);
  MakePageLayout(drawing, style);
  ParseColor(style.visibleColor);
  ParseColor(style.hiddenColor);
}

void WriteSvg(const TDrawing &drawing, const TStyle &style, TByteSink &out) {
  // All checks run before the first byte reaches out, so a bad style leaves the sink untouched.
  CheckStyle(style);
  const TPageLayout layout = MakePageLayout(drawing, style);
  // Colors are checked up front so that an invalid one fails even when its layer is not drawn.
  ParseColor(style.visibleColor);
  ParseColor(style.hiddenColor);

  std::string head;
  head += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  head +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" version=\"1.1\" width=\"";
  AppendNumber(head, layout.pageWidthMm);
  head += "mm\" height=\"";
  AppendNumber(head, layout.pageHeightMm);
  head += "mm\" viewBox=\"0 0 ";
  AppendNumber(head, layout.pageWidthMm);
  head += ' ';
  AppendNumber(head, layout.pageHeightMm);
  head += "\">\n<title>" + EscapeXml(style.title) + "</title>\n";
  out.Write(head);
  for (const TLayer &layer : LayersOf(drawing, style)) {
    // Visible layers draw drawing.visible and are never dashed. The other layers draw
    // drawing.hidden with the hidden colour and stroke, dashed only when style.dashHidden is set.
    if (layer.visible)
      WriteLayer(out, layer, drawing.visible, layout, style.visibleColor, style.visibleStrokeMm, false);
    else
      WriteLayer(out, layer, drawing.hidden, layout, style.hiddenColor, style.hiddenStrokeMm,
                 style.dashHidden);
  }
  out.Write("</svg>\n", 7);
  out.Flush();
}

std::string RenderSvg(const TDrawing &drawing, const TStyle &style) {
  std::string text;
  TByteSink out(&text);
  // WriteSvg flushes the sink at its end, so text is complete by the time it is returned.
  WriteSvg(drawing, style, out);
  return text;
}

}  // namespace vislin
