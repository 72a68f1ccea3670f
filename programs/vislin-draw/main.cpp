// vislin-draw: a scene file in, a hidden-line drawing out.
#include <cstdio>
#include <exception>

#include "App.h"
#include "HeapReuse.h"

int main(int argc, char **argv) {
  vislin::ReuseFreedMemory();
  try {
    return vislin::RunApp(argc, argv);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "vislin-draw: %s\n", e.what());
    return 1;
  }
}
