// The calling thread's last error message, and the guard that keeps exceptions inside the library.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace kv {

void ClearLastError();
void SetLastError(const std::string &message);
const char *LastErrorText();

// Runs body; an exception becomes the thread's last error and the call returns failValue.
template <class R, class Body>
R GuardCall(R failValue, Body &&body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc &) {
    SetLastError("Out of memory");
  } catch (const std::exception &e) {
    SetLastError(e.what());
  } catch (...) {
    SetLastError("Unknown error");
  }
  return failValue;
}

}  // namespace kv
