#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "CairoWriter.h"
#include "DxfWriter.h"
#include "HpglWriter.h"
#include "SvgWriter.h"

namespace vislin {
namespace {

// Throws the error of writing path; error is an errno value (taken as an argument, so it is read
// before anything else can change it).
[[noreturn]] void Fail(const std::string &path, const std::string &step, int error) {
  throw std::runtime_error("cannot write '" + path + "': " + step + std::strerror(error));
}

// Throws what rendering the drawing in the format would throw for its style and page.
void CheckDrawing(const TDrawing &drawing, const TStyle &style, TOutputFormat format) {
  switch (format) {
    case TOutputFormat::kPng:
      return CheckPng(drawing, style);
    case TOutputFormat::kPdf:
      return CheckPdf(drawing, style);
    case TOutputFormat::kDxf:
      return CheckDxf(drawing, style);
    case TOutputFormat::kHpgl:
      return CheckHpgl(drawing, style);
    case TOutputFormat::kSvg:
      break;
  }
  CheckSvg(drawing, style);
}

void Render(const TDrawing &drawing, const TStyle &style, TOutputFormat format, TByteSink &out) {
  switch (format) {
    case TOutputFormat::kPng:
      return WritePng(drawing, style, out);
    case TOutputFormat::kPdf:
      return WritePdf(drawing, style, out);
    case TOutputFormat::kDxf:
      return WriteDxf(drawing, style, out);
    case TOutputFormat::kHpgl:
      return WriteHpgl(drawing, style, out);
    case TOutputFormat::kSvg:
      break;
  }
  WriteSvg(drawing, style, out);
}

// Permission bits a newly created file gets: 0666 less the process's umask. umask() can only be
// read by setting it, so the brief change is serialised.
mode_t NewFileMode() {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

// A temporary file that is closed and removed unless it was renamed into place.
class TTempFile {
 public:
  TTempFile(const std::string &path, const std::string &target) : path_(path) {
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) Fail(target, "cannot create a temporary file there: ", errno);
    path_.assign(name.data());
  }
  TTempFile(const TTempFile &) = delete;
  TTempFile &operator=(const TTempFile &) = delete;
  ~TTempFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  const std::string &path() const { return path_; }
  // Closes the file; false with errno set when the close reports a failed write.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }
  // After a successful rename the file is no longer ours to remove.
  void Release() { path_.clear(); }

 private:
  std::string path_;
  int fd_ = -1;
};

bool IsCancelled(const std::function<bool()> &cancelled) {
  return cancelled && cancelled();
}

}  // namespace

TOutputFormat FormatForPath(const std::string &path) {
  if (path == "-") return TOutputFormat::kSvg;
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    std::string extension = path.substr(dot + 1);
    for (char &c : extension)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (extension == "svg") return TOutputFormat::kSvg;
    if (extension == "png") return TOutputFormat::kPng;
    if (extension == "pdf") return TOutputFormat::kPdf;
    if (extension == "dxf") return TOutputFormat::kDxf;
    if (extension == "hpgl" || extension == "plt") return TOutputFormat::kHpgl;
  }
  throw std::runtime_error("unknown output format for '" + path +
                           "': use .svg, .png, .pdf, .dxf, .hpgl or .plt");
}

// One output of a set: a temporary file waiting to be renamed over target, or bytes for standard
// output.
struct TOutputSet::TEntry {
  std::string target;
  std::unique_ptr<TTempFile> temp;  // none for standard output
  std::string bytes;                // for standard output
  std::string backup;               // a hard link to the file target replaced, while it may be restored
  bool placed = false;
};

TOutputSet::TOutputSet() = default;

TOutputSet::~TOutputSet() {
  for (const std::unique_ptr<TEntry> &e : entries_)
    if (!e->backup.empty()) unlink(e->backup.c_str());
}

void TOutputSet::AddDrawing(const TDrawing &drawing, const TStyle &style, TOutputFormat format,
                            const std::string &path) {
  const auto fail = [&path](const std::runtime_error &e) {
    throw std::runtime_error("cannot write '" + path + "': " + e.what());
  };
  try {
    CheckDrawing(drawing, style, format);
  } catch (const std::runtime_error &e) {
    fail(e);
  }
  AddStream(path, [&](TByteSink &out) {
    try {
      Render(drawing, style, format, out);
    } catch (const TWriteError &) {
      throw;
    } catch (const std::runtime_error &e) {
      fail(e);
    }
  });
}

void TOutputSet::AddText(const std::string &path, std::string text) {
  if (path == "-") {
    auto entry = std::make_unique<TEntry>();
    entry->target = path;
    entry->bytes = std::move(text);
    entries_.push_back(std::move(entry));
    return;
  }
  AddStream(path, [&text](TByteSink &out) { out.Write(text); });
}

void TOutputSet::AddStream(const std::string &path, const std::function<void(TByteSink &)> &write) {
  auto entry = std::make_unique<TEntry>();
  entry->target = path;
  if (path == "-") {
    TByteSink out(&entry->bytes);
    write(out);
    out.Flush();
    entries_.push_back(std::move(entry));
    return;
  }
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) throw std::runtime_error("cannot write '" + path + "': the path names a directory");

  struct stat existing;
  const bool exists = stat(path.c_str(), &existing) == 0;
  // Found now rather than at the rename, while nothing has been put in place yet.
  if (exists && S_ISDIR(existing.st_mode)) Fail(path, "", EISDIR);
  const mode_t mode = exists && S_ISREG(existing.st_mode) ? existing.st_mode & 0777 : NewFileMode();

  // The temporary name stays within the usual 255-byte limit of a file name.
  entry->temp = std::make_unique<TTempFile>(directory + "." + name.substr(0, 200) + ".XXXXXX", path);
  TTempFile &temp = *entry->temp;
  if (fchmod(temp.fd(), mode) != 0) Fail(path, "", errno);
  TByteSink out(temp.fd(), path);
  write(out);
  out.Flush();
  if (fsync(temp.fd()) != 0 || !temp.Close()) Fail(path, "", errno);
  entries_.push_back(std::move(entry));
}

void TOutputSet::TakeBack() {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    TEntry &e = **it;
    if (!e.placed || !e.temp) continue;
    if (!e.backup.empty()) {
      if (rename(e.backup.c_str(), e.target.c_str()) == 0) e.backup.clear();
    } else {
      unlink(e.target.c_str());
    }
    e.placed = false;
  }
}

bool TOutputSet::Commit(const std::function<bool()> &cancelled) {
  if (IsCancelled(cancelled)) return false;
  // With more than one output, each file replaced keeps a hard link until all are in place, so that
  // a later failure can put it back.
  const bool several = entries_.size() > 1;
  for (const std::unique_ptr<TEntry> &e : entries_) {
    if (!e->temp) continue;
    if (several) {
      const std::string backup = e->temp->path() + ".old";
      if (link(e->target.c_str(), backup.c_str()) == 0) e->backup = backup;
    }
    if (rename(e->temp->path().c_str(), e->target.c_str()) != 0) {
      const int error = errno;
      TakeBack();
      Fail(e->target, "", error);
    }
    e->temp->Release();
    e->placed = true;
  }
  for (const std::unique_ptr<TEntry> &e : entries_) {
    if (e->temp) continue;
    if (std::fwrite(e->bytes.data(), 1, e->bytes.size(), stdout) != e->bytes.size() ||
        std::fflush(stdout) != 0) {
      const int error = errno;
      TakeBack();
      throw std::runtime_error(std::string("cannot write to standard output: ") + std::strerror(error));
    }
  }
  for (const std::unique_ptr<TEntry> &e : entries_) {
    if (!e->backup.empty()) unlink(e->backup.c_str());
    e->backup.clear();
    if (!e->temp) continue;
    // Make the rename itself durable; the new file is in place whatever this reports.
    const size_t slash = e->target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : e->target.substr(0, slash + 1);
    const int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
      fsync(directoryFd);
      close(directoryFd);
    }
  }
  entries_.clear();
  return true;
}

void WriteDrawing(const TDrawing &drawing, const TStyle &style, TOutputFormat format, const std::string &path,
                  const std::function<bool()> &cancelled) {
  if (IsCancelled(cancelled)) return;
  try {
    CheckDrawing(drawing, style, format);
  } catch (const std::runtime_error &e) {
    throw std::runtime_error("cannot write '" + path + "': " + e.what());
  }
  if (IsCancelled(cancelled)) return;
  TOutputSet set;
  set.AddDrawing(drawing, style, format, path);
  set.Commit(cancelled);
}

void WriteTextFile(const std::string &path, const std::string &text, const std::function<bool()> &cancelled) {
  if (IsCancelled(cancelled)) return;
  TOutputSet set;
  set.AddText(path, text);
  set.Commit(cancelled);
}

}  // namespace vislin
