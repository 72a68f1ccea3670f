/*
 * Bytes gather in a 1 MiB buffer and are handed on to a string or a file descriptor; Write, Put
 * and Room fill the buffer, and Flush empties it through HandOn.
 */
#include "ByteSink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vislin {

TByteSink::TByteSink(std::string *text) : text_(text), buffer_(size_t{1} << 20) {}

TByteSink::TByteSink(int fd, const std::string &path) : fd_(fd), path_(path), buffer_(size_t{1} << 20) {}

void TByteSink::Write(const char *bytes, size_t count) {
  if (buffer_.size() - used_ < count) {
    Flush();
    // Large pieces (an image's data) go on without a copy.
    if (count >= buffer_.size()) {
      HandOn(bytes, count);
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes, count);
  used_ += count;
}

void TByteSink::Flush() {
  const size_t count = used_;
  used_ = 0;
  HandOn(buffer_.data(), count);
}

void TByteSink::HandOn(const char *bytes, size_t count) {
  if (text_) {
    text_->append(bytes, count);
    return;
  }
  // A short write sends the rest, and a call cut off by a signal (EINTR) is retried; any other
  // error throws with errno's text.
  while (count > 0) {
    const ssize_t n = write(fd_, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw TWriteError("cannot write '" + path_ + "': " + std::strerror(errno));
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

}  // namespace vislin
