// The contour text format: the parser of one block, the rule that groups lines into blocks, and
// the loader that feeds a file's blocks to a math buffer. Also the client's message hook.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <utility>

#include "_KVUtils.h"

namespace vislin::client {

namespace {

const char *const kFormatError = "String format Error";

// ---- Messages ----

void DefaultMessage(const std::string &text) {
  std::fprintf(stderr, "%s\n", text.c_str());
}

std::atomic<TMessageHook> gMessageHook{nullptr};

// ---- Lines of a block text (joined with CR LF) ----

// 1-based number of the line that holds position pos of text.
int32_t LineAt(std::string_view text, size_t pos) {
  int32_t line = 1;
  for (size_t k = text.find("\r\n"); k != std::string_view::npos && k < pos; k = text.find("\r\n", k + 2))
    ++line;
  return line;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// 1-based number of the first line of text that is not blank; 1 when there is none.
int32_t FirstNonBlankLine(std::string_view text) {
  int32_t line = 1;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (!IsBlank(text.substr(start, end - start))) return line;
    start = end + 2;
    ++line;
  }
  return 1;
}

// ---- Entries of a line list ----

// The lines an entry of a line list holds: split at LF, CR LF or a lone CR. A line end at the end of
// the entry starts no further line; an empty entry is one empty line.
std::vector<std::string_view> EntryLines(std::string_view entry) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t end = entry.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      if (!entry.empty() || parts.empty()) parts.push_back(entry);
      return parts;
    }
    parts.push_back(entry.substr(0, end));
    const bool crlf = entry[end] == '\r' && end + 1 < entry.size() && entry[end + 1] == '\n';
    entry.remove_prefix(end + (crlf ? 2 : 1));
    if (entry.empty()) return parts;
  }
}

bool IsHoleMarker(std::string_view line) {
  static const char kHole[] = "HOLE";
  if (line.size() != sizeof kHole - 1) return false;
  for (size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != kHole[k]) return false;
  }
  return true;
}

// ---- Point lines ----

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Converts one field with '.' as decimal separator, never consulting the locale. The syntax:
// optional spaces, optional sign, digits with an optional fraction (at least one digit in all),
// optional exponent "e"/"E" with optional sign and digits, and nothing after it. An empty field
// gives 0. Returns false for anything else, and for a value beyond the range of a double.
bool ParseNumber(std::string_view field, double &value) {
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) {
    value = 0.0;
    return true;
  }
  size_t start = i;
  if (field[i] == '+')
    start = ++i;  // from_chars takes no '+'
  else if (field[i] == '-')
    ++i;
  size_t digits = 0;
  while (i < field.size() && IsDigit(field[i])) ++i, ++digits;
  if (i < field.size() && field[i] == '.') {
    ++i;
    while (i < field.size() && IsDigit(field[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
    ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < field.size() && IsDigit(field[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != field.size()) return false;
  double v = 0.0;
  const char *first = field.data() + start;
  const char *last = field.data() + field.size();
  const std::from_chars_result r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || r.ptr != last) return false;
  value = v;
  return true;
}

// One point line (leading spaces already removed): the first three fields as x, y, z. Fields are
// separated by '/'; the spaces directly after each separator are skipped.
TXyz ParsePointLine(std::string_view text, bool strict, int32_t line) {
  if (strict) {
    size_t separators = 0;
    for (char c : text) separators += c == '/';
    if (separators > 2) throw EContourFormatError("point line with more than 3 fields", line);
  }
  double xyz[3] = {0.0, 0.0, 0.0};
  for (size_t k = 0; k < 3; ++k) {
    const size_t separator = text.find('/');
    const std::string_view field = text.substr(0, separator);
    if (!ParseNumber(field, xyz[k])) {
      xyz[k] = 0.0;
      if (strict) {
        if (field.find('{') != std::string_view::npos)
          throw EContourFormatError("unexpected \"{\" inside a block (is the \"}\" before it missing?)",
                                    line);
        throw EContourFormatError("malformed number \"" + std::string(field) + "\"", line);
      }
    }
    if (separator == std::string_view::npos) break;
    text.remove_prefix(separator + 1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return TXyz{xyz[0], xyz[1], xyz[2]};
}

// Reads a whole file; throws EVislinError when it cannot be opened or read.
std::string ReadFile(const std::string &fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    const int err = errno;
    throw EVislinError("Cannot open file \"" + fileName + "\": " + std::generic_category().message(err));
  }
  std::string data;
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    data.append(chunk, static_cast<size_t>(in.gcount()));
  if (in.bad()) throw EVislinError("Cannot read file \"" + fileName + "\"");
  return data;
}

// Keeps a math buffer's change bracket open for its lifetime.
class TChangeBracket {
 public:
  TChangeBracket(int32_t handle, bool isOpenGL) : handle_(handle), isOpenGL_(isOpenGL) {
    if (isOpenGL_) {
      KVODSetChanging(handle_, -1);
    } else {
      KVSDSetChanging(handle_, -1);
    }
    const char *text = KVLastError();
    if (text && *text) throw EVislinError(text);
  }
  ~TChangeBracket() {
    if (isOpenGL_) {
      KVODSetChanging(handle_, 0);
    } else {
      KVSDSetChanging(handle_, 0);
    }
  }
  TChangeBracket(const TChangeBracket &) = delete;
  TChangeBracket &operator=(const TChangeBracket &) = delete;

 private:
  int32_t handle_;
  bool isOpenGL_;
};

}  // namespace

TMessageHook SetMessageHook(TMessageHook hook) {
  TMessageHook old = gMessageHook.exchange(hook);
  return old ? old : DefaultMessage;
}

void ShowMessage(const std::string &text) {
  TMessageHook hook = gMessageHook.load();
  (hook ? hook : DefaultMessage)(text);
}

void ParseContour(const std::string &text, TxyzArray &points) {
  ParseContour(text, points, false);
}

void ParseContour(const std::string &text, TxyzArray &points, bool strict) {
  points.clear();
  const size_t open = text.find('{');
  if (open == std::string::npos)
    throw EContourFormatError(strict ? "block without \"{\"" : kFormatError, FirstNonBlankLine(text));
  const int32_t openLine = LineAt(text, open);
  if (strict) {
    const size_t close = text.find('}');
    if (close < open)
      throw EContourFormatError("block without \"{\" before its \"}\"", FirstNonBlankLine(text));
  }
  std::string_view rest(text);
  rest.remove_prefix(open + 1);
  int32_t line = openLine;
  bool closed = false;
  for (size_t eol = rest.find("\r\n"); eol != std::string_view::npos; eol = rest.find("\r\n")) {
    std::string_view point = rest.substr(0, eol);
    const size_t close = point.find('}');
    if (close != std::string_view::npos) {
      point = point.substr(0, close);
      closed = true;
    }
    while (!point.empty() && point.front() == ' ') point.remove_prefix(1);
    if (!point.empty()) points.push_back(ParsePointLine(point, strict, line));
    rest.remove_prefix(eol + 2);
    ++line;
  }
  if (!closed && rest.find('}') == std::string_view::npos)
    throw EContourFormatError(strict ? "unterminated block: no \"}\" after its \"{\"" : kFormatError,
                              openLine);
}

TContourReader::TContourReader(TContourBlockFunc onBlock, bool strict)
    : onBlock_(std::move(onBlock)), strict_(strict) {}

void TContourReader::Fail(const char *message, int32_t line) const {
  throw EContourFormatError(message, line);
}

// A piece of a point line of the block: parsed unless empty or a fault came before it.
void TContourReader::AddPoint(std::string_view text, int32_t line) {
  if (errorLine_ != 0) return;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return;
  try {
    block_.points.push_back(ParsePointLine(text, strict_, line));
  } catch (const EContourFormatError &e) {
    error_ = e.what();
    errorLine_ = line;
  }
}

// The block ends on line: its fault, if any, or the block for onBlock.
void TContourReader::Complete(int32_t line) {
  if (errorLine_ != 0) throw EContourFormatError(error_, errorLine_);
  block_.number = ++number_;
  block_.hole = hole_;
  block_.firstLine = openLine_;
  block_.lastLine = line;
  open_ = false;
  pendingLine_ = 0;
  hole_ = false;
  onBlock_(block_);
  block_.points.clear();
}

// A block's text runs from the line after the last block to the first line holding a "}". Its
// points are the pieces of its lines after the first "{" (the line of the "}" cut there). The text
// must hold a "{" (the fault is named at its first line that is not blank); a "{" after the "}" on
// the last line gives no points before it: strictly a fault, else the text after the "{" must
// hold another "}".
void TContourReader::Line(std::string_view line, int32_t number) {
  if (IsHoleMarker(line)) {
    hole_ = true;
    return;
  }
  if (pendingLine_ == 0 && !IsBlank(line)) pendingLine_ = number;
  const size_t close = line.find('}');
  std::string_view piece = line;
  if (!open_) {
    const size_t open = line.find('{');
    if (open == std::string_view::npos) {
      if (close == std::string_view::npos) return;  // text before the block's "{"
      Fail(strict_ ? "block without \"{\"" : kFormatError, pendingLine_);
    }
    open_ = true;
    openLine_ = number;
    piece = line.substr(open + 1);
    if (close != std::string_view::npos && close < open) {
      if (strict_) Fail("block without \"{\" before its \"}\"", pendingLine_);
      const size_t end = piece.find('}');
      if (end == std::string_view::npos) Fail(kFormatError, number);
      AddPoint(piece.substr(0, end), number);
      Complete(number);
      return;
    }
  }
  if (close == std::string_view::npos) {
    AddPoint(piece, number);
    return;
  }
  AddPoint(piece.substr(0, piece.find('}')), number);
  Complete(number);
}

void TContourReader::Finish() {
  if (strict_ && pendingLine_ != 0) Fail("unterminated block: no \"}\" follows", pendingLine_);
}

void ContourLines(const std::vector<std::string> &lines, const TContourBlockFunc &onBlock, bool strict) {
  TContourReader reader(onBlock, strict);
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto lineNo = static_cast<int32_t>(i + 1);
    for (std::string_view line : EntryLines(lines[i])) reader.Line(line, lineNo);
  }
  reader.Finish();
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(text);
      break;
    }
    lines.emplace_back(text.substr(0, end));
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  return lines;
}

int32_t AddContourGuarded(int32_t handle, const TxyzArray &points, bool isOpenGL) {
  try {
    return isOpenGL ? ODAddContour(handle, points) : SDAddContour(handle, points);
  } catch (const std::exception &e) {
    ShowMessage(e.what());
    return -1;
  }
}

void LoadContourFile(int32_t handle, const std::string &fileName, bool isOpenGL) {
  if (isOpenGL) {
    KVODClear(handle, 0);
  } else {
    KVSDClear(handle);
  }
  const char *text = KVLastError();
  if (text && *text) throw EVislinError(text);
  // Closed again on every way out of this function, so that the buffer never stays in a batch.
  TChangeBracket bracket(handle, isOpenGL);
  const std::vector<std::string> lines = SplitTextLines(ReadFile(fileName));
  ContourLines(lines, [handle, isOpenGL](const TContourBlock &block) {
    if (!block.hole) {
      AddContourGuarded(handle, block.points, isOpenGL);
    } else if (isOpenGL) {
      ODAddHole(handle, block.points);
    } else {
      SDAddHole(handle, block.points);
    }
  });
}

}  // namespace vislin::client
