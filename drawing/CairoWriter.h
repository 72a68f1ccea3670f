// PNG and PDF output through cairo, with the page layout, colors, stroke widths and dashes of the
// SVG output.
#pragma once

#include <string>

#include "ByteSink.h"
#include "vislin/drawing.h"
#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Style.h"

namespace vislin {

// Whether this build has cairo (VISLIN_CAIRO). Without it every function below throws
// std::runtime_error saying that PNG and PDF need cairo, before anything is written.
extern const bool kHaveCairo;
// Throws that refusal at once for a PNG or PDF output in a build without cairo (so that a command
// line is refused before any work); does nothing otherwise.
void RequireCairo(TOutputFormat format);

// The drawing as a PNG file's bytes: an antialiased image on a white background, style.dpi pixels
// per inch, so round(page width in inches * dpi) pixels wide (at least one pixel each way).
// Throws std::runtime_error for an invalid style or when cairo fails (an image beyond cairo's size
// limit, out of memory), with cairo's reason.
std::string RenderPng(const TDrawing &drawing, const TStyle &style);

// The drawing as a one-page PDF file's bytes, the page size in points taken from the layout in
// mm, style.title as the document title. Throws std::runtime_error like RenderPng.
std::string RenderPdf(const TDrawing &drawing, const TStyle &style);

// The same files written to out as cairo makes them (flushed at the end). A failure of out is
// thrown as out throws it.
void WritePng(const TDrawing &drawing, const TStyle &style, TByteSink &out);
void WritePdf(const TDrawing &drawing, const TStyle &style, TByteSink &out);

// Throw what RenderPng and RenderPdf throw for an invalid style or page, without drawing anything.
void CheckPng(const TDrawing &drawing, const TStyle &style);
void CheckPdf(const TDrawing &drawing, const TStyle &style);

}  // namespace vislin
