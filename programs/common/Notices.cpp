// The library's notices and the client's messages as message boxes and beeps.
#include "Notices.h"

#include <FL/fl_ask.H>

#include <string>

#include "MessageBox.h"
#include "_KVUtils.h"
#include "vislin.h"

using vislin::client::SetMessageHook;

namespace {

void LibraryNotice(int kind, const char *text) {
  if (kind == KV_NOTICE_BEEP) {
    fl_beep();
    return;
  }
  ShowMessageBox(text != nullptr ? text : "");
}

void ClientMessage(const std::string &text) {
  ShowMessageBox(text);
}

}  // namespace

void InstallNoticeHandlers() {
  KVSetNoticeHandler(&LibraryNotice);
  SetMessageHook(&ClientMessage);
}
