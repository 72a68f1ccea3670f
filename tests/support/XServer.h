// A private X server for tests that open windows: Xvfb started on first use on a free display
// number (Xvfb picks it and reports it through -displayfd), DISPLAY pointed at it, Mesa's
// software renderer chosen, and the server stopped when the test program ends. Tests call
// Start() in their set-up and skip with its text when no server can be started at all.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kvtest {

// Whether an executable of name lies on PATH.
inline bool OnPath(const std::string &name) {
  const char *path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// The private X server of this process: started on first use on a free display number (Xvfb
// picks it and reports it through -displayfd), stopped when the test program ends.
class TXServer : public ::testing::Environment {
 public:
  // Set in the environment of the test program that started the server, for its children.
  static constexpr const char *kOwnServer = "VISLIN_TEST_XSERVER";
  static TXServer &Instance() {
    static TXServer *server = [] {
      auto *s = new TXServer();
      ::testing::AddGlobalTestEnvironment(s);  // gtest owns and tears it down
      return s;
    }();
    return *server;
  }
  // Starts the server once; an empty text on success, else why it could not start.
  std::string Start() {
    if (Pid > 0 || !Failure.empty()) return Failure;
    // A child of a test program that started a server (a death test) keeps using that one.
    if (std::getenv(kOwnServer) != nullptr && std::getenv("DISPLAY") != nullptr) return Failure;
    if (!OnPath("Xvfb")) return Failure = "no Xvfb binary on PATH: no X server can be started";
    int fds[2];
    if (pipe(fds) != 0) return Failure = "pipe failed";
    Pid = fork();
    if (Pid == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char *>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return Failure = "Xvfb did not report a display number";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv(kOwnServer, "1", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return Failure;
  }
  void TearDown() override {
    // The connection stays open: Mesa keeps per-window state in it that the leak checker must
    // still reach at exit. Nothing talks to the server after this point.
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      waitpid(Pid, nullptr, 0);
      Pid = -1;
    }
  }

 private:
  pid_t Pid = -1;
  std::string Failure;
};

}  // namespace kvtest
