// Every stored fuzz input (the corpora under fuzz/corpus and the faults once found) replayed through
// the fuzz targets' entry points: the ordinary test build keeps them fixed without clang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace {

class Replay : public ::testing::TestWithParam<vislin_fuzz::TTarget> {};

TEST_P(Replay, EveryStoredInputRunsCleanly) {
  const vislin_fuzz::TTarget &target = GetParam();
  const std::filesystem::path fuzz = std::filesystem::path(VISLIN_SOURCE_DIR) / "fuzz";
  ASSERT_TRUE(std::filesystem::is_directory(fuzz / "corpus" / target.Name)) << target.Name;
  int inputs = 0;
  // The corpus, which scripts/fuzz.sh merges anew, and the inputs of faults once found, kept apart
  // under their names.
  for (const char *folder : {"corpus", "regressions"}) {
    const std::filesystem::path dir = fuzz / folder / target.Name;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      SCOPED_TRACE(entry.path().string());
      EXPECT_EQ(target.Run(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()), 0);
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0) << "no stored inputs for " << target.Name;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Replay, ::testing::ValuesIn(vislin_fuzz::kTargets),
                         [](const ::testing::TestParamInfo<vislin_fuzz::TTarget> &p) {
                           return std::string(p.param.Name);
                         });

}  // namespace
