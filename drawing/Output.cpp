// Writing drawings: the formats by path, the bytes of a file, and atomic saving.
#include <stdexcept>
#include <string>

#include "ByteSink.h"
#include "CairoWriter.h"
#include "DxfWriter.h"
#include "HpglWriter.h"
#include "OutputFile.h"
#include "SvgWriter.h"
#include "vislin/drawing.h"

namespace vislin {

bool HaveCairo() {
  return kHaveCairo;
}

TOutputFormat OutputFormatOfPath(const std::string &path) {
  return FormatForPath(path);
}

// Each format goes to its own renderer. kSvg leaves the switch, so SVG is also what is returned
// for any value not listed.
std::string RenderDrawing(const TDrawing &drawing, const TStyle &style, TOutputFormat format) {
  RequireCairo(format);
  switch (format) {
    case TOutputFormat::kPng:
      return RenderPng(drawing, style);
    case TOutputFormat::kPdf:
      return RenderPdf(drawing, style);
    case TOutputFormat::kDxf:
      return RenderDxf(drawing, style);
    case TOutputFormat::kHpgl:
      return RenderHpgl(drawing, style);
    case TOutputFormat::kSvg:
      break;
  }
  return RenderSvg(drawing, style);
}

// FormatForPath throws on an unknown extension. The empty function makes IsCancelled false, so the
// write is never cancelled.
void SaveDrawing(const TDrawing &drawing, const TStyle &style, const std::string &path) {
  const TOutputFormat format = FormatForPath(path);
  RequireCairo(format);
  WriteDrawing(drawing, style, format, path, {});
}

}  // namespace vislin
