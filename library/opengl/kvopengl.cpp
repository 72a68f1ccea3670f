#include "opengl/kvopengl.h"

#include <dlfcn.h>

#include <mutex>

#include "opengl/kvopengl_x11.h"
#include "support/KvError.h"

namespace kv {

namespace gl {
#define KVOPENGL_DEFINE(name) decltype(&::name) name = nullptr;
#define KVOPENGL_DEFINE_OWN(name) T##name name = nullptr;
KVOPENGL_GL_ENTRIES(KVOPENGL_DEFINE)
KVOPENGL_DEFINE(glXChooseVisual)
KVOPENGL_GLX_ENTRIES(KVOPENGL_DEFINE)
KVOPENGL_GLU_ENTRIES(KVOPENGL_DEFINE, KVOPENGL_DEFINE_OWN)
}  // namespace gl

namespace x11 {
KVOPENGL_X11_ENTRIES(KVOPENGL_DEFINE)
#undef KVOPENGL_DEFINE
#undef KVOPENGL_DEFINE_OWN
}  // namespace x11

namespace {

static_assert(kOpenGLEntryCount == 336, "OpenGL 1.1 has 336 entry points");
static_assert(kGLUEntryCount == 52, "the GLU table has 52 entry points");

void *gOpenGLModule = nullptr;
void *gGLUModule = nullptr;
void *gX11Module = nullptr;

// Loads a shared library by file name; raises "Could not load <what> from <fileName>" on failure.
void *OpenModule(const std::string &fileName, const char *what) {
  // An empty name would make dlopen hand out the main program.
  void *module = fileName.empty() ? nullptr : dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    dlerror();
    throw EKvError(std::string("Could not load ") + what + " from " + fileName);
  }
  return module;
}

// Releases module when it is set and forgets it, so that each handle is released exactly once.
void CloseModule(void *&module) {
  if (!module) return;
  dlclose(module);
  module = nullptr;
}

// Reads the entry point name of module into slot; null when the module does not export it.
template <class TPointer>
void Resolve(void *module, const char *name, TPointer &slot) {
  slot = reinterpret_cast<TPointer>(dlsym(module, name));
}

// Whether the system libraries were loaded on first use (and are to be released at unload).
std::mutex gFirstUseMutex;
bool gFirstUseDone = false;

// Releases the libraries loaded on first use when the library unloads. On x86-64 doubles are
// computed with SSE, so the floating-point environment is left as the platform sets it.
class TOpenGLUnload {
 public:
  TOpenGLUnload() = default;
  ~TOpenGLUnload() {
    if (gFirstUseDone) ClearOpenGLLibraries();
  }
  TOpenGLUnload(const TOpenGLUnload &) = delete;
  TOpenGLUnload &operator=(const TOpenGLUnload &) = delete;
};

const TOpenGLUnload gOpenGLUnload;

}  // namespace

void ClearOpenGL() {
#define KVOPENGL_CLEAR(name) gl::name = nullptr;
  KVOPENGL_GL_ENTRIES(KVOPENGL_CLEAR)
  KVOPENGL_CLEAR(glXChooseVisual)
  KVOPENGL_GLX_ENTRIES(KVOPENGL_CLEAR)
#undef KVOPENGL_CLEAR
  CloseModule(gOpenGLModule);
}

void ClearGLU() {
#define KVOPENGL_CLEAR(name) gl::name = nullptr;
  KVOPENGL_GLU_ENTRIES(KVOPENGL_CLEAR, KVOPENGL_CLEAR)
#undef KVOPENGL_CLEAR
  CloseModule(gGLUModule);
}

void ClearX11() {
#define KVOPENGL_CLEAR(name) x11::name = nullptr;
  KVOPENGL_X11_ENTRIES(KVOPENGL_CLEAR)
#undef KVOPENGL_CLEAR
  CloseModule(gX11Module);
}

void LoadOpenGL(const std::string &fileName) {
  ClearOpenGL();
  gOpenGLModule = OpenModule(fileName, "OpenGL");
#define KVOPENGL_RESOLVE(name) Resolve(gOpenGLModule, #name, gl::name);
  KVOPENGL_GL_ENTRIES(KVOPENGL_RESOLVE)
  // There is no system-wide fallback for the chooser: without GLX it stays null.
  KVOPENGL_RESOLVE(glXChooseVisual)
  KVOPENGL_GLX_ENTRIES(KVOPENGL_RESOLVE)
#undef KVOPENGL_RESOLVE
}

void LoadGLU(const std::string &fileName) {
  ClearGLU();
  gGLUModule = OpenModule(fileName, "GLu");
#define KVOPENGL_RESOLVE(name) Resolve(gGLUModule, #name, gl::name);
  KVOPENGL_GLU_ENTRIES(KVOPENGL_RESOLVE, KVOPENGL_RESOLVE)
#undef KVOPENGL_RESOLVE
}

void LoadX11(const std::string &fileName) {
  ClearX11();
  gX11Module = OpenModule(fileName, "X11");
#define KVOPENGL_RESOLVE(name) Resolve(gX11Module, #name, x11::name);
  KVOPENGL_X11_ENTRIES(KVOPENGL_RESOLVE)
#undef KVOPENGL_RESOLVE
}

void LoadOpenGLLibraries(const TOpenGLLibraryNames &names) noexcept {
  ClearOpenGLLibraries();
  try {
    LoadOpenGL(names.OpenGL);
    LoadGLU(names.GLU);
  } catch (...) {
    // Dropped: a missing library leaves its table null, and the library starts all the same.
  }
  if (!gOpenGLModule) return;
  try {
    LoadX11(names.X11);
  } catch (...) {
    // Dropped as well: only an OpenGL canvas needs Xlib.
  }
}

void EnsureOpenGLLibraries() noexcept {
  std::lock_guard<std::mutex> lock(gFirstUseMutex);
  if (gFirstUseDone) return;
  gFirstUseDone = true;
  LoadOpenGLLibraries(kSystemOpenGLLibraries);
}

void ClearOpenGLLibraries() noexcept {
  ClearX11();
  ClearGLU();
  ClearOpenGL();
}

void *EntryTableModule(TEntryTable table) {
  switch (table) {
    case kOpenGLTable:
    case kGLXTable:
      return gOpenGLModule;
    case kGLUTable:
      return gGLUModule;
    case kX11Table:
      return gX11Module;
  }
  return nullptr;
}

std::vector<TEntryState> EntryStates(TEntryTable table) {
  std::vector<TEntryState> states;
#define KVOPENGL_STATE(name) states.push_back({#name, gl::name != nullptr});
#define KVOPENGL_X11_STATE(name) states.push_back({#name, x11::name != nullptr});
  switch (table) {
    case kOpenGLTable:
      KVOPENGL_GL_ENTRIES(KVOPENGL_STATE)
      break;
    case kGLXTable:
      KVOPENGL_STATE(glXChooseVisual)
      KVOPENGL_GLX_ENTRIES(KVOPENGL_STATE)
      break;
    case kGLUTable:
      KVOPENGL_GLU_ENTRIES(KVOPENGL_STATE, KVOPENGL_STATE)
      break;
    case kX11Table:
      KVOPENGL_X11_ENTRIES(KVOPENGL_X11_STATE)
      break;
  }
#undef KVOPENGL_STATE
#undef KVOPENGL_X11_STATE
  return states;
}

}  // namespace kv
