// Bytes written out through a large buffer: to an open file, or collected in a string. The
// writers format straight into the buffer, so that a drawing of millions of strokes is never held
// whole as text.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace vislin {

// A failed write of a TByteSink: "cannot write 'path': reason".
class TWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TByteSink {
 public:
  // Collects the bytes in *text (appended to it).
  explicit TByteSink(std::string *text);
  // Writes the bytes to the file descriptor fd (not closed here); a failed write throws TWriteError.
  TByteSink(int fd, const std::string &path);
  ~TByteSink() = default;
  TByteSink(const TByteSink &) = delete;
  TByteSink &operator=(const TByteSink &) = delete;

  void Write(const char *bytes, size_t count);
  void Write(const std::string &text) { Write(text.data(), text.size()); }
  void Put(char c) {
    if (used_ == buffer_.size()) Flush();
    buffer_[used_++] = c;
  }
  // Room for at least count bytes (count at most kRoom): write them at the pointer returned, then
  // call Commit with the end of what was written.
  char *Room(size_t count) {
    if (buffer_.size() - used_ < count) Flush();
    return buffer_.data() + used_;
  }
  void Commit(const char *end) { used_ = static_cast<size_t>(end - buffer_.data()); }
  // Hands the buffered bytes on.
  void Flush();

  static constexpr size_t kRoom = 4096;

 private:
  // Appends the bytes to the string or writes them to the file.
  void HandOn(const char *bytes, size_t count);

  std::string *text_ = nullptr;
  int fd_ = -1;
  std::string path_;
  std::vector<char> buffer_;
  size_t used_ = 0;
};

}  // namespace vislin
