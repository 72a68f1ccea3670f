// The start-up shared by the three programs: notices as dialogs, the OpenGL-capable visual, the
// main window shown and FLTK's event loop.
//
// Screenshot mode: with the environment variable VISLIN_SCREENSHOT set to a file name, the program
// shows its window, lets it paint, writes the window's pixels to that PNG file and ends (exit
// status 0 when the file was written). Messages then go to stderr instead of dialogs.
#pragma once

#include <FL/Fl_Window.H>

// Installs the notice handlers and the OpenGL visual. Call before the main window is created.
void PrepareProgram();

// Shows window and runs the event loop until it is closed (or takes the screenshot); returns the
// program's exit status.
int RunProgram(Fl_Window &window);
