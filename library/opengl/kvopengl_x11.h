// The entry points of the OpenGL loader that need the X11 types: the pixel-format chooser and the
// GLX context functions (resolved from the OpenGL library by LoadOpenGL) and the Xlib calls of an
// OpenGL canvas (resolved from the X11 client library by LoadX11). Kept apart from
// opengl/kvopengl.h because <X11/Xlib.h> defines macros such as None, Bool and Status that other
// code should not see. The variables follow the layout described there.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "opengl/kvopengl.h"

namespace kv {
namespace gl {

#define KVOPENGL_DECLARE(name) extern decltype(&::name) name;
// Chooses the visual of an OpenGL window; the platform's pixel-format chooser.
KVOPENGL_DECLARE(glXChooseVisual)
KVOPENGL_GLX_ENTRIES(KVOPENGL_DECLARE)
#undef KVOPENGL_DECLARE

}  // namespace gl

namespace x11 {

#define KVOPENGL_DECLARE(name) extern decltype(&::name) name;
KVOPENGL_X11_ENTRIES(KVOPENGL_DECLARE)
#undef KVOPENGL_DECLARE

}  // namespace x11
}  // namespace kv
