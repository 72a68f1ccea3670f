#include "OutputPaths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vislin {
namespace {

// What a path names: an existing file by its device and inode, else the path itself, absolute,
// with the directories that exist resolved (symbolic links, "..") and the rest made normal.
struct TFileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;

  bool operator==(const TFileIdentity &o) const {
    if (exists != o.exists) return false;
    return exists ? device == o.device && inode == o.inode : path == o.path;
  }
};

TFileIdentity IdentityOf(const std::string &path) {
  TFileIdentity id;
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    id.exists = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    return id;
  }
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  id.path = (error ? absolute.lexically_normal() : resolved).string();
  return id;
}

struct TNamedFile {
  std::string option;  // how the command line gives it
  std::string path;
  TFileIdentity id;
};

}  // namespace

void CheckOutputPaths(const TOptions &o) {
  if (o.output == "-" && o.masksFile == "-")
    throw TUsageError("-o - and --masks - would both write to standard output");
  std::vector<TNamedFile> files;  // outputs, then inputs
  const auto add = [&files](const std::string &option, const std::string &path) {
    if (!path.empty() && path != "-") files.push_back({option, path, IdentityOf(path)});
  };
  add("-o", o.output);
  add("--masks", o.masksFile);
  const size_t outputs = files.size();
  add("the input", o.input);
  add("--lines", o.linesFile);
  // Each output against the outputs before it and against the inputs.
  for (size_t j = 0; j < files.size(); ++j) {
    for (size_t i = 0; i < std::min(j, outputs); ++i) {
      if (!(files[i].id == files[j].id)) continue;
      const TNamedFile &output = j < outputs ? files[j] : files[i],
                       &other = j < outputs ? files[i] : files[j];
      throw TUsageError(output.option + " '" + output.path + "' is the same file as " + other.option + " '" +
                        other.path + "': " +
                        (j < outputs ? "one output would replace the other"
                                     : "writing it would replace a file the run reads"));
    }
  }
}

}  // namespace vislin
