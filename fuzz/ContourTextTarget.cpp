/*
 * Runs the whole input, as text, through the contour parser and the block splitter, once with
 * strict off and once on. The library's own errors are caught, so only crashes, sanitizer reports
 * or failed checks count as faults.
 */
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "_KVUtils.h"

using vislin::client::ContourLines;
using vislin::client::EContourFormatError;
using vislin::client::EVislinError;
using vislin::client::ParseContour;
using vislin::client::SplitTextLines;
using vislin::client::TContourBlock;
using vislin::client::TxyzArray;

namespace vislin_fuzz {

int ContourText(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  // points is made anew on each pass, so the strict pass starts empty.
  for (bool strict : {false, true}) {
    TxyzArray points;
    try {
      ParseContour(text, points, strict);
    } catch (const EVislinError &) {
    }
    try {
      std::vector<std::string> lines = SplitTextLines(text);
      // Blocks must be numbered 1, 2, 3 and so on, so last starts at 0 and the first block must be
      // 1.
      int32_t last = 0;
      ContourLines(
          lines,
          [&](const TContourBlock &block) {
            FuzzCheck(block.firstLine >= 1 && block.firstLine <= block.lastLine, "block lines in order");
            FuzzCheck(block.lastLine <= static_cast<int32_t>(lines.size()), "block within the list");
            FuzzCheck(block.number == last + 1, "blocks numbered in order");
            last = block.number;
          },
          strict);
      // The same text held as one entry with its line ends, as a stored string list may hold it.
      ContourLines(
          {text}, [&](const TContourBlock &block) { FuzzCheck(block.lastLine == 1, "one entry"); }, strict);
    } catch (const EContourFormatError &e) {
      FuzzCheck(e.line() >= 0, "error line not negative");
    } catch (const EVislinError &) {
    }
  }
  return 0;
}

}  // namespace vislin_fuzz
