// vislin-draw's large arrays come from the heap and stay there for reuse when freed.
#include <gtest/gtest.h>

#include <vector>

#include "HeapReuse.h"

#if defined(__has_include)
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#endif

namespace {

#if defined(M_MMAP_THRESHOLD) && defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
TEST(HeapReuse, LargeArraysComeFromTheHeap) {
  vislin::ReuseFreedMemory();
  const size_t mapped = mallinfo2().hblkhd;  // bytes of allocations mapped on their own
  auto *big = new std::vector<char>(size_t{64} << 20, 1);
  EXPECT_EQ(mallinfo2().hblkhd, mapped);
  delete big;
}
#endif

}  // namespace
