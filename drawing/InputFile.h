// An input file opened for reading, with the errors named as the layer's readers name them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vislin {

// An open input file ("-": standard input), closed at the end of its scope.
class TInputFile {
 public:
  // Throws std::runtime_error "cannot read 'path': reason" when the file cannot be opened.
  explicit TInputFile(const std::string &path);
  ~TInputFile();
  TInputFile(const TInputFile &) = delete;
  TInputFile &operator=(const TInputFile &) = delete;
  std::FILE *get() const { return file_; }
  // Bytes from the current position to the end of a regular file; -1 for a pipe or a terminal.
  int64_t SizeLeft() const;

 private:
  std::string path_;
  std::FILE *file_ = nullptr;
};

}  // namespace vislin
