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

// The file system calls with which a set of outputs is put in place; a test puts in ones that fail.
// Empty: the system's link(2) and rename(2). Each returns 0, or -1 with errno set.
struct TPlacingCalls {
  std::function<int(const char *from, const char *to)> link;
  std::function<int(const char *from, const char *to)> rename;
};

// The outputs of one run, put in place all together or not at all. Each is rendered and written
// completely to its temporary file (as WriteDrawing does) when added; Commit then renames them all
// over their paths and writes what goes to standard output. Whatever has not been committed when
// the set is destroyed is removed, so a run that fails before Commit leaves no new output behind.
class TOutputSet {
 public:
  explicit TOutputSet(TPlacingCalls calls = {});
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
  // every file into place in the order added, then writes standard output, and returns true. With
  // more than one output, each file that an output replaces is first kept next to it (a hard link,
  // or a copy where no hard link can be made); when one cannot be kept, nothing is put in place and
  // std::runtime_error names its path. When a rename or standard output fails, the files already
  // renamed are taken back: the files they replaced are restored, the new ones removed, and
  // std::runtime_error names the path and the reason. A file that existed before is never removed:
  // should it not go back in place, the error names the file that holds it.
  bool Commit(const std::function<bool()> &cancelled);

 private:
  struct TEntry;
  // Keeps the file that the entry's output replaces, if there is one.
  void KeepReplaced(TEntry &e);
  // Takes back the outputs put in place; returns what the error is to add about files replaced
  // that did not go back.
  std::string TakeBack();
  int Link(const std::string &from, const std::string &to) const;
  int Rename(const std::string &from, const std::string &to) const;

  TPlacingCalls calls_;
  std::vector<std::unique_ptr<TEntry>> entries_;
};

// Writes text (any bytes) to path ("-": standard output) the same atomic way as WriteDrawing, with
// the same errors and cancellation.
void WriteTextFile(const std::string &path, const std::string &text, const std::function<bool()> &cancelled);

}  // namespace vislin
