#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

// Writes all of bytes to fd; false with errno set when that fails.
bool WriteAll(int fd, const char *bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Copies the regular file from to a new file to with the permission bits mode, synced to disk; 0,
// or an errno value, with nothing left at to.
int CopyFile(const std::string &from, const std::string &to, mode_t mode) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int error = errno;
    close(in);
    return error;
  }
  int error = 0;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || !WriteAll(out, buffer.data(), static_cast<size_t>(got))) {
      error = errno;
      break;
    }
  }
  if (!error && (fchmod(out, mode) != 0 || fsync(out) != 0)) error = errno;
  if (close(out) != 0 && !error) error = errno;
  close(in);
  if (error) unlink(to.c_str());
  return error;
}

// Makes a symbolic link at to with the target of the one at from; 0, or an errno value.
int CopySymlink(const std::string &from, const std::string &to) {
  std::vector<char> target(PATH_MAX + 1);
  const ssize_t length = readlink(from.c_str(), target.data(), target.size() - 1);
  if (length < 0) return errno;
  target[static_cast<size_t>(length)] = '\0';
  return symlink(target.data(), to.c_str()) == 0 ? 0 : errno;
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
  bool existed = false;             // a file was at target when the set was committed
  // The file target replaced (a hard link to it, or a copy), while it may be restored.
  std::string backup;
  bool keepBackup = false;  // it could not be restored: left for the user
  bool placed = false;
};

TOutputSet::TOutputSet(TPlacingCalls calls) : calls_(std::move(calls)) {}

TOutputSet::~TOutputSet() {
  for (const std::unique_ptr<TEntry> &e : entries_)
    if (!e->backup.empty() && !e->keepBackup) unlink(e->backup.c_str());
}

int TOutputSet::Link(const std::string &from, const std::string &to) const {
  return calls_.link ? calls_.link(from.c_str(), to.c_str()) : link(from.c_str(), to.c_str());
}

int TOutputSet::Rename(const std::string &from, const std::string &to) const {
  return calls_.rename ? calls_.rename(from.c_str(), to.c_str()) : rename(from.c_str(), to.c_str());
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

void TOutputSet::KeepReplaced(TEntry &e) {
  struct stat info;
  if (lstat(e.target.c_str(), &info) != 0) {
    if (errno == ENOENT) return;  // nothing replaced: taking back removes the new file
    Fail(e.target, "cannot look at the file it replaces: ", errno);
  }
  e.existed = true;
  // A directory is never replaced: its rename fails, and nothing needs keeping.
  if (S_ISDIR(info.st_mode)) return;
  const std::string backup = e.temp->path() + ".old";
  if (Link(e.target, backup) == 0) {
    e.backup = backup;
    return;
  }
  // No hard link can be made (a file system without them, or links to other users' files
  // refused): a copy of the file, or of the symbolic link, kept instead.
  int error = errno;
  if (S_ISREG(info.st_mode))
    error = CopyFile(e.target, backup, info.st_mode & 07777);
  else if (S_ISLNK(info.st_mode))
    error = CopySymlink(e.target, backup);
  if (error != 0) Fail(e.target, "cannot keep a copy of the file it replaces: ", error);
  e.backup = backup;
}

std::string TOutputSet::TakeBack() {
  std::string notKept;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    TEntry &e = **it;
    if (!e.placed || !e.temp) continue;
    e.placed = false;
    if (!e.backup.empty()) {
      if (Rename(e.backup, e.target) == 0) {
        e.backup.clear();
      } else {
        // The file replaced stays where it is, and the user is told where.
        e.keepBackup = true;
        notKept += "; the file '" + e.target + "' replaced could not be put back (" + std::strerror(errno) +
                   "): it is kept as '" + e.backup + "'";
      }
    } else if (!e.existed) {
      unlink(e.target.c_str());
    }
  }
  return notKept;
}

bool TOutputSet::Commit(const std::function<bool()> &cancelled) {
  if (IsCancelled(cancelled)) return false;
  // With more than one output, the file each replaces is kept until all are in place, so that a
  // later failure can put it back; all are kept before any is put in place, so that one that
  // cannot be kept stops the commit with nothing changed.
  if (entries_.size() > 1)
    for (const std::unique_ptr<TEntry> &e : entries_)
      if (e->temp) KeepReplaced(*e);
  for (const std::unique_ptr<TEntry> &e : entries_) {
    if (!e->temp) continue;
    if (Rename(e->temp->path(), e->target) != 0) {
      const int error = errno;
      const std::string notKept = TakeBack();
      throw std::runtime_error("cannot write '" + e->target + "': " + std::strerror(error) + notKept);
    }
    e->temp->Release();
    e->placed = true;
  }
  for (const std::unique_ptr<TEntry> &e : entries_) {
    if (e->temp) continue;
    if (std::fwrite(e->bytes.data(), 1, e->bytes.size(), stdout) != e->bytes.size() ||
        std::fflush(stdout) != 0) {
      const int error = errno;
      const std::string notKept = TakeBack();
      throw std::runtime_error(std::string("cannot write to standard output: ") + std::strerror(error) +
                               notKept);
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
