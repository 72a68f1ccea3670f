// The files a run of vislin-draw writes, checked against each other and against the files it
// reads before any work is done, so that no output replaces an input or another output.
#pragma once

#include "Options.h"

namespace vislin {

// Throws TUsageError naming both options and paths when an output (-o, --masks) names the same
// file as another output or as an input (the scene, --lines): the same device and inode where the
// file exists, else the same path once made absolute and normal, its existing directories resolved.
// Both outputs going to standard output ("-") are refused too.
void CheckOutputPaths(const TOptions &o);

}  // namespace vislin
