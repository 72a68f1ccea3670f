// PNG and PDF output in a vislin-draw built without cairo (VISLIN_CAIRO off): every call refuses
// with the reason, before anything is written, so that the tool reports it as a failed output.
#include <stdexcept>

#include "CairoWriter.h"

namespace vislin {

const bool kHaveCairo = false;

namespace {

[[noreturn]] void Refuse(const char *format) {
  throw std::runtime_error(
      std::string(format) +
      " output needs cairo, and this vislin-draw was built without it: write .svg, .dxf or .hpgl instead");
}

}  // namespace

void RequireCairo(TOutputFormat format) {
  if (format == TOutputFormat::kPng) Refuse("PNG");
  if (format == TOutputFormat::kPdf) Refuse("PDF");
}

std::string RenderPng(const TDrawing &, const TStyle &) {
  Refuse("PNG");
}
std::string RenderPdf(const TDrawing &, const TStyle &) {
  Refuse("PDF");
}
void WritePng(const TDrawing &, const TStyle &, TByteSink &) {
  Refuse("PNG");
}
void WritePdf(const TDrawing &, const TStyle &, TByteSink &) {
  Refuse("PDF");
}
void CheckPng(const TDrawing &, const TStyle &) {
  Refuse("PNG");
}
void CheckPdf(const TDrawing &, const TStyle &) {
  Refuse("PDF");
}

}  // namespace vislin
