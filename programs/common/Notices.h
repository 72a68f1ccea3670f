// Routes what the library and the client modules want to tell the user into the GUI: library
// notices become message boxes and beeps, the client's messages (a contour that could not be
// added while a file is loaded) become message boxes.
#pragma once

// Installs the library's notice handler (KVSetNoticeHandler) and the client's message hook.
void InstallNoticeHandlers();
