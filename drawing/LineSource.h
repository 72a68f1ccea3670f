// The lines of a text, from memory or read from a file in large blocks: the readers parse each line
// where it lies in the block, so that a file is never held whole and no line is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vislin {

// Where lines end.
enum class TLineEnds {
  kLf,   // at '\n'; a '\r' right before it (or at the very end of the text) is dropped
  kAny,  // at LF, CR LF or a lone CR
};

class TLineSource {
 public:
  // The lines of text, which must outlive the source.
  TLineSource(std::string_view text, TLineEnds ends);
  // The lines of an open file (not closed here), read from its current position in blocks of
  // blockSize bytes (a line longer than a block gets a larger buffer). A read error throws
  // std::runtime_error "cannot read 'path': reason".
  TLineSource(std::FILE *file, const std::string &path, TLineEnds ends, size_t blockSize = size_t{1} << 20);

  // The next line (without its end) and true, or false at the end of the text. A UTF-8 byte order
  // mark at the start of the text is skipped. A line end at the very end of the text starts no
  // further line. The line stays valid until the next call.
  bool Next(std::string_view &line);

  // 1-based number of the line last returned by Next (0 before the first).
  int32_t LineNumber() const { return lineNumber_; }

 private:
  // Moves the unread rest to the front of the buffer and reads more after it; false at the end of
  // the file (or for a text in memory).
  bool Refill();

  static constexpr size_t kUnknown = SIZE_MAX;

  std::FILE *file_ = nullptr;
  std::string path_;
  TLineEnds ends_;
  std::vector<char> buffer_;  // for a file: the block read, [pos_, end_) not yet returned
  const char *data_ = nullptr;
  size_t pos_ = 0, end_ = 0;
  size_t lfAt_ = kUnknown;  // with kAny: position of the next '\n' at or after pos_ (end_: none)
  bool atEnd_ = false;      // nothing more to read after end_
  bool started_ = false;
  int32_t lineNumber_ = 0;
};

}  // namespace vislin
