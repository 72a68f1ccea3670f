// Process-wide sink for the library's user notices (message boxes and beeps). The kernel only
// raises them; whoever embeds the kernel decides how they reach the user.
#pragma once

namespace kv {

enum TNoticeKind { kNoticeMessage = 0, kNoticeBeep = 1 };

using TNoticeHandler = void (*)(int kind, const char *text);

// Installs the receiver of all notices; nullptr drops them.
void SetNoticeHandler(TNoticeHandler handler);
TNoticeHandler GetNoticeHandler();

// Shows a message to the user (the library's modal message box).
void ShowMessage(const char *text);
// The system's default beep.
void Beep();

}  // namespace kv
