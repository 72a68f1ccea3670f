// Progress of a long computation on standard error, and Ctrl-C as a request to stop it. The engine
// asks its break callback after every polygon pair it tests; the callback counts those questions
// against an estimate of their number and answers "stop" once Ctrl-C was pressed.
#pragma once

#include <cstdint>

namespace vd {

// Installs the Ctrl-C handler: the first Ctrl-C asks for a stop, a second one ends the program.
void CatchInterrupt();
// Whether Ctrl-C was pressed.
bool Interrupted();
// Makes Interrupted() true, as Ctrl-C does (for tests of the break path).
void RequestInterrupt();
// Forgets an earlier Ctrl-C.
void ClearInterrupt();

// Connects the start, break and end callbacks of a buffer. expectedChecks estimates how often the
// engine will ask its break callback; show turns the bar on (only sensible on a terminal).
void InstallProgress(int32_t handle, double expectedChecks, bool show);

// Number of break questions of the last computation.
int64_t BreakChecks();

}  // namespace vd
