/*
 * Feeds the raw bytes as one string view to the stored-form reader; its own errors are expected
 * and caught.
 */
#include <string_view>

#include "FuzzTargets.h"
#include "_KVFormReader.h"

using vislin::client::EVislinError;
using vislin::client::ParseForm;

namespace vislin_fuzz {

int FormReader(const uint8_t *data, size_t size) {
  try {
    ParseForm(std::string_view(reinterpret_cast<const char *>(data), size));
  } catch (const EVislinError &) {
  }
  return 0;
}

}  // namespace vislin_fuzz
