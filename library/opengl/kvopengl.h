// Run-time binding of OpenGL 1.1 and the GL utility library. The library never links against the
// system's OpenGL: it loads libGL.so.1 and libGLU.so.1 by file name when it starts and keeps one
// function-pointer variable per entry point, null for every name a library does not export. All
// OpenGL and GLU calls of the library go through these variables. The GLX functions and the Xlib
// calls of an OpenGL canvas are bound the same way; their variables need the X11 types and are
// declared in opengl/kvopengl_x11.h.
//
// Layout: each entry point is a pointer variable under its standard name in namespace kv::gl, so
// that a call reads as in any OpenGL program (`gl::glBegin(GL_LINES)` after
// `namespace gl = kv::gl;`), each variable takes its exact type from the system prototype through
// decltype (the headers give types only; nothing is linked), and the namespace keeps the variables
// apart from the global prototypes of <GL/gl.h>. Do not pull kv::gl in with a using-directive:
// unqualified names would then be ambiguous between a variable and its prototype. The names live
// in one list per table (opengl/kvopengl_entries.h) from which declaration, definition, loading,
// clearing and listing are all expanded.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstddef>
#include <string>
#include <vector>

#include "opengl/kvopengl_entries.h"

namespace kv {
namespace gl {

// Pointer type of the Windows GLU extension that <GL/glu.h> does not declare.
using TgluErrorUnicodeStringEXT = const wchar_t *(GLAPIENTRY *)(GLenum errorCode);

#define KVOPENGL_DECLARE(name) extern decltype(&::name) name;
#define KVOPENGL_DECLARE_OWN(name) extern T##name name;
KVOPENGL_GL_ENTRIES(KVOPENGL_DECLARE)
KVOPENGL_GLU_ENTRIES(KVOPENGL_DECLARE, KVOPENGL_DECLARE_OWN)
#undef KVOPENGL_DECLARE
#undef KVOPENGL_DECLARE_OWN

}  // namespace gl

// The tables of entry points. kGLXTable (the pixel-format chooser glXChooseVisual and the GLX
// context functions) is filled and cleared together with kOpenGLTable from the OpenGL library.
enum TEntryTable { kOpenGLTable = 0, kGLXTable = 1, kGLUTable = 2, kX11Table = 3 };

#define KVOPENGL_COUNT(name) +1
constexpr int kOpenGLEntryCount = 0 KVOPENGL_GL_ENTRIES(KVOPENGL_COUNT);
constexpr int kGLUEntryCount = 0 KVOPENGL_GLU_ENTRIES(KVOPENGL_COUNT, KVOPENGL_COUNT);
#undef KVOPENGL_COUNT

// The file names the library loads when OpenGL is first used.
constexpr const char *kOpenGLLibraryName = "libGL.so.1";
constexpr const char *kGLULibraryName = "libGLU.so.1";
constexpr const char *kX11LibraryName = "libX11.so.6";

// Clears the OpenGL and GLX tables, then loads fileName and resolves every entry point by name;
// raises EKvError "Could not load OpenGL from <fileName>" when the library does not load.
void LoadOpenGL(const std::string &fileName);
// Clears the GLU table, then loads fileName and resolves every entry point by name; raises
// EKvError "Could not load GLu from <fileName>" when the library does not load.
void LoadGLU(const std::string &fileName);
// Clears the Xlib table, then loads fileName and resolves every entry point by name; raises
// EKvError "Could not load X11 from <fileName>" when the library does not load.
void LoadX11(const std::string &fileName);

// Sets every variable of the OpenGL and GLX tables to null and releases the OpenGL library.
void ClearOpenGL();
// Sets every variable of the GLU table to null and releases the GLU library.
void ClearGLU();
// Sets every variable of the Xlib table to null and releases the X11 library.
void ClearX11();

// The libraries that the start sequence loads.
struct TOpenGLLibraryNames {
  const char *OpenGL;
  const char *GLU;
  const char *X11;
};
constexpr TOpenGLLibraryNames kSystemOpenGLLibraries{kOpenGLLibraryName, kGLULibraryName, kX11LibraryName};

// Clears all tables, then loads OpenGL and GLU in this order inside one error guard (no GLU
// without OpenGL) and, when OpenGL loaded, X11 in a guard of its own. Errors are dropped: without
// these libraries the math engine works all the same and the OpenGL entry points stay null.
void LoadOpenGLLibraries(const TOpenGLLibraryNames &names) noexcept;
// Clears the Xlib table, then GLU, then OpenGL, releasing each library once.
void ClearOpenGLLibraries() noexcept;
// Loads the system's libraries (kSystemOpenGLLibraries) the first time it is called and does
// nothing after that: whatever uses OpenGL or Xlib calls it first, so that a program that only
// uses the math engine never loads them. They are released when the library unloads.
void EnsureOpenGLLibraries() noexcept;

// The handle of the library that fills table, null while it is not loaded.
void *EntryTableModule(TEntryTable table);

// One entry point of a table and whether its variable is set.
struct TEntryState {
  const char *Name;
  bool Resolved;
};
// Every entry point of table in its fixed order, with its current state.
std::vector<TEntryState> EntryStates(TEntryTable table);

}  // namespace kv
