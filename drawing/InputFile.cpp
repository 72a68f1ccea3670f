/*
 * Opens a path, or standard input for "-", and tells how many bytes are left in a regular file.
 */
#include "InputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vislin {

TInputFile::TInputFile(const std::string &path) : path_(path) {
  file_ = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!file_) throw std::runtime_error("cannot read '" + path_ + "': " + std::strerror(errno));
}

TInputFile::~TInputFile() {
  // Standard input is left open; only a file this object opened with fopen is closed.
  if (file_ && file_ != stdin) std::fclose(file_);
}

int64_t TInputFile::SizeLeft() const {
  struct stat st;
  if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const off_t at = ftello(file_);
  // A position past the end also gives -1.
  return at < 0 || at > st.st_size ? -1 : static_cast<int64_t>(st.st_size - at);
}

}  // namespace vislin
