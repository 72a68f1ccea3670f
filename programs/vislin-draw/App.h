// The whole run of vislin-draw: options, reading, computing, writing, statistics.
#pragma once

namespace vislin {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // bad input, unreadable file, failed output
constexpr int kExitUsage = 2;   // bad command line
constexpr int kExitInterrupted = 130;

// Runs the tool; messages go to standard error. Returns the exit status.
int RunApp(int argc, const char *const *argv);

}  // namespace vislin
