// Choice of the OpenGL-capable visual for the main windows.
#include "OpenGLVisual.h"

#include <FL/Fl.H>

bool UseOpenGLVisual() {
  return Fl::gl_visual(FL_RGB | FL_DOUBLE | FL_DEPTH | FL_STENCIL) != 0;
}
