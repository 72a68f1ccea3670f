// Stored forms as text: a tokenizer that tracks lines, a recursive parser into TFormObject trees,
// and the loader that feeds the tree to the program's targets.
#include "_KVFormReader.h"

#include <charconv>
#include <system_error>
#include <utility>

namespace vislin::client {

namespace {

// Only ASCII letters are lowered; every other byte, including those of UTF-8 sequences, passes
// unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerCase(std::string text) {
  for (char &c : text) c = Lower(c);
  return text;
}

// Only a is lowered, so b must be given in lower case: "OBJECT" matches "object", but nothing
// matches "Object".
bool SameText(const std::string &a, const char *b) {
  return LowerCase(a) == b;
}

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsIdentChar(char c) {
  return IsIdentStart(c) || IsDigit(c);
}

// -1 marks a non-hexadecimal character, which ReadBinary turns into an error.
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends code point cp as UTF-8.
void AppendUtf8(std::string &out, uint32_t cp) {
  // Example: cp 0xE9 takes the two-byte branch: 0xC0 | (0xE9 >> 6) gives 0xC3, and 0x80 | (0xE9 &
  // 0x3F) gives 0xA9.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// End is also the kind of a default-constructed token, which Next returns at the end of the text.
enum class TTok { End, Ident, Integer, Float, String, Binary, Symbol };

struct TToken {
  TTok kind = TTok::End;
  std::string text;  // Ident: the name (dotted paths in one); String, Binary: the decoded value
  int64_t integer = 0;
  double number = 0.0;
  char symbol = 0;
  int32_t line = 1;
};

// Splits a form text into tokens, counting lines (LF, CR LF and a lone CR each end one).
class TFormLexer {
 public:
  explicit TFormLexer(std::string_view text) : text_(text) {
    // A leading UTF-8 byte-order mark is stepped over so it does not reach Next as an unexpected
    // character.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  TToken Next() {
    SkipSpace();
    TToken t;
    // Taken after SkipSpace, so the token carries the line it starts on, not that of the blank
    // lines before it.
    t.line = line_;
    // Past the end every call returns an End token, so the parser may look ahead repeatedly.
    if (pos_ >= text_.size()) return t;
    const char c = text_[pos_];
    if (IsIdentStart(c)) {
      ReadIdent(t);
    } else if (IsDigit(c) || ((c == '-' || c == '+') && IsDigit(Peek(1)))) {
      ReadNumber(t);
    } else if (c == '\'' || c == '#') {
      ReadString(t);
    } else if (c == '{') {
      ReadBinary(t);
    } else if (std::string_view("=:()[],+<>").find(c) != std::string_view::npos) {
      t.kind = TTok::Symbol;
      t.symbol = c;
      ++pos_;
    } else {
      throw EFormError(line_, "unexpected character '" + std::string(1, c) + "'");
    }
    return t;
  }

 private:
  // Returns a zero character beyond the text, so look-ahead near the end never reads outside it.
  char Peek(size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  // Consumes one line end at pos_ when there is one.
  bool SkipLineEnd() {
    // Requires pos_ < text_.size(); every caller checks it first.
    if (text_[pos_] == '\n') {
      ++pos_, ++line_;
      return true;
    }
    if (text_[pos_] == '\r') {
      // CR LF advances two characters but counts as a single line end.
      pos_ += Peek(1) == '\n' ? 2 : 1;
      ++line_;
      return true;
    }
    return false;
  }

  void SkipSpace() {
    while (pos_ < text_.size()) {
      if (SkipLineEnd()) continue;
      if (text_[pos_] != ' ' && text_[pos_] != '\t') return;
      ++pos_;
    }
  }

  // An identifier, or a dotted path of identifiers ("Contours.Strings").
  void ReadIdent(TToken &t) {
    const size_t start = pos_;
    // A dot joins only when an identifier start follows it: "Contours.Strings" is one token, while
    // "a." stops before the dot.
    while (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || (text_[pos_] == '.' && IsIdentStart(Peek(1)))))
      ++pos_;
    t.kind = TTok::Ident;
    t.text = std::string(text_.substr(start, pos_ - start));
  }

  void ReadNumber(TToken &t) {
    const size_t start = pos_;
    if (text_[pos_] == '-' || text_[pos_] == '+') ++pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    bool isFloat = false;
    // The dot must be followed by a digit: "1." is not read as a float, and the check after the
    // exponent then rejects it as malformed.
    if (pos_ < text_.size() && text_[pos_] == '.' && IsDigit(Peek(1))) {
      isFloat = true;
      ++pos_;
      while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      isFloat = true;
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      const size_t digits = pos_;
      while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
      // An exponent without digits, as in "1e" or "1e+", is malformed.
      if (pos_ == digits) Malformed(start);
    }
    // A number running straight into letters or a dot, such as "12ab" or "1.2.3", is refused whole
    // instead of splitting into two tokens.
    if (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.')) Malformed(start);
    // from_chars takes no '+'.
    const char *first = text_.data() + start + (text_[start] == '+' ? 1 : 0);
    const char *last = text_.data() + pos_;
    std::from_chars_result r{};
    if (isFloat) {
      t.kind = TTok::Float;
      r = std::from_chars(first, last, t.number);
    } else {
      t.kind = TTok::Integer;
      r = std::from_chars(first, last, t.integer);
    }
    // Overflow, such as an integer beyond the int64_t range, shows up as result_out_of_range; an
    // unconsumed tail also counts as an error.
    if (r.ec != std::errc() || r.ptr != last)
      throw EFormError(line_, "number out of range: " + std::string(text_.substr(start, pos_ - start)));
  }

  [[noreturn]] void Malformed(size_t start) {
    // The message shows the whole run of letters, digits and dots, not just the part read so far.
    size_t end = pos_;
    while (end < text_.size() && (IsIdentChar(text_[end]) || text_[end] == '.')) ++end;
    throw EFormError(line_, "malformed number: " + std::string(text_.substr(start, end - start)));
  }

  // Quoted parts and character codes with nothing between them make one string.
  void ReadString(TToken &t) {
    t.kind = TTok::String;
    // Adjacent parts are joined with nothing between them: 'ab'#10'cd' yields ab, a line feed,
    // then cd.
    while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
      if (text_[pos_] == '\'') {
        ++pos_;
        for (;;) {
          // A quoted part cannot span lines; a line end inside it is an error.
          if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
            throw EFormError(line_, "unterminated string");
          if (text_[pos_] == '\'') {
            // A doubled quote stands for one quote character and does not end the part: 'It''s'
            // reads as It's.
            if (Peek(1) != '\'') break;
            ++pos_;
          }
          t.text += text_[pos_++];
        }
        ++pos_;
      } else {
        ++pos_;
        const size_t digits = pos_;
        uint32_t code = 0;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
          code = code * 10 + static_cast<uint32_t>(text_[pos_++] - '0');
          // Checked per digit, so a long run of digits stops at the first value above 0x10FFFF
          // before the uint32_t could overflow.
          if (code > 0x10FFFF) throw EFormError(line_, "character code out of range");
        }
        if (pos_ == digits) throw EFormError(line_, "\"#\" without a character code");
        AppendUtf8(t.text, code);
      }
    }
  }

  // Hexadecimal digits, any blanks and line ends between them, up to the "}".
  void ReadBinary(TToken &t) {
    // Kept so that a missing "}" is reported at the line where the data began, not at the end of
    // the text.
    const int32_t startLine = line_;
    t.kind = TTok::Binary;
    ++pos_;
    int high = -1;
    for (;;) {
      if (pos_ >= text_.size()) throw EFormError(startLine, "binary data without \"}\"");
      if (SkipLineEnd()) continue;
      const char c = text_[pos_++];
      if (c == '}') break;
      if (c == ' ' || c == '\t') continue;
      const int digit = HexDigit(c);
      if (digit < 0) throw EFormError(line_, "binary data holds '" + std::string(1, c) + "'");
      if (high < 0) {
        high = digit;
      } else {
        // Two digits make one byte, the first as its high half: "4A" yields 4 * 16 + 10 = 74.
        t.text += static_cast<char>(high * 16 + digit);
        high = -1;
      }
    }
    if (high >= 0) throw EFormError(line_, "binary data with an odd number of digits");
  }

  std::string_view text_;
  size_t pos_ = 0;
  int32_t line_ = 1;
};

// Deepest nesting of objects read; deeper texts are refused before the recursion could exhaust
// the stack.
constexpr int kMaxDepth = 200;

// Recursive descent over the tokens, one token of look-ahead.
class TFormParser {
 public:
  // Reads the first token at once, so tok_ always holds the look-ahead.
  explicit TFormParser(std::string_view text) : lexer_(text) { Advance(); }

  TFormObject ParseRoot() {
    if (tok_.kind == TTok::End) throw EFormError(tok_.line, "the form text is empty");
    TFormObject root = ParseObject();
    // Exactly one root object is allowed; anything after its end is an error.
    if (tok_.kind != TTok::End) throw EFormError(tok_.line, "text after the \"end\" of the form");
    return root;
  }

 private:
  void Advance() { tok_ = lexer_.Next(); }

  bool IsSymbol(char c) const { return tok_.kind == TTok::Symbol && tok_.symbol == c; }

  bool IsKeyword(const char *word) const { return tok_.kind == TTok::Ident && SameText(tok_.text, word); }

  bool AtObjectStart() const { return IsKeyword("object") || IsKeyword("inherited") || IsKeyword("inline"); }

  // What the current token looks like, for error messages.
  std::string Describe() const {
    switch (tok_.kind) {
      case TTok::End:
        return "the end of the text";
      case TTok::Symbol:
        return "\"" + std::string(1, tok_.symbol) + "\"";
      case TTok::String:
        return "a string";
      case TTok::Binary:
        return "binary data";
      case TTok::Integer:
      case TTok::Float:
        return "a number";
      case TTok::Ident:
        break;
    }
    // Identifiers fall out of the switch and are shown with their text in quotes.
    return "\"" + tok_.text + "\"";
  }

  [[noreturn]] void Expected(const std::string &what) const {
    throw EFormError(tok_.line, "expected " + what + ", found " + Describe());
  }

  // An identifier without dots that is no keyword.
  std::string ExpectName(const char *what) {
    // Dotted paths, "end" and the three object keywords are refused, case ignored, so "object end"
    // fails here.
    if (tok_.kind != TTok::Ident || tok_.text.find('.') != std::string::npos || IsKeyword("end") ||
        AtObjectStart())
      Expected(what);
    std::string name = tok_.text;
    Advance();
    return name;
  }

  void ExpectSymbol(char c) {
    if (!IsSymbol(c)) Expected("\"" + std::string(1, c) + "\"");
    Advance();
  }

  // "object" [name ":"] class ["[" index "]"] {property | object} "end"
  TFormObject ParseObject(int depth = 1) {
    if (!AtObjectStart()) Expected("\"object\"");
    // The root has depth 1, so the 201st nested level is the first one refused.
    if (depth > kMaxDepth)
      throw EFormError(tok_.line, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
    TFormObject object;
    object.line = tok_.line;
    Advance();
    std::string first = ExpectName("an object name or class name");
    // A colon after the first name makes it the object's name: "object Form1: TForm" versus the
    // unnamed "object TForm".
    if (IsSymbol(':')) {
      Advance();
      object.name = std::move(first);
      object.className = ExpectName("a class name");
    } else {
      object.className = std::move(first);
    }
    if (IsSymbol('[')) {
      // The index must be an integer; it is read and discarded, not stored in the object.
      Advance();
      if (tok_.kind != TTok::Integer) Expected("an index");
      Advance();
      ExpectSymbol(']');
    }
    for (;;) {
      // Checked before the identifier branch, since "end" is itself an identifier token.
      if (IsKeyword("end")) {
        Advance();
        return object;
      }
      if (AtObjectStart()) {
        object.children.push_back(ParseObject(depth + 1));
      } else if (tok_.kind == TTok::Ident) {
        // Any other identifier, dotted or not, starts a property.
        object.properties.push_back(ParseProperty());
      } else if (tok_.kind == TTok::End) {
        throw EFormError(tok_.line,
                         "missing \"end\" of the object started at line " + std::to_string(object.line));
      } else {
        Expected("a property, \"object\" or \"end\"");
      }
    }
  }

  TFormProperty ParseProperty() {
    TFormProperty property;
    property.line = tok_.line;
    property.path = tok_.text;
    Advance();
    ExpectSymbol('=');
    property.value = ParseValue();
    return property;
  }

  TFormValue ParseValue() {
    TFormValue value;
    value.line = tok_.line;
    switch (tok_.kind) {
      case TTok::String:
        value.kind = TFormValueKind::String;
        // Returns early because ParseString has already advanced past every joined part.
        value.text = ParseString();
        return value;
      case TTok::Integer:
        value.kind = TFormValueKind::Integer;
        value.integer = tok_.integer;
        break;
      case TTok::Float:
        value.kind = TFormValueKind::Float;
        value.number = tok_.number;
        break;
      case TTok::Binary:
        value.kind = TFormValueKind::Binary;
        value.text = tok_.text;
        break;
      case TTok::Ident:
        // Keywords compare without case, so TRUE and False are booleans too.
        if (IsKeyword("true") || IsKeyword("false")) {
          value.kind = TFormValueKind::Boolean;
          value.boolean = IsKeyword("true");
        } else if (IsKeyword("end") || AtObjectStart()) {
          Expected("a value");
        } else {
          value.kind = TFormValueKind::Identifier;
          value.text = tok_.text;
        }
        break;
      case TTok::Symbol:
        // Lists and sets consume their own closing symbol and return without the common Advance
        // below.
        if (IsSymbol('(')) return ParseList(value);
        if (IsSymbol('[')) return ParseSet(value);
        if (IsSymbol('<')) throw EFormError(tok_.line, "collections (\"<\" ... \">\") are not supported");
        // Expected never returns, so the fall-through into the End case is never taken.
        Expected("a value");
      case TTok::End:
        Expected("a value");
    }
    // Every single-token value steps past its token here.
    Advance();
    return value;
  }

  // String parts joined by "+".
  std::string ParseString() {
    std::string text = tok_.text;
    Advance();
    while (IsSymbol('+')) {
      Advance();
      if (tok_.kind != TTok::String) Expected("a string after \"+\"");
      text += tok_.text;
      Advance();
    }
    return text;
  }

  TFormValue ParseList(TFormValue &value) {
    value.kind = TFormValueKind::StringList;
    Advance();
    // Items need no separators, so ('a' 'b') gives two items and ('a' + 'b') one item "ab"; "()"
    // gives an empty list.
    while (!IsSymbol(')')) {
      if (tok_.kind != TTok::String) Expected("a string or \")\" in the list");
      value.items.push_back(ParseString());
    }
    Advance();
    return value;
  }

  TFormValue ParseSet(TFormValue &value) {
    value.kind = TFormValueKind::Set;
    Advance();
    // "[]" is an empty set with no items.
    if (IsSymbol(']')) {
      Advance();
      return value;
    }
    for (;;) {
      // Set items are plain names separated by commas, as in [a, b]; a trailing comma fails at the
      // next ExpectName.
      value.items.push_back(ExpectName("an identifier in the set"));
      if (IsSymbol(']')) break;
      ExpectSymbol(',');
    }
    Advance();
    return value;
  }

  TFormLexer lexer_;
  TToken tok_;
};

// "Name: TClass", or the class alone for an unnamed object.
std::string Title(const TFormObject &object) {
  return object.name.empty() ? object.className : object.name + ": " + object.className;
}

struct TLoadedComponent {
  TComponent *component;
  const TFormObject *object;
};

// Step 1 of LoadForm for object and its children.
void ReadObject(const TFormObject &object, const TFormTargetFinder &find, const TFormMethods &methods,
                std::vector<TLoadedComponent> &loaded) {
  TFormTarget *target = nullptr;
  try {
    // Exceptions from the finder are rethrown as EFormError with the object's line and title.
    target = find(object);
  } catch (const std::exception &e) {
    throw EFormError(object.line, Title(object) + ": " + e.what());
  }
  if (!target) throw EFormError(object.line, "the program has no counterpart for object " + Title(object));
  // A target without a component still gets its properties set but takes no part in loading state
  // or naming.
  if (TComponent *component = target->FormComponent()) {
    component->BeginLoading();
    // Recorded before SetName, so a name that fails still gets CancelLoading from LoadForm.
    loaded.push_back({component, &object});
    try {
      if (!object.name.empty()) component->SetName(object.name);
    } catch (const std::exception &e) {
      throw EFormError(object.line, e.what());
    }
  }
  for (const TFormProperty &property : object.properties) {
    bool known = false;
    try {
      known = target->SetProperty(property.path, property.value, methods);
    } catch (const EFormError &) {
      // An EFormError already carries its own line and is passed on unchanged.
      throw;
    } catch (const std::exception &e) {
      throw EFormError(property.line, Title(object) + "." + property.path + ": " + e.what());
    }
    // SetProperty returning false means the target does not know the path.
    if (!known) throw EFormError(property.line, Title(object) + " has no property " + property.path);
  }
  // Children are read after all of the parent's properties, so loaded is in preorder and a
  // parent's Loaded() runs before its children's.
  for (const TFormObject &child : object.children) ReadObject(child, find, methods, loaded);
}

}  // namespace

EFormError::EFormError(int32_t line, const std::string &message)
    : EVislinError("line " + std::to_string(line) + ": " + message), line_(line), message_(message) {}

std::string FormValueKindName(TFormValueKind kind) {
  switch (kind) {
    case TFormValueKind::Integer:
      return "an integer";
    case TFormValueKind::Float:
      return "a number";
    case TFormValueKind::Boolean:
      return "True or False";
    case TFormValueKind::Identifier:
      return "an identifier";
    case TFormValueKind::String:
      return "a string";
    case TFormValueKind::StringList:
      return "a list of strings";
    case TFormValueKind::Set:
      return "a set";
    case TFormValueKind::Binary:
      return "binary data";
  }
  return "a value";
}

TFormObject ParseForm(std::string_view text) {
  return TFormParser(text).ParseRoot();
}

std::string TFormMethods::Key(const std::string &name) {
  // Keys are lowered, so method lookup ignores case.
  return LowerCase(name);
}

const std::any &TFormMethods::Lookup(const std::string &name) const {
  const auto it = methods_.find(Key(name));
  if (it == methods_.end()) throw EVislinError("the form has no method " + name);
  return it->second;
}

void LoadForm(const TFormObject &root, const TFormTargetFinder &find, const TFormMethods &methods) {
  std::vector<TLoadedComponent> loaded;
  size_t next = 0;  // the first component whose loaded hook has not run
  try {
    ReadObject(root, find, methods, loaded);
    // Hooks run only after the whole tree has been read, in the preorder of loaded.
    for (; next < loaded.size(); ++next) {
      const TLoadedComponent &item = loaded[next];
      try {
        item.component->EndLoading();
      } catch (const std::exception &e) {
        // next is not advanced here, so the outer handler cancels this component too, clearing a
        // flag EndLoading has already cleared.
        throw EFormError(item.object->line, Title(*item.object) + ": " + e.what());
      }
    }
  } catch (...) {
    // Components whose hook already ran are left alone; the rest drop csLoading without running
    // Loaded().
    for (; next < loaded.size(); ++next) loaded[next].component->CancelLoading();
    throw;
  }
}

}  // namespace vislin::client
