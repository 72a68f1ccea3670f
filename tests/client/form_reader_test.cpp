// Stored form texts: the parser on a table of good and bad texts, and the loader's order of
// properties, loaded hooks and errors.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "_KVFormReader.h"
#include "support/CaseName.h"

namespace vislin::client {

namespace {

// ---- The parser --------------------------------------------------------------------------------

std::string Quote(const std::string &s) {
  // Wraps the text in double quotes without escaping anything inside, so the expected dumps below
  // show a decoded string such as it's as "it's".
  return "\"" + s + "\"";
}

// Joins with a bare comma between items and nothing around them: {"a","b"} gives "a","b" when
// quoted and a,b when not, and an empty vector gives "", which is why empty lists dump as () and
// empty sets as [].
std::string Join(const std::vector<std::string> &items, bool quote) {
  std::string out;
  for (size_t k = 0; k < items.size(); ++k) out += (k ? "," : "") + (quote ? Quote(items[k]) : items[k]);
  return out;
}

std::string Hex(const std::string &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Each byte becomes two lower-case hex digits, high nibble first, so 0xFF gives "ff"; the binary
  // case written as "0A ff 10" therefore dumps as 0aff10 whatever case the input used.
  for (unsigned char b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

// Gives every value kind one short tag that the expected dumps depend on: i before integers, f
// before floats, bare true or false, "id " before identifiers, quotes for strings, parentheses for
// string lists, brackets for sets and braces for binary.
std::string DumpValue(const TFormValue &v) {
  switch (v.kind) {
    case TFormValueKind::Integer:
      return "i" + std::to_string(v.integer);
    case TFormValueKind::Float: {
      // Floats go through a stream's default format, so -2.5E3 prints as -2500 and 1e-2 as 0.01 in
      // the expected dumps.
      std::ostringstream os;
      os << "f" << v.number;
      return os.str();
    }
    case TFormValueKind::Boolean:
      return v.boolean ? "true" : "false";
    case TFormValueKind::Identifier:
      return "id " + v.text;
    case TFormValueKind::String:
      return Quote(v.text);
    case TFormValueKind::StringList:
      return "(" + Join(v.items, true) + ")";
    case TFormValueKind::Set:
      return "[" + Join(v.items, false) + "]";
    case TFormValueKind::Binary:
      return "{" + Hex(v.text) + "}";
  }
  // Reached only when kind holds a value outside the cases handled above.
  return "?";
}

// "name:Class@line{path@line=value;...;child...}"
std::string Dump(const TFormObject &o) {
  // An object's own properties are written before any of its children, so in children_in_order Z@7
  // comes before P's subtree even though P stands earlier in the text.
  std::string out = o.name + ":" + o.className + "@" + std::to_string(o.line) + "{";
  for (const TFormProperty &p : o.properties)
    out += p.path + "@" + std::to_string(p.line) + "=" + DumpValue(p.value) + ";";
  for (const TFormObject &child : o.children) out += Dump(child);
  return out + "}";
}

// One well-formed text with its expected dump; name becomes the test's name through CaseName and
// PrintTo.
struct TGoodCase {
  std::string name;
  std::string text;
  std::string dump;
};

// Lets gtest print only the case name when a parameter is reported, rather than its raw bytes.
void PrintTo(const TGoodCase &c, std::ostream *os) {
  *os << c.name;
}

class FormParserGood : public ::testing::TestWithParam<TGoodCase> {};

TEST_P(FormParserGood, GivesTheTree) {
  // Compares the whole tree at once, so a wrong line number, value kind or child order anywhere
  // makes the case fail.
  EXPECT_EQ(Dump(ParseForm(GetParam().text)), GetParam().dump);
}

// Lines count from 1 and a property's line is the line where its name stands (E@6 in
// string_list_over_lines). A lone CR also ends a line and a leading UTF-8 byte order mark is
// skipped (crlf_cr_and_bom). Keywords and booleans match in any case, and char code 228 is
// expected as its two-byte UTF-8 form.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormParserGood,
    ::testing::Values(
        TGoodCase{"empty_object", "object Form1: TForm1\nend", "Form1:TForm1@1{}"},
        TGoodCase{"unnamed_object", "object TFoo\nend\n", ":TFoo@1{}"},
        TGoodCase{"keywords_and_booleans_in_any_case", "OBJECT A: TA\n X = TRUE\n Y = false\nEnd",
                  "A:TA@1{X@2=true;Y@3=false;}"},
        TGoodCase{"numbers", "object A: TA\n L = 0\n M = -8\n N = +3\n F = 1.5\n G = -2.5E3\n H = 1e-2\nend",
                  "A:TA@1{L@2=i0;M@3=i-8;N@4=i3;F@5=f1.5;G@6=f-2500;H@7=f0.01;}"},
        TGoodCase{"identifier_and_dotted_path", "object A: TA\n Font.Style = poScreenCenter\nend",
                  "A:TA@1{Font.Style@2=id poScreenCenter;}"},
        TGoodCase{"quote_escape_and_char_codes",
                  "object A: TA\n C = 'it''s'\n D = #39'x'#39\n E = 'a'#13#10'b'\n U = #228\nend",
                  "A:TA@1{C@2=\"it's\";D@3=\"'x'\";E@4=\"a\r\nb\";U@5=\"\xC3\xA4\";}"},
        TGoodCase{"empty_string_and_plus_across_lines", "object A: TA\n C = ''\n D = 'ab' +\n   'cd'\nend",
                  "A:TA@1{C@2=\"\";D@3=\"abcd\";}"},
        TGoodCase{"string_list_over_lines",
                  "object A: TA\n L.Strings = (\n  '{0.00/0.00/0.00'\n  'Hole'\n  '}')\n E = ()\nend",
                  "A:TA@1{L.Strings@2=(\"{0.00/0.00/0.00\",\"Hole\",\"}\");E@6=();}"},
        TGoodCase{"sets", "object A: TA\n S = [akLeft, akTop]\n T = []\nend",
                  "A:TA@1{S@2=[akLeft,akTop];T@3=[];}"},
        TGoodCase{"binary_over_lines", "object A: TA\n Glyph.Data = {\n  0A ff\n  10}\nend",
                  "A:TA@1{Glyph.Data@2={0aff10};}"},
        TGoodCase{"children_in_order",
                  "object F: TF\n  A = 1\n  object P: TPanel\n    object B: TButton\n    end\n  end\n"
                  "  Z = 2\n  object S: TBar\n  end\nend",
                  "F:TF@1{A@2=i1;Z@7=i2;P:TPanel@3{B:TButton@4{}}S:TBar@8{}}"},
        TGoodCase{"inherited_inline_and_index", "inherited F: TF\n  inline G: TG [2]\n  end\nend",
                  "F:TF@1{G:TG@2{}}"},
        TGoodCase{"crlf_cr_and_bom", "\xEF\xBB\xBFobject A: TA\r\n X = 1\r Y = 2\r\nend\r\n",
                  "A:TA@1{X@2=i1;Y@3=i2;}"}),
    kvtest::CaseName<TGoodCase>);

// One text that ParseForm must reject; line is where the error is expected to be reported, and
// message only has to occur inside the error's message.
struct TBadCase {
  std::string name;
  std::string text;
  int32_t line;
  std::string message;  // a part of the message
};

void PrintTo(const TBadCase &c, std::ostream *os) {
  *os << c.name;
}

// depth objects, each inside the one before.
std::string Nested(int depth) {
  std::string text;
  for (int k = 0; k < depth; ++k) text += "object A" + std::to_string(k) + ": TA\n";
  for (int k = 0; k < depth; ++k) text += "end\n";
  return text;
}

class FormParserBad : public ::testing::TestWithParam<TBadCase> {};

TEST_P(FormParserBad, NamesTheLine) {
  const TBadCase &c = GetParam();
  try {
    // FAIL() is a fatal gtest failure that returns from the test; it throws no EFormError, so the
    // catch below does not swallow it.
    ParseForm(c.text);
    FAIL() << "no error";
  } catch (const EFormError &e) {
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    // what() must be exactly "line N: " followed by message(), so the line appears both in the
    // text and through line().
    EXPECT_EQ(std::string(e.what()), "line " + std::to_string(c.line) + ": " + e.message());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormParserBad,
    ::testing::Values(
        TBadCase{"empty_text", "  \n", 2, "empty"},
        TBadCase{"no_object_keyword", "Left = 1\n", 1, "expected \"object\""},
        TBadCase{"missing_class_name", "object Form1:\nend", 2, "expected a class name"},
        TBadCase{"missing_end", "object Form1: TForm1\n  Left = 0\n", 3,
                 "missing \"end\" of the object started at line 1"},
        TBadCase{"missing_equals", "object A: TA\n  Left 0\nend", 2, "expected \"=\""},
        TBadCase{"missing_value", "object A: TA\n  Left =\nend", 3, "expected a value"},
        TBadCase{"unterminated_string", "object A: TA\n  Caption = 'abc\nend", 2, "unterminated string"},
        TBadCase{"hash_without_code", "object A: TA\n  Caption = 'a'#\nend", 2,
                 "\"#\" without a character code"},
        TBadCase{"malformed_number", "object A: TA\n  Left = 12ab\nend", 2, "malformed number: 12ab"},
        TBadCase{"number_out_of_range", "object A: TA\n  Left = 99999999999999999999\nend", 2,
                 "out of range"},
        TBadCase{"non_string_in_list", "object A: TA\n  L = (\n  'a'\n  5)\nend", 4, "a string or \")\""},
        TBadCase{"list_without_close", "object A: TA\n  L = (\n  'a'\nend", 4, "a string or \")\""},
        TBadCase{"number_in_set", "object A: TA\n  S = [a, 1]\nend", 2, "an identifier in the set"},
        TBadCase{"plus_without_string", "object A: TA\n  C = 'a' +\n  5\nend", 3, "a string after \"+\""},
        TBadCase{"binary_with_odd_digits", "object A: TA\n  B = {\n 0A1\n }\nend", 4, "odd number"},
        TBadCase{"binary_with_bad_digit", "object A: TA\n  B = {0G}\nend", 2, "binary data holds 'G'"},
        TBadCase{"unexpected_character", "object A: TA\n  Left = @\nend", 2, "unexpected character '@'"},
        TBadCase{"collection", "object A: TA\n  Panels = <\n  item\n  end>\nend", 2, "collections"},
        TBadCase{"nested_too_deep", Nested(201), 201, "nested more than 200 deep"},
        TBadCase{"text_after_the_form", "object A: TA\nend\nobject B: TB\nend", 3, "text after"}),
    kvtest::CaseName<TBadCase>);

// ---- The loader --------------------------------------------------------------------------------

// A component that accepts the properties named in known and logs what happens to it.
class TRecorder : public TComponent, public TFormTarget {
 public:
  // log is held by reference, so it must outlive the recorder; known lists the property paths this
  // recorder accepts.
  TRecorder(std::vector<std::string> &log, TComponent *owner, std::vector<std::string> known)
      : TComponent(owner), log_(log), known_(std::move(known)) {}

  // A true result means the property was taken and false means it is unknown. The loader_error
  // cases expect false to turn into "has no property", and an exception from here to be reported
  // with the object's name, class and path in front.
  bool SetProperty(const std::string &path, const TFormValue &value, const TFormMethods &methods) override {
    if (path == "Fails") throw EVislinError("cannot take this");
    if (path == "OnClick") {
      // The handler is looked up by the value's text. ResolvesEventHandlersByName finds
      // "Form1Click" from form1click, so the test expects the lookup to ignore case.
      onClick = methods.Find<std::function<void()>>(value.text);
      return true;
    }
    for (const std::string &k : known_)
      if (k == path) {
        // Each entry records whether csLoading was set when the property arrived; every expected
        // entry ends in " loading", so properties must be set while the component is still
        // loading.
        log_.push_back(Name() + "." + path + "=" + DumpValue(value) + (InState(csLoading) ? " loading" : ""));
        return true;
      }
    return false;
  }
  // Lets the loader reach the component side of this target; the tests expect csLoading and loaded
  // hooks only on recorders, never on the TWidget.
  TComponent *FormComponent() override { return this; }

  std::function<void()> onClick;
  bool failInLoaded = false;

 protected:
  void Loaded() override {
    // The base hook runs before the entry is logged, so "loaded X" appears only once the base work
    // has finished.
    TComponent::Loaded();
    log_.push_back("loaded " + Name());
    // Thrown after logging, so in loaded_hook_fails the log still shows which hooks ran before the
    // failure.
    if (failInLoaded) throw EVislinError("scene broken");
  }

 private:
  // TLoadRun declares log before form, so log is destroyed after the recorders that point at it.
  std::vector<std::string> &log_;
  std::vector<std::string> known_;
};

// A widget that is no component.
class TWidget : public TFormTarget {
 public:
  bool SetProperty(const std::string &path, const TFormValue &value, const TFormMethods &) override {
    // Only Caption is accepted; every other path returns false, which unknown_property_of_a_widget
    // expects as "L: TLabel has no property Width".
    if (path != "Caption") return false;
    caption = value.text;
    return true;
  }
  std::string caption;
};

const char *const kForm =
    "object Form1: TForm1\n"       // 1
    "  Left = 0\n"                 // 2
    "  object Panel1: TPanel\n"    // 3
    "    Top = 5\n"                // 4
    "    object Label1: TLabel\n"  // 5
    "      Caption = 'x'\n"        // 6
    "    end\n"                    // 7
    "  end\n"                      // 8
    "  Top = 7\n"                  // 9
    "end\n";

// Loads text with a recorder for every object of class TForm1 or TPanel and a widget for TLabel.
struct TLoadRun {
  std::vector<std::string> log;
  // Holds the top recorder; each panel recorder is created with this one as owner, which is how
  // FindComponent("Panel1") finds it.
  std::unique_ptr<TRecorder> form;
  TWidget label;
  // Raw pointers kept only so the tests can inspect the recorders after loading.
  std::map<std::string, TRecorder *> byName;
  TFormMethods methods;
  // The recorder whose object name equals this throws from its loaded hook.
  std::string failInLoaded;

  void Load(const std::string &text) {
    LoadForm(
        ParseForm(text),
        [&](const TFormObject &o) -> TFormTarget * {
          TRecorder *r = nullptr;
          if (o.className == "TForm1") {
            form = std::make_unique<TRecorder>(log, nullptr, std::vector<std::string>{"Left", "Top"});
            r = form.get();
          } else if (o.className == "TPanel") {
            r = new TRecorder(log, form.get(), {"Top"});
          } else if (o.className == "TLabel") {
            return &label;
          } else {
            return nullptr;
          }
          // Set before the recorder is returned, so the flag is already in place when the loader
          // later runs the hooks.
          r->failInLoaded = o.name == failInLoaded;
          byName[o.name] = r;
          return r;
        },
        methods);
  }
};

TEST(FormLoader, SetsPropertiesWhileLoadingThenRunsEveryLoadedHook) {
  TLoadRun run;
  run.Load(kForm);
  EXPECT_EQ(run.log, (std::vector<std::string>{"Form1.Left=i0 loading", "Form1.Top=i7 loading",
                                               "Panel1.Top=i5 loading", "loaded Form1", "loaded Panel1"}));
  EXPECT_EQ(run.label.caption, "x");
  EXPECT_EQ(run.form->FindComponent("Panel1"), run.byName["Panel1"]);
  // After loading, no recorder may still be in csLoading.
  EXPECT_FALSE(run.byName["Panel1"]->InState(csLoading));
}

TEST(FormLoader, ResolvesEventHandlersByName) {
  TLoadRun run;
  int clicks = 0;
  run.methods.Add<std::function<void()>>("Form1Click", [&] { ++clicks; });
  // The name is written in lower case here while the method was registered as Form1Click.
  run.Load("object Form1: TForm1\n  OnClick = form1click\nend");
  ASSERT_TRUE(run.form->onClick);
  run.form->onClick();
  EXPECT_EQ(clicks, 1);
}

struct TLoadErrorCase {
  std::string name;
  std::string text;
  std::string failInLoaded;
  int32_t line;
  std::string message;
};

void PrintTo(const TLoadErrorCase &c, std::ostream *os) {
  *os << c.name;
}

class FormLoaderError : public ::testing::TestWithParam<TLoadErrorCase> {};

TEST_P(FormLoaderError, NamesTheLineAndLeavesNothingLoading) {
  const TLoadErrorCase &c = GetParam();
  TLoadRun run;
  run.failInLoaded = c.failInLoaded;
  // A method with another signature, registered so that handler_of_another_event_type can name an
  // existing method that does not fit the event.
  run.methods.Add<std::function<void(int)>>("WrongKind", [](int) {});
  try {
    run.Load(c.text);
    FAIL() << "no error";
  } catch (const EFormError &e) {
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_EQ(e.message(), c.message);
  }
  // Whatever failed, every recorder created before the error must have left csLoading.
  for (const auto &entry : run.byName) EXPECT_FALSE(entry.second->InState(csLoading)) << entry.first;
  if (c.failInLoaded.empty()) {
    for (const std::string &entry : run.log) {
      // rfind with position 0 only checks whether the entry begins with "loaded", so this asserts
      // that no loaded hook ran at all when the error came before the hooks.
      EXPECT_EQ(entry.rfind("loaded", 0), std::string::npos) << entry;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormLoaderError,
    ::testing::Values(
        TLoadErrorCase{"unknown_property", "object Form1: TForm1\n  Left = 0\n  Colour = 5\nend", "", 3,
                       "Form1: TForm1 has no property Colour"},
        TLoadErrorCase{"unknown_property_of_a_widget",
                       "object Form1: TForm1\n  object L: TLabel\n    Width = 5\n  end\nend", "", 3,
                       "L: TLabel has no property Width"},
        TLoadErrorCase{"value_refused", "object Form1: TForm1\n  object P: TPanel\n    Fails = 1\n  end\nend",
                       "", 3, "P: TPanel.Fails: cannot take this"},
        TLoadErrorCase{"unknown_handler", "object Form1: TForm1\n  OnClick = Nowhere\nend", "", 2,
                       "Form1: TForm1.OnClick: the form has no method Nowhere"},
        TLoadErrorCase{"handler_of_another_event_type", "object Form1: TForm1\n  OnClick = WrongKind\nend",
                       "", 2, "Form1: TForm1.OnClick: method WrongKind does not fit this event"},
        TLoadErrorCase{"no_counterpart", "object Form1: TForm1\n  object M: TMemo\n  end\nend", "", 2,
                       "the program has no counterpart for object M: TMemo"},
        TLoadErrorCase{"duplicate_name",
                       "object Form1: TForm1\n  object P: TPanel\n  end\n  object p: TPanel\n  end\nend", "",
                       4, "A component named p already exists"},
        TLoadErrorCase{"loaded_hook_fails", kForm, "Form1", 1, "Form1: TForm1: scene broken"}),
    kvtest::CaseName<TLoadErrorCase>);

}  // namespace

}  // namespace vislin::client
