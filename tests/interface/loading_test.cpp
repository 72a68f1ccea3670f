// What the library loads: a program that only uses the math engine never loads OpenGL, GLU or
// Xlib; the first call into the OpenGL engine loads them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vislin.h"

namespace {

bool IsLoaded(const char *fileName) {
  void *h = dlopen(fileName, RTLD_LAZY | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

TEST(Loading, OpenGLIsLoadedAtTheFirstOpenGLBufferOnly) {
  // No test of this program uses the OpenGL engine before this one.
  EXPECT_FALSE(IsLoaded("libGL.so.1")) << "loaded with the library";
  const int32_t h = KVSDCreate();
  const TKVSDView view{{0.2, -0.3, -1}, {0, 1, 0}, {0, 0, 0}, 0};
  ASSERT_EQ(KVSDSetView(h, &view), 0);
  const std::vector<TXyz> nearSquare = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
  const std::vector<TXyz> farSquare = {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};
  KVSDSetChanging(h, -1);
  KVSDAddContour(h, 4, nearSquare.data());
  KVSDAddContour(h, 4, farSquare.data());
  KVSDSetChanging(h, 0);
  KVSDDraw(h, 0);
  KVSDFree(h);
  EXPECT_FALSE(IsLoaded("libGL.so.1"));
  EXPECT_FALSE(IsLoaded("libGLU.so.1"));

  // The OpenGL engine's first call loads them, whether or not it then finds a display and window;
  // a library built without the OpenGL engine never does.
  const int32_t o = KVODCreate(0);
  if (o != 0) KVODFree(o);
  const bool built = std::string(KVLastError()).find("without the OpenGL engine") == std::string::npos;
  EXPECT_EQ(IsLoaded("libGL.so.1"), built);
  EXPECT_EQ(IsLoaded("libGLU.so.1"), built);
}

}  // namespace
