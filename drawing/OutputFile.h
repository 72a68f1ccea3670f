// Writing a drawing to a file (SVG, PNG, PDF, DXF or HPGL) or to standard output, atomically: a
// file at the target path is either the complete new drawing or left as it was.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ByteSink.h"
#include "vislin/drawing.h"
#include "vislin/drawing/Polylines.h"
#include "vislin/drawing/Style.h"

namespace vislin {

// The output format for a path: "-" is SVG (to standard output); otherwise the extension .svg,
// .png, .pdf, .dxf, .hpgl or .plt (HPGL) in any case. Throws std::runtime_error("unknown output
// format for 'x.abc': use .svg, .png, .pdf, .dxf, .hpgl or .plt") for anything else.
TOutputFormat FormatForPath(const std::string &path);

// Renders the drawing in the format and writes it to path ("-": standard output). A file is
// written to a temporary ".name.XXXXXX" in the same directory, synced to disk and renamed over
// path; it gets the permissions of the file it replaces, else those of a new file (0666 less the
// umask). When rendering or writing fails, or cancelled() returns true before the rename, the
// temporary file is removed and path is left as it was. Failures throw std::runtime_error naming
// path and the reason; cancellation returns quietly (the caller knows why). cancelled is asked
// before the style and page are checked, before rendering and writing (which go together, straight
// into the temporary file) and just before the rename (rendering itself is not interrupted); it
// may be empty.
void WriteDrawing(const TDrawing &drawing, const TStyle &style, TOutputFormat format, const std::string &path,
                  const std::function<bool()> &cancelled);

// The outputs of one run, put in place all together or not at all. Each is rendered and written
// completely to its temporary file (as WriteDrawing does) when added; Commit then renames them all
// over their paths and writes what goes to standard output. Whatever has not been committed when
// the set is destroyed is removed, so a run that fails before Commit leaves no new output behind.
class TOutputSet {
 public:
  TOutputSet();
  ~TOutputSet();
  TOutputSet(const TOutputSet &) = delete;
  TOutputSet &operator=(const TOutputSet &) = delete;

  // Renders the drawing straight into a temporary file next to path ("-": kept for standard
  // output). Throws std::runtime_error naming path when rendering or writing fails; a directory at
  // path is reported here, before anything is put in place. The style and page are checked before
  // the temporary file is made.
  void AddDrawing(const TDrawing &drawing, const TStyle &style, TOutputFormat format,
                  const std::string &path);
  // The same for text (any bytes).
  void AddText(const std::string &path, std::string text);
  // The same for bytes that write hands to its sink; write may throw, and nothing is added then.
  void AddStream(const std::string &path, const std::function<void(TByteSink &)> &write);

  // Returns false, with nothing put in place, when cancelled (may be empty) returns true; else renames
  // every file into place in the order added, then writes standard output, and returns true. When a
  // rename or standard output fails, the files already renamed are taken back (a file they replaced
  // is restored) and std::runtime_error names the path and the reason.
  bool Commit(const std::function<bool()> &cancelled);

 private:
  struct TEntry;
  void TakeBack();
  std::vector<std::unique_ptr<TEntry>> entries_;
};

// Writes text (any bytes) to path ("-": standard output) the same atomic way as WriteDrawing, with
// the same errors and cancellation.
void WriteTextFile(const std::string &path, const std::string &text, const std::function<bool()> &cancelled);

}  // namespace vislin
