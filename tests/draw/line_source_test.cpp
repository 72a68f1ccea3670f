// Lines of a text in memory and of a file read block by block.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "LineSource.h"
#include "_KVUtils.h"

using vislin::client::SplitTextLines;

namespace {

using TLines = std::vector<std::pair<std::string, int32_t>>;

TLines Read(vislin::TLineSource &source) {
  TLines lines;
  std::string_view line;
  while (source.Next(line)) lines.emplace_back(std::string(line), source.LineNumber());
  return lines;
}

// The lines of the text read from a file in blocks of blockSize bytes.
TLines ReadFromFile(const std::string &text, vislin::TLineEnds ends, size_t blockSize) {
  std::string copy = text;
  FILE *file = fmemopen(copy.data(), copy.size(), "rb");
  if (!file) throw std::runtime_error("fmemopen failed");
  vislin::TLineSource source(file, "text", ends, blockSize);
  TLines lines = Read(source);
  std::fclose(file);
  return lines;
}

const std::vector<std::string> kTexts = {
    "a\nb\nc",
    "a\r\nb\r\n",
    "a\rb\rc\r",
    "\xEF\xBB\xBFhead\nnext\n",
    "\n\n\r\n\r",
    "one line, no end",
    "x\r",
    "mixed\r\nends\rhere\nand\r\r\nthere\n",
    std::string(100, 'L') + "\nshort\n" + std::string(37, 'M') + "\r\n",
};

// With every way of ending lines and every block size from one byte up, a file gives the lines
// its text gives in memory; with LF, CR LF and CR ending lines, those of SplitTextLines.
TEST(LineSource, AFileGivesTheLinesOfItsTextWhateverTheBlockSize) {
  for (const std::string &text : kTexts) {
    SCOPED_TRACE(text);
    for (vislin::TLineEnds ends : {vislin::TLineEnds::kLf, vislin::TLineEnds::kAny}) {
      vislin::TLineSource memory(text, ends);
      const TLines expected = Read(memory);
      for (size_t block = 1; block <= 9; ++block)
        EXPECT_EQ(ReadFromFile(text, ends, block), expected) << block;
      EXPECT_EQ(ReadFromFile(text, ends, size_t{1} << 20), expected);
    }
    vislin::TLineSource any(text, vislin::TLineEnds::kAny);
    TLines split;
    int32_t number = 0;
    for (const std::string &line : SplitTextLines(text)) split.emplace_back(line, ++number);
    EXPECT_EQ(Read(any), split);
  }
}

TEST(LineSource, LfEndsKeepALoneCrInTheLine) {
  vislin::TLineSource lines("a\rb\r\nc\r", vislin::TLineEnds::kLf);
  EXPECT_EQ(Read(lines), (TLines{{"a\rb", 1}, {"c", 2}}));
}

}  // namespace
