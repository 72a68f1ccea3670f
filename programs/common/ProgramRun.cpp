// Start-up, event loop and screenshot mode of the programs.
#include "ProgramRun.h"

#include <FL/Fl.H>

#include <cstdlib>
#include <iostream>
#include <string>

#include "MessageBox.h"
#include "Notices.h"
#include "OpenGLVisual.h"
#include "WindowImage.h"

namespace {

const char *ScreenshotFile() {
  const char *file = std::getenv("VISLIN_SCREENSHOT");
  return file != nullptr && *file != '\0' ? file : nullptr;
}

void MessageToStderr(const std::string &text) {
  std::cerr << text << '\n';
}

}  // namespace

void PrepareProgram() {
  InstallNoticeHandlers();
  if (ScreenshotFile() != nullptr) SetMessageBoxHandler(&MessageToStderr);
  UseOpenGLVisual();
}

int RunProgram(Fl_Window &window) {
  window.show();
  const char *file = ScreenshotFile();
  if (file == nullptr) return Fl::run();
  // Let the window map, paint and receive the exposures that follow its first frames.
  for (int i = 0; i < 40 && window.shown(); ++i) Fl::wait(0.025);
  const TWindowImage image = ReadWindowImage(window);
  if (!WritePng(image, file)) {
    std::cerr << "cannot write the screenshot " << file << '\n';
    return 1;
  }
  return 0;
}
