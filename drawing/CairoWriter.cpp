/*
 * Draws a TDrawing's hidden and visible polylines with cairo, on an image surface or a PDF stream
 * surface, in a user space scaled so that one unit is a millimetre of the page. Each writer first
 * runs PrepareLayout, so a bad style or color throws before any surface exists; the Check
 * functions run only that step, plus the pixel limit for PNG. Output bytes pass through WriteBytes
 * into a TByteSink, and an exception from the sink is kept there and rethrown by CheckStream after
 * cairo returns.
 */
#include "CairoWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

#include "PageLayout.h"

namespace vislin {

const bool kHaveCairo = true;

void RequireCairo(TOutputFormat) {}
namespace {

struct TSurfaceFree {
  void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct TContextFree {
  void operator()(cairo_t *c) const { cairo_destroy(c); }
};
using TSurface = std::unique_ptr<cairo_surface_t, TSurfaceFree>;
using TContext = std::unique_ptr<cairo_t, TContextFree>;

// Any status other than success becomes a runtime_error reading "what: cairo's status text".
void Check(cairo_status_t status, const char *what) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string(what) + ": " + cairo_status_to_string(status));
}

// The stream every cairo output goes through: the sink, and the first failure of writing to it
// (thrown again once cairo has returned, rather than through cairo's own frames).
struct TCairoStream {
  TByteSink *sink;
  std::exception_ptr failure;
};

// Once a failure is kept, later calls return a write error without touching the sink, so only the
// first exception is kept.
cairo_status_t WriteBytes(void *closure, const unsigned char *data, unsigned int length) {
  auto *stream = static_cast<TCairoStream *>(closure);
  if (stream->failure) return CAIRO_STATUS_WRITE_ERROR;
  try {
    stream->sink->Write(reinterpret_cast<const char *>(data), length);
  } catch (...) {
    stream->failure = std::current_exception();
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Throws the stream's failure, if any, else checks status like Check.
void CheckStream(const TCairoStream &stream, cairo_status_t status, const char *what) {
  // The kept failure takes precedence over status, since cairo reports it only as a generic write
  // error.
  if (stream.failure) std::rethrow_exception(stream.failure);
  Check(status, what);
}

void SetColor(cairo_t *cr, const std::string &text) {
  const TRgb c = ParseColor(text);
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Width and dash are set once per layer, and each finite run of a polyline is stroked as a path of
// its own.
void StrokeLayer(cairo_t *cr, const TPolylines &lines, const TPageLayout &layout, double strokeMm,
                 bool dashed) {
  cairo_set_line_width(cr, strokeMm);
  if (dashed) {
    const double dashes[] = {kDashOnMm, kDashOffMm};
    cairo_set_dash(cr, dashes, 2, 0);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  // One stroke per polyline, as the SVG has one element per polyline: the dash pattern restarts at
  // each of them in both.
  for (const TPolyline &line : lines) {
    ForEachFiniteRun(line, [&](const TXY *points, size_t count) {
      for (size_t i = 0; i < count; ++i) {
        const TXY p = layout.ToPage(points[i]);
        if (i == 0)
          cairo_move_to(cr, p.x, p.y);
        else
          cairo_line_to(cr, p.x, p.y);
      }
      cairo_stroke(cr);
    });
  }
}

// Draws the page on a context whose user space is millimetres from the top left of the page.
void DrawPage(cairo_t *cr, const TDrawing &drawing, const TStyle &style, const TPageLayout &layout) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Hidden lines go down first, so visible lines drawn later lie over them where they cross.
  if (style.showHidden) {
    SetColor(cr, style.hiddenColor);
    StrokeLayer(cr, drawing.hidden, layout, style.hiddenStrokeMm, style.dashHidden);
  }
  SetColor(cr, style.visibleColor);
  StrokeLayer(cr, drawing.visible, layout, style.visibleStrokeMm, false);
  // cairo keeps an error on the context, so one check after all the drawing catches a failure of
  // any earlier call.
  Check(cairo_status(cr), "cairo could not draw the page");
}

// Checks the style and colors before any surface is made.
TPageLayout PrepareLayout(const TDrawing &drawing, const TStyle &style) {
  CheckStyle(style);
  ParseColor(style.visibleColor);
  ParseColor(style.hiddenColor);
  return MakePageLayout(drawing, style);
}

// The image size of a PNG in pixels; throws for a resolution or size PNG output cannot have.
void PngPixels(const TPageLayout &layout, const TStyle &style, double &widthPx, double &heightPx) {
  if (!std::isfinite(style.dpi) || style.dpi <= 0)
    throw std::runtime_error("invalid resolution: the dpi must be a positive number");
  const double pixelsPerMm = style.dpi / kMmPerInch;
  // For example, a 210 mm wide page at 300 dpi gives 210 × 300 / 25.4 = 2480.3, rounded to 2480
  // pixels; a page under half a pixel wide still gets 1.
  widthPx = std::max(1.0, std::round(layout.pageWidthMm * pixelsPerMm));
  heightPx = std::max(1.0, std::round(layout.pageHeightMm * pixelsPerMm));
  // cairo refuses images beyond 32767 pixels a side; say so in pixels rather than "invalid size".
  constexpr double kMaxPixels = 32767;
  if (widthPx > kMaxPixels || heightPx > kMaxPixels)
    throw std::runtime_error("the image would be " + FormatNumber(widthPx) + " x " + FormatNumber(heightPx) +
                             " pixels, more than the 32767 a side PNG output supports; lower the "
                             "resolution or the page width");
}

}  // namespace

void CheckPng(const TDrawing &drawing, const TStyle &style) {
  double widthPx, heightPx;
  PngPixels(PrepareLayout(drawing, style), style, widthPx, heightPx);
}

void CheckPdf(const TDrawing &drawing, const TStyle &style) {
  PrepareLayout(drawing, style);
}

void WritePng(const TDrawing &drawing, const TStyle &style, TByteSink &out) {
  const TPageLayout layout = PrepareLayout(drawing, style);
  double widthPx, heightPx;
  PngPixels(layout, style, widthPx, heightPx);
  const double pixelsPerMm = style.dpi / kMmPerInch;
  TSurface surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(widthPx), static_cast<int>(heightPx)));
  Check(cairo_surface_status(surface.get()), "cairo could not make the image");
  TContext cr(cairo_create(surface.get()));
  Check(cairo_status(cr.get()), "cairo could not make the image");
  // White is painted over the whole surface before the millimetre scale is set, and it becomes the
  // image's background.
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_scale(cr.get(), pixelsPerMm, pixelsPerMm);
  DrawPage(cr.get(), drawing, style, layout);
  // The context is released and the surface flushed so that every stroke is in the pixels before
  // encoding.
  cr.reset();
  cairo_surface_flush(surface.get());
  TCairoStream stream{&out, nullptr};
  CheckStream(stream, cairo_surface_write_to_png_stream(surface.get(), WriteBytes, &stream),
              "cairo could not encode the PNG");
  // The encoder's last bytes may still sit in the sink's buffer; this flush hands them on.
  out.Flush();
}

void WritePdf(const TDrawing &drawing, const TStyle &style, TByteSink &out) {
  const TPageLayout layout = PrepareLayout(drawing, style);
  const double pointsPerMm = kPointsPerInch / kMmPerInch;
  TCairoStream stream{&out, nullptr};
  // The PDF surface writes through WriteBytes as it works, so a sink failure can show up at any
  // later CheckStream.
  TSurface surface(cairo_pdf_surface_create_for_stream(WriteBytes, &stream, layout.pageWidthMm * pointsPerMm,
                                                       layout.pageHeightMm * pointsPerMm));
  CheckStream(stream, cairo_surface_status(surface.get()), "cairo could not make the PDF");
  if (!style.title.empty())
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, CleanText(style.title).c_str());
  TContext cr(cairo_create(surface.get()));
  CheckStream(stream, cairo_status(cr.get()), "cairo could not make the PDF");
  cairo_scale(cr.get(), pointsPerMm, pointsPerMm);
  DrawPage(cr.get(), drawing, style, layout);
  cairo_show_page(cr.get());
  CheckStream(stream, cairo_status(cr.get()), "cairo could not make the PDF");
  cr.reset();
  // Finishing writes the rest of the PDF, and a sink failure during it is caught by the next
  // check.
  cairo_surface_finish(surface.get());
  CheckStream(stream, cairo_surface_status(surface.get()), "cairo could not write the PDF");
  out.Flush();
}

// The file is collected whole in memory through a string sink.
std::string RenderPng(const TDrawing &drawing, const TStyle &style) {
  std::string bytes;
  TByteSink out(&bytes);
  WritePng(drawing, style, out);
  return bytes;
}

std::string RenderPdf(const TDrawing &drawing, const TStyle &style) {
  std::string bytes;
  TByteSink out(&bytes);
  WritePdf(drawing, style, out);
  return bytes;
}

}  // namespace vislin
