// The command-line tool's options for tests that run its parts in process.
#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "vislin/drawing.h"

namespace vdtest {

// The options of the command line args, parsed as the tool parses its own.
inline vislin::TOptions Options(const std::vector<std::string> &args) {
  std::vector<const char *> argv = {"vislin-draw"};
  for (const std::string &a : args) argv.push_back(a.c_str());
  return vislin::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// The options with every polygon's result kept, for tests that look at them.
inline vislin::TDrawOptions KeepResults(vislin::TDrawOptions options) {
  options.keepResults = true;
  return options;
}

}  // namespace vdtest
