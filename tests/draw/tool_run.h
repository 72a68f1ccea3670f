// Running the command-line tool in tests: a scratch directory, the executable run with arguments,
// and the files it leaves behind.
#ifndef VISLIN_TESTS_DRAW_TOOL_RUN_H
#define VISLIN_TESTS_DRAW_TOOL_RUN_H

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vdtest {

// A scratch directory for one test, removed with its files afterwards.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/vislin-draw-test.XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string File(const std::string &name) const { return path_ + "/" + name; }
  std::string Write(const std::string &name, const std::string &text) const {
    std::ofstream(File(name), std::ios::binary) << text;
    return File(name);
  }

 private:
  std::string path_;
};

struct TRun {
  int status = -1;
  std::string out, err;
};

// Runs the tool with the arguments (each quoted for the shell) and collects its output.
inline TRun RunTool(const std::vector<std::string> &args, const TempDir &dir,
                    const std::string &stdinFile = "") {
  std::string cmd = "'" + std::string(VISLIN_DRAW_EXE) + "'";
  for (const std::string &a : args) cmd += " '" + a + "'";
  cmd += " >'" + dir.File("stdout") + "' 2>'" + dir.File("stderr") + "'";
  if (!stdinFile.empty()) cmd += " <'" + stdinFile + "'";
  TRun r;
  int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream out(dir.File("stdout"), std::ios::binary), err(dir.File("stderr"), std::ios::binary);
  std::stringstream o, e;
  o << out.rdbuf();
  e << err.rdbuf();
  r.out = o.str();
  r.err = e.str();
  return r;
}

inline bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline size_t CountOf(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace vdtest

#endif  // VISLIN_TESTS_DRAW_TOOL_RUN_H
