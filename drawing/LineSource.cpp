#include "LineSource.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vislin {

TLineSource::TLineSource(std::string_view text, TLineEnds ends)
    : ends_(ends), data_(text.data()), end_(text.size()), atEnd_(true) {}

TLineSource::TLineSource(std::FILE *file, const std::string &path, TLineEnds ends, size_t blockSize)
    : file_(file), path_(path), ends_(ends), buffer_(blockSize > 0 ? blockSize : 1) {
  data_ = buffer_.data();
}

bool TLineSource::Refill() {
  if (atEnd_) return false;
  const size_t rest = end_ - pos_;
  if (pos_ > 0) std::memmove(buffer_.data(), buffer_.data() + pos_, rest);
  pos_ = 0;
  end_ = rest;
  lfAt_ = kUnknown;
  if (end_ == buffer_.size()) buffer_.resize(2 * buffer_.size());
  data_ = buffer_.data();
  const size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  if (got == 0) {
    if (std::ferror(file_)) throw std::runtime_error("cannot read '" + path_ + "': " + std::strerror(errno));
    atEnd_ = true;
    return false;
  }
  end_ += got;
  return true;
}

bool TLineSource::Next(std::string_view &line) {
  if (!started_) {
    started_ = true;
    while (end_ - pos_ < 3 && Refill()) {
    }
    if (end_ - pos_ >= 3 && std::memcmp(data_ + pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
  }
  for (;;) {
    const char *begin = data_ + pos_;
    const size_t available = end_ - pos_;
    if (ends_ == TLineEnds::kLf) {
      const auto *lf = static_cast<const char *>(std::memchr(begin, '\n', available));
      if (lf) {
        const auto length = static_cast<size_t>(lf - begin);
        line = std::string_view(begin, length);
        if (length > 0 && line.back() == '\r') line.remove_suffix(1);
        pos_ += length + 1;
        ++lineNumber_;
        return true;
      }
    } else {
      // The next LF is searched once per block, so that a file with CR line ends only is not
      // scanned to the end of the block for every line.
      if (lfAt_ == kUnknown || lfAt_ < pos_) {
        const auto *lf = static_cast<const char *>(std::memchr(begin, '\n', available));
        lfAt_ = lf ? static_cast<size_t>(lf - data_) : end_;
      }
      const auto *cr = static_cast<const char *>(std::memchr(begin, '\r', lfAt_ - pos_));
      if (cr && (cr + 1 < data_ + end_ || atEnd_)) {
        const auto length = static_cast<size_t>(cr - begin);
        line = std::string_view(begin, length);
        pos_ += length + (cr + 1 < data_ + end_ && cr[1] == '\n' ? 2 : 1);
        ++lineNumber_;
        return true;
      }
      if (!cr && lfAt_ < end_) {
        const size_t length = lfAt_ - pos_;
        line = std::string_view(begin, length);
        pos_ += length + 1;
        ++lineNumber_;
        return true;
      }
    }
    // No complete line in the buffer: read more, or the rest is the last line (a '\r' at its end
    // ends it in either way of ending lines).
    if (!Refill()) {
      if (pos_ >= end_) return false;
      line = std::string_view(data_ + pos_, end_ - pos_);
      if (line.back() == '\r') line.remove_suffix(1);
      pos_ = end_;
      ++lineNumber_;
      return true;
    }
  }
}

}  // namespace vislin
