/*
 * Keeps one notice handler in an atomic, so installing it needs no lock; each notice loads it once
 * and is dropped while it is null.
 */
#include "support/Notice.h"

#include <atomic>

namespace kv {
namespace {
std::atomic<TNoticeHandler> gHandler{nullptr};
}  // namespace

void SetNoticeHandler(TNoticeHandler handler) {
  gHandler.store(handler);
}

TNoticeHandler GetNoticeHandler() {
  return gHandler.load();
}

void ShowMessage(const char *text) {
  if (TNoticeHandler h = gHandler.load()) h(kNoticeMessage, text);
}

void Beep() {
  if (TNoticeHandler h = gHandler.load()) h(kNoticeBeep, "");
}

}  // namespace kv
