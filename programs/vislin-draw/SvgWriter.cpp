/*
 * Renders a drawing's visible and hidden polylines as an SVG document sized in millimetres, each
 * set in its own Inkscape layer group. RenderSvg checks the style and both colours, builds the
 * page layout, and writes a header whose width, height and viewBox use the same numbers, so one
 * user unit is one millimetre. It then appends the hidden layer, if shown, and the visible layer.
 * AppendLayer puts the stroke settings on the group and writes one polyline element for each run
 * that ForEachFiniteRun yields, with every point mapped to the page through the layout. EscapeXml
 * prepares the title for element content.
 */
#include "SvgWriter.h"

#include "PageLayout.h"

namespace vd {
namespace {

// Writes the points as "x,y" pairs separated by single spaces, the form of the SVG points
// attribute; two points give "1,2 3,4".
void AppendPoints(std::string &out, const TPageLayout &layout, const TXY *points, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TXY p = layout.ToPage(points[i]);
    if (i > 0) out += ' ';
    AppendNumber(out, p.x);
    out += ',';
    AppendNumber(out, p.y);
  }
}

// The stroke attributes sit on the group, so every polyline inside inherits them. fill="none"
// keeps open polylines from being filled. The colour goes through ParseColor and then FormatColor,
// so the file always holds FormatColor's form of it.
void AppendLayer(std::string &out, const char *name, const std::vector<TPolyline> &lines,
                 const TPageLayout &layout, const std::string &color, double strokeMm, bool dashed) {
  out += "<g id=\"";
  out += name;
  out += "\" inkscape:groupmode=\"layer\" inkscape:label=\"";
  out += name;
  out += "\" fill=\"none\" stroke=\"" + FormatColor(ParseColor(color)) + "\" stroke-width=\"";
  AppendNumber(out, strokeMm);
  out += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
  if (dashed) {
    out += " stroke-dasharray=\"";
    AppendNumber(out, kDashOnMm);
    out += ' ';
    AppendNumber(out, kDashOffMm);
    out += '"';
  }
  out += ">\n";
  for (const TPolyline &line : lines) {
    // A line can yield several runs, and each run becomes a separate polyline element.
    ForEachFiniteRun(line, [&](const TXY *points, size_t count) {
      out += "<polyline points=\"";
      AppendPoints(out, layout, points, count);
      out += "\"/>\n";
    });
  }
  out += "</g>\n";
}

}  // namespace

// CleanText runs first, so the entities added below are never changed by it. Each of the five XML
// special characters becomes its entity, and every other character is copied. The reserve is only
// a lower bound: entities make the output longer.
std::string EscapeXml(const std::string &text) {
  const std::string clean = CleanText(text);
  std::string out;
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

std::string RenderSvg(const TDrawing &drawing, const TStyle &style) {
  CheckStyle(style);
  const TPageLayout layout = MakePageLayout(drawing, style);
  // Colors are checked up front so that an invalid one fails even when its layer is not drawn.
  ParseColor(style.visibleColor);
  ParseColor(style.hiddenColor);

  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  out +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" version=\"1.1\" width=\"";
  AppendNumber(out, layout.pageWidthMm);
  out += "mm\" height=\"";
  AppendNumber(out, layout.pageHeightMm);
  out += "mm\" viewBox=\"0 0 ";
  AppendNumber(out, layout.pageWidthMm);
  out += ' ';
  AppendNumber(out, layout.pageHeightMm);
  out += "\">\n<title>" + EscapeXml(style.title) + "</title>\n";
  // The hidden layer comes first in document order, so the visible strokes written after it paint
  // over it.
  if (style.showHidden)
    AppendLayer(out, "hidden", drawing.hidden, layout, style.hiddenColor, style.hiddenStrokeMm,
                style.dashHidden);
  AppendLayer(out, "visible", drawing.visible, layout, style.visibleColor, style.visibleStrokeMm, false);
  out += "</svg>\n";
  return out;
}

}  // namespace vd
