// Writing a drawing to a file (SVG, PNG or PDF) or to standard output, atomically: a file at the
// target path is either the complete new drawing or left as it was.
#pragma once

#include <functional>
#include <string>

#include "Drawing.h"

namespace vd {

// The output format for a path: "-" is SVG (to standard output); otherwise the extension .svg,
// .png or .pdf in any case. Throws std::runtime_error("unknown output format for 'x.abc': use
// .svg, .png or .pdf") for anything else.
TOutputFormat FormatForPath(const std::string &path);

// Renders the drawing in the format and writes it to path ("-": standard output). A file is
// written to a temporary ".name.XXXXXX" in the same directory, synced to disk and renamed over
// path; it gets the permissions of the file it replaces, else those of a new file (0666 less the
// umask). When rendering or writing fails, or cancelled() returns true before the rename, the
// temporary file is removed and path is left as it was. Failures throw std::runtime_error naming
// path and the reason; cancellation returns quietly (the caller knows why). cancelled is asked
// before rendering, before writing and just before the rename (rendering itself is not
// interrupted); it may be empty.
void WriteDrawing(const TDrawing &drawing, const TStyle &style, TOutputFormat format, const std::string &path,
                  const std::function<bool()> &cancelled);

// Writes text (any bytes) to path ("-": standard output) the same atomic way as WriteDrawing, with
// the same errors and cancellation.
void WriteTextFile(const std::string &path, const std::string &text, const std::function<bool()> &cancelled);

}  // namespace vd
