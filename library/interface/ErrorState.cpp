/*
 * Keeps one error message per thread; if copying a message throws, the text is left empty instead.
 */
#include "interface/ErrorState.h"

namespace kv {
namespace {
thread_local std::string tLastError;
}  // namespace

void ClearLastError() {
  tLastError.clear();
}

void SetLastError(const std::string &message) {
  try {
    tLastError = message;
  } catch (...) {
    tLastError.clear();
  }
}

const char *LastErrorText() {
  return tLastError.c_str();
}

}  // namespace kv
