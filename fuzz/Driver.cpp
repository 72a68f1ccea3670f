// libFuzzer's entry for one target, chosen when the target is built (VISLIN_FUZZ_TARGET is its index
// in kTargets).
#include <cstddef>
#include <cstdint>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return vislin_fuzz::kTargets[VISLIN_FUZZ_TARGET].Run(data, size);
}
