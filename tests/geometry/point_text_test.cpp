// The text form of points: "x/y/z" with two decimals and '.' as decimal separator.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "geometry/PointText.h"
#include "support/KvError.h"

namespace {

using kv::TXY;
using kv::TXyz;

// Output uses fixed two decimals and '/' separators, with no grouping. Rounding can carry into the
// integer part (9.999 -> 10.00), and negative zero prints without a sign.
TEST(PointToText, TwoDecimalsSlashSeparated) {
  struct Row {
    const char *name;
    TXyz p;
    const char *text;
  } rows[] = {
      {"mixed signs", {1.5, -2, 12}, "1.50/-2.00/12.00"},
      {"rounded to two decimals", {1.5, -2, 0.333}, "1.50/-2.00/0.33"},
      {"rounds up into the integer digit", {0.996, 9.999, -0.996}, "1.00/10.00/-1.00"},
      {"leading zero digit", {0.5, 0.04, 0}, "0.50/0.04/0.00"},
      {"no thousands separator", {1234567.891, -1000, 0}, "1234567.89/-1000.00/0.00"},
      {"negative zero has no sign", {-0.0, 0.0, -0.0}, "0.00/0.00/0.00"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(kv::XyzToStr(r.p), r.text);
  }
  EXPECT_EQ(kv::XYToStr({-3.14159, 2.718}), "-3.14/2.72");
}

// Fixed notation keeps every integer digit, however large the value.
TEST(PointToText, HugeValuesKeepAllIntegerDigits) {
  std::string s = kv::FormatFloat2(1e100);
  // 1e100 prints as 101 integer digits plus ".00". Only the first 16 digits are checked, because
  // the nearest double is not exactly 10^100.
  ASSERT_EQ(s.size(), 101u + 3u) << s;
  EXPECT_EQ(s.substr(0, 16), "1000000000000000");
  EXPECT_EQ(s.substr(s.size() - 3), ".00");
  EXPECT_EQ(s.find_first_of("eE"), std::string::npos);
  std::string m = kv::FormatFloat2(-1.7976931348623157e308);
  // The largest double has 309 integer digits, so with the sign and ".00" it takes 313 characters.
  EXPECT_EQ(m.size(), 1u + 309u + 3u);
  EXPECT_EQ(m.substr(0, 5), "-1797");
}

// A locale with ',' as decimal separator changes neither the written nor the accepted syntax.
TEST(PointToText, DecimalPointDoesNotFollowTheLocale) {
  // If the formatter followed the global C++ locale, this facet would make it write ',' as the
  // decimal point and group thousands with '.'.
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // std::locale::global returns the previous locale, which is restored before any check.
  std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  // Also switch the C locale when a comma locale is installed on this machine.
  const char *cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8");
  std::string text = kv::XyzToStr({1234.5, -2.25, 0});
  TXyz p{0, 0, 0};
  // The text includes an exponent, and "3e1" must read as 30.
  kv::StrToXyz("1.5/-2.25/3e1", p);
  // Both locales are restored before the expectations, so the tests that follow run under the
  // usual settings.
  std::setlocale(LC_ALL, "C");
  std::locale::global(saved);
  (void)cLocale;
  EXPECT_EQ(text, "1234.50/-2.25/0.00");
  EXPECT_EQ(p.x, 1.5);
  EXPECT_EQ(p.y, -2.25);
  EXPECT_EQ(p.z, 30);
}

// A separator absorbs the spaces after it but not those before it. Splitting stops after the
// eleventh separator, leaving the rest in a twelfth field, and empty text yields no fields.
TEST(SplitFields, SpacesAfterASeparatorAreDropped) {
  using Fields = std::vector<std::string>;
  struct Row {
    const char *name;
    const char *text;
    Fields fields;
  } rows[] = {
      {"empty text has no fields", "", {}},
      {"no separator", "abc", {"abc"}},
      {"spaces after dropped, before kept", " 1.5/ 2.25 /3", {" 1.5", "2.25 ", "3"}},
      {"empty field between separators", "a//b", {"a", "", "b"}},
      {"trailing separator", "a/", {"a", ""}},
      {"only spaces after the last separator", "a/   ", {"a", ""}},
      {"text after the eleventh separator stays in the last field",
       "0/1/2/3/4/5/6/7/8/9/10/11/12/13",
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11/12/13"}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(kv::SplitFields(r.text, '/'), r.fields);
  }
  EXPECT_EQ(kv::SplitFields("1; 2;3", ';'), (Fields{"1", "2", "3"}));
}

// Surrounding blanks are accepted. Fields after the third are ignored, and C-style signs,
// exponents and bare fractions are read.
TEST(TextToPoint, ReadsTheFirstThreeFields) {
  struct Row {
    const char *name;
    const char *text;
    TXyz p;
  } rows[] = {
      {"blanks around numbers", " 1.5/ 2.25 /3", {1.5, 2.25, 3}},
      {"extra fields ignored", "1/2/3/4", {1, 2, 3}},
      {"signs, exponent and bare fractions", "-1e2/+.5/7.", {-100, 0.5, 7}},
      {"own output", "1.50/-2.00/12.00", {1.5, -2, 12}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    TXyz p{99, 99, 99};
    kv::StrToXyz(r.text, p);
    EXPECT_EQ(p.x, r.p.x);
    EXPECT_EQ(p.y, r.p.y);
    EXPECT_EQ(p.z, r.p.z);
  }
}

// The components converted before the failing field keep their new values, the rest the old ones.
TEST(TextToPoint, BadFieldRaisesConversionErrorAfterPartialAssignment) {
  // Conversion goes field by field and stops at the first bad one. "1/x/3" sets x to 1 and then
  // throws, and "1/2/3 4" fails only on z.
  struct Row {
    const char *name;
    const char *text;
    TXyz after;
  } rows[] = {
      {"missing third field", "1.5/2", {1.5, 2, 9}},
      {"empty text", "", {7, 8, 9}},
      {"letters in the second field", "1/x/3", {1, 8, 9}},
      {"comma as decimal separator", "1,5/2/3", {7, 8, 9}},
      {"empty middle field", "1//3", {1, 8, 9}},
      {"two numbers in one field", "1/2/3 4", {1, 2, 9}},
      {"sign alone", "-/2/3", {7, 8, 9}},
      {"exponent without digits", "1e/2/3", {7, 8, 9}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    TXyz p{7, 8, 9};
    EXPECT_THROW(kv::StrToXyz(r.text, p), kv::EConvertError);
    EXPECT_EQ(p.x, r.after.x);
    EXPECT_EQ(p.y, r.after.y);
    EXPECT_EQ(p.z, r.after.z);
  }
}

// EConvertError can be caught as EKvError, and its message contains the text that failed to
// convert.
TEST(TextToPoint, ConversionErrorIsALibraryErrorNamingTheText) {
  TXyz p{0, 0, 0};
  try {
    kv::StrToXyz("1/abc/3", p);
    FAIL() << "no error raised";
  } catch (const kv::EKvError &e) {
    EXPECT_NE(std::string(e.what()).find("abc"), std::string::npos) << e.what();
  }
}

// Two fields are read and the third is ignored. With only "3", x is set and the throw leaves y at
// 6.
TEST(TextToPoint, TwoDimensionalForm) {
  TXY p{5, 6};
  kv::StrToXY(" 3.25/ -4 /99", p);
  EXPECT_EQ(p.x, 3.25);
  EXPECT_EQ(p.y, -4);
  TXY q{5, 6};
  EXPECT_THROW(kv::StrToXY("3", q), kv::EConvertError);
  EXPECT_EQ(q.x, 3);
  EXPECT_EQ(q.y, 6);
}

// Reading back must land within half a hundredth, the largest error that two-decimal rounding
// allows.
TEST(TextToPoint, ReadsBackWhatWasWrittenToTwoDecimals) {
  const TXyz points[] = {{1.234, -5.678, 0.005}, {-1000.5, 0.125, 42}, {1e-9, -1e-9, 3.333333}};
  for (const TXyz &p : points) {
    std::string text = kv::XyzToStr(p);
    SCOPED_TRACE(text);
    TXyz back{0, 0, 0};
    kv::StrToXyz(text, back);
    EXPECT_NEAR(back.x, p.x, 0.005 + 1e-12);
    EXPECT_NEAR(back.y, p.y, 0.005 + 1e-12);
    EXPECT_NEAR(back.z, p.z, 0.005 + 1e-12);
  }
}

}  // namespace
