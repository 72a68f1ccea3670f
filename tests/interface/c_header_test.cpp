// Runs the C99 client of header_c_test.c: the header compiles as C and works from C callbacks.
#include <gtest/gtest.h>

extern "C" int vislin_c_header_run(void);

namespace {

TEST(CHeader, CreateAddDrawFreeFromC) {
  // 0 means every step passed; otherwise the number of the first failing step in the C file.
  EXPECT_EQ(vislin_c_header_run(), 0);
}

}  // namespace
