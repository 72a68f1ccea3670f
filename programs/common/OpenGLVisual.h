// The main windows take an OpenGL-capable visual (RGB, double buffer, depth and stencil), so that
// an OpenGL buffer of the library can render into the main window itself.
#pragma once

// Makes windows shown from now on use such a visual; false when the display offers none (the
// windows then keep the default visual and an OpenGL buffer on them draws nothing).
bool UseOpenGLVisual();
