// The contour text format: grouping lines into blocks, parsing a block, strict checking and the
// independence of the number syntax from the locale.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <ostream>
#include <string>
#include <vector>

#include "_KVUtils.h"
#include "support/CaseName.h"

namespace vislin::client {

namespace {

// Expected hole flag and points of one block. Block number and line range are checked elsewhere.
struct TBlockExpect {
  bool hole;
  TxyzArray points;
};

// Splits the text into lines, then collects the blocks ContourLines passes to the callback, in
// delivery order. Format errors propagate to the caller as exceptions.
std::vector<TContourBlock> Blocks(const std::string &text, bool strict = false) {
  std::vector<TContourBlock> blocks;
  ContourLines(
      SplitTextLines(text), [&](const TContourBlock &b) { blocks.push_back(b); }, strict);
  return blocks;
}

// The size is asserted first so indexing is never out of range. ASSERT returns only from this
// helper. Each coordinate is then compared with EXPECT_DOUBLE_EQ, tagged with its index.
void ExpectPoints(const TxyzArray &got, const TxyzArray &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_DOUBLE_EQ(got[k].x, want[k].x) << "point " << k;
    EXPECT_DOUBLE_EQ(got[k].y, want[k].y) << "point " << k;
    EXPECT_DOUBLE_EQ(got[k].z, want[k].z) << "point " << k;
  }
}

struct TLinesCase {
  std::string name;
  std::string text;  // lines separated by LF
  std::vector<TBlockExpect> blocks;
};

void PrintTo(const TLinesCase &c, std::ostream *os) {
  *os << c.name;
}

class ContourLinesRule : public ::testing::TestWithParam<TLinesCase> {};

// The number of each block is its 1-based delivery position, so the third block delivered must
// carry number 3.
TEST_P(ContourLinesRule, GivesTheBlocks) {
  const TLinesCase &c = GetParam();
  const std::vector<TContourBlock> got = Blocks(c.text);
  ASSERT_EQ(got.size(), c.blocks.size());
  for (size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE("block " + std::to_string(k + 1));
    EXPECT_EQ(got[k].hole, c.blocks[k].hole);
    EXPECT_EQ(got[k].number, static_cast<int32_t>(k + 1));
    ExpectPoints(got[k].points, c.blocks[k].points);
  }
}

// A missing z becomes 0, and fields past the third are ignored. A line that is exactly "hole" in
// any case marks the next block, or the block it sits in, as a hole; "Hole " with a blank is no
// marker. Text before "{" and after "}" is ignored. Stray lines outside blocks and an unterminated
// last block are dropped. A malformed, overflowing, nan or inf field gives 0 instead of an error,
// as does "1 " with a blank before the separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContourLinesRule,
    ::testing::Values(
        TLinesCase{"one_line_block", "{1/2/3}", {{false, {{1, 2, 3}}}}},
        TLinesCase{"block_over_two_lines", "{1/2\n}", {{false, {{1, 2, 0}}}}},
        TLinesCase{
            "leading_spaces_and_blanks_after_separators", "{\n  4.5/ 6/7\n}", {{false, {{4.5, 6, 7}}}}},
        TLinesCase{"fields_beyond_the_third_ignored", "{\n4/5/6/7/8\n}", {{false, {{4, 5, 6}}}}},
        TLinesCase{"seven_fields_stay_within_six", "{1/2/3/4/5/6/7/8}", {{false, {{1, 2, 3}}}}},
        TLinesCase{"hole_marker_any_case",
                   "{0/0/0\n}\nhole\n{1/1/1\n}",
                   {{false, {{0, 0, 0}}}, {true, {{1, 1, 1}}}}},
        TLinesCase{"hole_with_trailing_blank_is_no_marker",
                   "{0/0/0\n}\nHole \n{1/1/1\n}",
                   {{false, {{0, 0, 0}}}, {false, {{1, 1, 1}}}}},
        TLinesCase{"hole_inside_a_block",
                   "{0/0/0}\n{1/1/1\nHOLE\n2/2/2\n}\n{3/3/3}",
                   {{false, {{0, 0, 0}}}, {true, {{1, 1, 1}, {2, 2, 2}}}, {false, {{3, 3, 3}}}}},
        TLinesCase{"text_before_the_brace", "abc{1/1/1}", {{false, {{1, 1, 1}}}}},
        TLinesCase{"stray_line_before_a_block", "1/2/3\n{4/5/6}", {{false, {{4, 5, 6}}}}},
        TLinesCase{"empty_text", "", {}},
        TLinesCase{
            "trailing_lines_and_hole_marker_dropped", "{1/1/1}\n7/7/7\n{8/8/8\nHOLE", {{false, {{1, 1, 1}}}}},
        TLinesCase{"text_after_the_closing_brace_ignored",
                   "{1/1/1\n2/2/2} 9/9/9",
                   {{false, {{1, 1, 1}, {2, 2, 2}}}}},
        TLinesCase{"blank_lines_inside_a_block_add_nothing", "{\n\n1/1/1\n   \n}", {{false, {{1, 1, 1}}}}},
        TLinesCase{"empty_block", "{\n}", {{false, {}}}},
        TLinesCase{
            "number_syntax", "{+1e2/-2.5E-1/.5\n1./-0/3E+1}", {{false, {{100, -0.25, 0.5}, {1, 0, 30}}}}},
        TLinesCase{"empty_fields_give_zero", "{1//3\n/2}", {{false, {{1, 0, 3}, {0, 2, 0}}}}},
        TLinesCase{"malformed_fields_give_zero",
                   "{1.5x/2/1,5\n1 /2/3\n1e/e1/--1\n1e999/nan/inf}",
                   {{false, {{0, 2, 0}, {0, 2, 3}, {0, 0, 0}, {0, 0, 0}}}}},
        TLinesCase{"crlf_line_ends",
                   "{0/0/0\r\n1/0/0\r\n}\r\nHOLE\r\n{2/2/2}\r\n",
                   {{false, {{0, 0, 0}, {1, 0, 0}}}, {true, {{2, 2, 2}}}}}),
    kvtest::CaseName<TLinesCase>);

TEST(ContourLinesRule, ReportsTheFirstAndLastLineOfEachBlock) {
  const std::vector<TContourBlock> got = Blocks(
      "\n"               // 1
      "{0/0/0\n"         // 2
      "1/0/0\n"          // 3
      "}\n"              // 4
      "stray\n"          // 5
      "HOLE\n"           // 6
      "  {0.2/0.2/0}\n"  // 7
      "{5/5/5\n"         // 8
      "6/5/5}\n");       // 9
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].firstLine, 2);
  EXPECT_EQ(got[0].lastLine, 4);
  EXPECT_EQ(got[1].firstLine, 7);
  EXPECT_EQ(got[1].lastLine, 7);
  EXPECT_TRUE(got[1].hole);
  EXPECT_EQ(got[2].firstLine, 8);
  EXPECT_EQ(got[2].lastLine, 9);
}

TEST(ContourLinesRule, FormatErrorCarriesTheLineAndStopsAtTheBadBlock) {
  int blocks = 0;
  try {
    ContourLines(SplitTextLines("{0/0/0}\n\n1/1/1\n}\n{2/2/2}"), [&](const TContourBlock &) { ++blocks; });
    FAIL() << "no error";
  } catch (const EContourFormatError &e) {
    EXPECT_STREQ(e.what(), "String format Error");
    EXPECT_EQ(e.line(), 3);
  }
  EXPECT_EQ(blocks, 1);
}

// ---- List entries that hold line ends ----

// An entry holding line ends is taken as the lines it holds, all numbered as that entry. Before,
// the lines inside an entry were counted as list lines, so the block's first line was wrong or
// read past the end of the list.

struct TEntryBlock {
  // Expected entry numbers where the block opens and closes, with its hole flag and points.
  int32_t firstLine, lastLine;
  bool hole;
  TxyzArray points;
};

// The entries go straight to ContourLines without SplitTextLines, so one entry may hold several
// lines.
struct TEntriesCase {
  std::string name;
  std::vector<std::string> entries;
  std::vector<TEntryBlock> blocks;
};

void PrintTo(const TEntriesCase &c, std::ostream *os) {
  *os << c.name;
}

class ContourLinesEntries : public ::testing::TestWithParam<TEntriesCase> {};

// Each case runs both lenient and strict. For these sound inputs both modes must give the same
// blocks.
TEST_P(ContourLinesEntries, NumberLinesByTheEntryHoldingThem) {
  const TEntriesCase &c = GetParam();
  for (bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict" : "lenient");
    std::vector<TContourBlock> got;
    ContourLines(
        c.entries, [&](const TContourBlock &b) { got.push_back(b); }, strict);
    ASSERT_EQ(got.size(), c.blocks.size());
    for (size_t k = 0; k < got.size(); ++k) {
      SCOPED_TRACE("block " + std::to_string(k + 1));
      EXPECT_EQ(got[k].firstLine, c.blocks[k].firstLine);
      EXPECT_EQ(got[k].lastLine, c.blocks[k].lastLine);
      EXPECT_EQ(got[k].hole, c.blocks[k].hole);
      ExpectPoints(got[k].points, c.blocks[k].points);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ContourLinesEntries,
                         ::testing::Values(TEntriesCase{"more_inner_line_ends_than_entries",
                                                        {"a\r\nb\r\nc\r\nd\r\n{1/2/3", "}"},
                                                        {{1, 2, false, {{1, 2, 3}}}}},
                                           TEntriesCase{"one_inner_line_end",
                                                        {"x", "a\r\n{1/2/3", "4/5/6", "}"},
                                                        {{2, 4, false, {{1, 2, 3}, {4, 5, 6}}}}},
                                           TEntriesCase{"every_kind_of_line_end",
                                                        {"{0/0/0\n1/0/0\r0/1/0\r\n", "}"},
                                                        {{1, 2, false, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}},
                                           TEntriesCase{
                                               "whole_blocks_and_hole_marker_in_entries",
                                               {"", "{0/0/0}\r\n{1/1/1\r\n}", "hole\r\n{2/2/2\r\n3/3/3}"},
                                               {{2, 2, false, {{0, 0, 0}}},
                                                {2, 2, false, {{1, 1, 1}}},
                                                {3, 3, true, {{2, 2, 2}, {3, 3, 3}}}}}),
                         kvtest::CaseName<TEntriesCase>);

// Each error carries the number of the entry holding the faulty line. In the second case the stray
// "1/1/1" is the sixth line inside entry 2, yet the reported line is 2. In the last case the
// whitespace-only entry 2 is passed over, and the unterminated block begun in entry 3 is reported
// as 3.
TEST(ContourLinesEntries, ErrorsNameTheEntryHoldingTheFault) {
  struct {
    std::vector<std::string> entries;
    bool strict;
    int32_t line;
    const char *message;
  } const cases[] = {
      {{"{0/0/0}\r\n\r\n1/1/1", "}"}, false, 1, "String format Error"},
      {{"{0/0/0}", "a\r\nb\r\nc\r\nd\r\ne\r\n1/1/1", "}"}, false, 2, "String format Error"},
      {{"{0/0/0", "1/0/0\r\n1/2/3/4\r\n}"}, true, 2, "more than 3 fields"},
      {{"{0/0/0\r\n\r\n1.5x/0/0", "}"}, true, 1, "malformed number \"1.5x\""},
      {{"{0/0/0}", " \r\n\t", "x\r\n{1/1/1"}, true, 3, "unterminated block"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.entries[0] + " ... (" + std::to_string(c.entries.size()) + " entries)");
    try {
      ContourLines(
          c.entries, [](const TContourBlock &) {}, c.strict);
      ADD_FAILURE() << "no error";
    } catch (const EContourFormatError &e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// ---- ParseContour on block texts ----

TEST(ParseContour, TextWithoutOpeningBraceFails) {
  // The pre-filled point must be gone after the call, so the array is emptied even when parsing
  // fails.
  TxyzArray points{{9, 9, 9}};
  try {
    ParseContour("1/2/3\r\n}\r\n", points);
    FAIL() << "no error";
  } catch (const EVislinError &e) {
    EXPECT_STREQ(e.what(), "String format Error");
  }
  EXPECT_TRUE(points.empty());
}

TEST(ParseContour, TextWithoutClosingBraceFailsAfterReadingItsPoints) {
  TxyzArray points;
  // Points on complete lines are appended before the missing "}" is detected, so they remain after
  // the throw.
  EXPECT_THROW(ParseContour("{1/2/3\r\n4/5/6\r\n", points), EContourFormatError);
  ExpectPoints(points, {{1, 2, 3}, {4, 5, 6}});
}

TEST(ParseContour, TextAfterTheLastLineEndIsNotReadForPoints) {
  TxyzArray points;
  // Only text up to the last line end is read for points. "{1/2/3}" has none, so it yields
  // nothing, and the "4/5/6}" after the last CRLF is skipped.
  ParseContour("{1/2/3}", points);
  EXPECT_TRUE(points.empty());
  ParseContour("{1/2/3\r\n4/5/6}", points);
  ExpectPoints(points, {{1, 2, 3}});
}

// ---- Strict checking ----

struct TStrictCase {
  std::string name;
  std::string text;
  int32_t line;         // where the fault is reported
  std::string message;  // expected in the message
};

void PrintTo(const TStrictCase &c, std::ostream *os) {
  *os << c.name;
}

class StrictContourLines : public ::testing::TestWithParam<TStrictCase> {};

// Strict mode throws at the first fault. The test checks the reported line and that the message
// contains the expected text.
TEST_P(StrictContourLines, NamesTheFaultAndItsLine) {
  const TStrictCase &c = GetParam();
  try {
    Blocks(c.text, true);
    FAIL() << "no error";
  } catch (const EContourFormatError &e) {
    EXPECT_EQ(e.line(), c.line);
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictContourLines,
    ::testing::Values(
        TStrictCase{"malformed_number", "{0/0/0\n1.5x/0/0\n}", 2, "malformed number \"1.5x\""},
        TStrictCase{"comma_decimal", "{0/0/0}\nHOLE\n{1,5/0/0}", 3, "malformed number \"1,5\""},
        TStrictCase{"blank_before_separator", "{0/0/0\n1 /0/0\n}", 2, "malformed number \"1 \""},
        TStrictCase{"more_than_three_fields", "{0/0/0\n1/2/3/4\n}", 2, "more than 3 fields"},
        TStrictCase{"empty_fourth_field", "{0/0/0\n1/2/3/\n}", 2, "more than 3 fields"},
        TStrictCase{"block_without_opening_brace", "{0/0/0}\n\n1/1/1\n2/2/2\n}", 3, "without \"{\""},
        TStrictCase{"closing_before_opening_brace", "{0/0/0}\n}{1/1/1", 2, "without \"{\""},
        TStrictCase{"brace_inside_a_block", "{0/0/0\n1/0/0\n{5/5/5\n6/5/5\n}", 3, "unexpected \"{\""},
        TStrictCase{"unterminated_at_the_end", "{0/0/0}\n\n{1/1/1\n2/2/2", 3, "unterminated block"},
        TStrictCase{"stray_line_after_the_last_block", "{0/0/0}\n  \ngarbage\nHOLE", 3, "unterminated block"},
        TStrictCase{"bad_hole_marker_at_the_end", "{0/0/0}\nHole ", 2, "unterminated block"}),
    kvtest::CaseName<TStrictCase>);

TEST(StrictContourLines, AcceptsSoundTextWithEmptyFieldsTrailingBlankLinesAndHoleMarker) {
  // Strict mode still accepts text before "{", empty fields read as 0, trailing blank or
  // whitespace-only lines, and a final exact HOLE marker with no block after it.
  const std::vector<TContourBlock> got = Blocks("x{1//3\n/2}\n\n \t\nHOLE\n", true);
  ASSERT_EQ(got.size(), 1u);
  ExpectPoints(got[0].points, {{1, 0, 3}, {0, 2, 0}});
}

// ---- Line splitting ----

TEST(SplitTextLines, AcceptsEveryUsualLineEnd) {
  // CRLF, LF and CR each end a line.
  EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // An inner empty line is kept, but a final line end adds no empty last line.
  EXPECT_EQ(SplitTextLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitTextLines("\xEF\xBB\xBFHOLE\r\n"), (std::vector<std::string>{"HOLE"}));
  // Empty text yields no lines, not a single empty one.
  EXPECT_TRUE(SplitTextLines("").empty());
}

// ---- Locale ----

// A decimal comma, as in many European locales.
class TCommaPunct : public std::numpunct<char> {
 protected:
  // Only the decimal point is overridden; every other numpunct setting comes from the base facet.
  char do_decimal_point() const override { return ','; }
};

// Selects a locale with a decimal comma for the C library if one is installed, and in any case a
// C++ global locale with a decimal comma; restores both afterwards.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because the pointer returned by setlocale may be overwritten by the
    // next setlocale call.
    savedC_ = std::setlocale(LC_ALL, nullptr);
    // The names are tried in order and the first one installed wins. If none is installed, the C
    // locale stays unchanged and only the C++ global locale gets the comma.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "it_IT.UTF-8", "nl_NL.UTF-8"})
      if (std::setlocale(LC_ALL, name)) break;
    // std::locale::global returns the previous global locale, which is kept for TearDown. The
    // locale takes ownership of the facet allocated with new.
    savedCpp_ = std::locale::global(std::locale(std::locale::classic(), new TCommaPunct));
  }
  void TearDown() override {
    // Both locales are restored so later tests in the process parse under the original settings.
    std::locale::global(savedCpp_);
    std::setlocale(LC_ALL, savedC_.c_str());
  }
  std::string savedC_;
  std::locale savedCpp_;
};

TEST_F(CommaLocale, PointIsStillTheDecimalSeparator) {
  // Confirms the C++ global locale now uses a comma, so the assertions below really run under it.
  ASSERT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
  // "0.67" still reads with a point, while "1,5" is malformed and leniently gives 0, so the number
  // syntax does not follow the locale.
  const std::vector<TContourBlock> got = Blocks("{0.67/1.33/2.00\n-2.5e-1/1.5/0}\nHOLE\n{1,5/0/0}");
  ASSERT_EQ(got.size(), 2u);
  ExpectPoints(got[0].points, {{0.67, 1.33, 2.0}, {-0.25, 1.5, 0}});
  ExpectPoints(got[1].points, {{0, 0, 0}});
}

}  // namespace

}  // namespace vislin::client
