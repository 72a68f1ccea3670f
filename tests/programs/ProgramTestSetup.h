// Set-up shared by the program tests: the private X server, the OpenGL-capable visual the programs
// use, and message boxes (with the library's notices) collected instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MessageBox.h"
#include "Notices.h"
#include "OpenGLVisual.h"
#include "_KVUtils.h"
#include "programs/ProgramPictures.h"
#include "support/XServer.h"

// Leaks inside the system libraries under the programs, reported by LeakSanitizer when the tests
// are built with sanitizers: Mesa's software renderer keeps per-window buffers, fontconfig (used by
// FLTK's text) and Xlib's visual lookup (FLTK caches the chosen OpenGL visual) keep caches for the
// life of the process. Each test program is one file, so this definition exists once per program.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libfontconfig.so\n"
         "leak:XGetVisualInfo\n";
}

namespace kvtest {

// The message box texts shown since the last call, which clears them.
inline std::vector<std::string> &MessageStore() {
  static std::vector<std::string> messages;
  return messages;
}
inline std::vector<std::string> Messages() {
  std::vector<std::string> messages;
  messages.swap(MessageStore());
  return messages;
}

// Starts the X server and prepares the toolkit once; "" or why the tests must be skipped.
inline std::string StartProgramTests() {
  const std::string failure = TXServer::Instance().Start();
  if (!failure.empty()) return failure;
  static const bool prepared = [] {
    // Library notices and client messages land in the store too, so a test sees every one.
    InstallNoticeHandlers();
    SetMessageBoxHandler([](const std::string &text) { MessageStore().push_back(text); });
    UseOpenGLVisual();
    return true;
  }();
  (void)prepared;
  return "";
}

// A test of one program's main window: the view reset, the window made at its own size (BeforeShow
// runs before it is shown), placed at the screen's corner, shown, and its start-up served; at the
// end the window goes and no message box may have been shown.
template <class TFormClass>
class TProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skip = StartProgramTests();
    if (!skip.empty()) GTEST_SKIP() << skip;
    vislin::client::ResetViewBase();
    form = std::make_unique<TFormClass>();
    form->position(0, 0);
    BeforeShow();
    form->show();
    // Until the server has mapped the window and FLTK has handled its first exposure, however long
    // a busy machine takes; a picture taken before would find the window not yet drawn.
    form->wait_for_expose();
    Pump(StartUpRounds);
  }
  void TearDown() override {
    form.reset();
    Pump(2);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
  }
  virtual void BeforeShow() {}

  int StartUpRounds = 10;
  std::unique_ptr<TFormClass> form;
};

}  // namespace kvtest
