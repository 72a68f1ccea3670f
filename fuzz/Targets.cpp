/*
 * Lists the targets by corpus name, in the index order VISLIN_FUZZ_TARGET selects from. FuzzCheck
 * prints its message to stderr and aborts, which the fuzzer records as a crash.
 */
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

namespace vislin_fuzz {

const TTarget kTargets[5] = {{"contour_text", ContourText},
                             {"mesh_readers", MeshReaders},
                             {"form_reader", FormReader},
                             {"engine", Engine},
                             {"ogl_exports", OglExports}};

void FuzzCheck(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace vislin_fuzz
