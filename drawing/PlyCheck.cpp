// Walking PLY data element by element, property by property, as its header declares them: ASCII
// data token by token, binary data by the sizes of the types (lists by the count read before
// their items), through one buffer, so that files of any size cost a few kilobytes.
#include "PlyCheck.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "vislin/drawing/Scene.h"

namespace vislin {
namespace {

enum class TPlyFormat { kAscii, kLittleEndian, kBigEndian };

struct TProperty {
  int size = 0;       // bytes of a scalar, or of each item of a list
  int countSize = 0;  // bytes of a list's count; 0 for a scalar
};

struct TElement {
  std::string name;
  uint64_t count = 0;
  std::vector<TProperty> properties;
};

// Bytes of a PLY type in binary data; 0 for a name that is no type.
int TypeSize(const std::string &type) {
  if (type == "char" || type == "uchar" || type == "int8" || type == "uint8") return 1;
  if (type == "short" || type == "ushort" || type == "int16" || type == "uint16") return 2;
  if (type == "int" || type == "uint" || type == "float" || type == "int32" || type == "uint32" ||
      type == "float32")
    return 4;
  if (type == "double" || type == "float64") return 8;
  return 0;
}

// The file's bytes through a buffer, with the line count of what was read.
class TReader {
 public:
  static constexpr size_t kLongestLine = 4096;

  TReader(std::FILE *file, const std::string &fileName) : file_(file), fileName_(fileName) {}

  // The next byte, or -1 at the end of the file.
  int Get() {
    if (at_ == end_ && !Fill()) return -1;
    const int c = static_cast<unsigned char>(buffer_[at_++]);
    if (c == '\n') ++line_;
    return c;
  }
  // Reads n bytes of binary data (n <= 8) into out; false when the file ends first.
  bool Read(int n, unsigned char *out) {
    for (int i = 0; i < n; ++i) {
      if (at_ == end_ && !Fill()) return false;
      out[i] = static_cast<unsigned char>(buffer_[at_++]);
    }
    return true;
  }
  // Passes over n bytes of binary data; false when the file ends first.
  bool Skip(uint64_t n) {
    while (n > 0) {
      if (at_ == end_ && !Fill()) return false;
      const uint64_t step = std::min<uint64_t>(n, end_ - at_);
      at_ += static_cast<size_t>(step);
      n -= step;
    }
    return true;
  }
  // A line of the header without its line end; false at the end of the file, and for a line too
  // long for a header (the data of some other format).
  bool Line(std::string &line) {
    line.clear();
    int c;
    while ((c = Get()) >= 0 && c != '\n') {
      if (line.size() == kLongestLine) {
        tooLong_ = true;
        return false;
      }
      line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return c >= 0 || !line.empty();
  }
  // The next whitespace-separated token of ASCII data; false at the end of the file.
  bool Token(std::string &token) {
    token.clear();
    int c;
    while ((c = Get()) >= 0 && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
    }
    tokenLine_ = line_;
    while (c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      token += static_cast<char>(c);
      c = Get();
    }
    return !token.empty();
  }
  int32_t line() const { return line_; }
  // The line of the last token.
  int32_t tokenLine() const { return tokenLine_; }
  // Whether the last Line failed for a line too long.
  bool tooLong() const { return tooLong_; }

 private:
  bool Fill() {
    at_ = 0;
    end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    if (end_ == 0 && std::ferror(file_))
      throw std::runtime_error("cannot read '" + fileName_ + "': " + std::strerror(errno));
    return end_ > 0;
  }

  std::FILE *file_;
  const std::string &fileName_;
  char buffer_[1 << 16];
  size_t at_ = 0, end_ = 0;
  int32_t line_ = 1;
  int32_t tokenLine_ = 0;
  bool tooLong_ = false;
};

// "vertex" and "face" are counted as vertices and faces, other elements by their name.
std::string Plural(const std::string &element, uint64_t count) {
  if (element == "vertex") return count == 1 ? "vertex" : "vertices";
  return count == 1 ? element : element + "s";
}

// Whether the token is a number as PLY text writes them ('.' notation, whatever the locale); one
// too large for a double still is one.
bool IsNumber(const std::string &token) {
  const char *first = token.data(), *last = token.data() + token.size();
  if (first != last && *first == '+') ++first;
  double value = 0;
  const auto r = std::from_chars(first, last, value);
  return r.ec != std::errc::invalid_argument && r.ptr == last;
}

// The unsigned number of a list's count in binary data, in the file's byte order.
uint64_t Unsigned(const unsigned char *bytes, int size, TPlyFormat format) {
  uint64_t v = 0;
  for (int i = 0; i < size; ++i) {
    const int k = format == TPlyFormat::kLittleEndian ? size - 1 - i : i;
    v = v << 8 | bytes[k];
  }
  return v;
}

}  // namespace

void CheckPlyComplete(std::FILE *file, const std::string &fileName) {
  TReader in(file, fileName);
  std::string line;
  if (!in.Line(line) || line != "ply") return;
  // The header is checked whole: Assimp reads on forever after some faults in it.
  bool formatGiven = false;
  TPlyFormat format = TPlyFormat::kAscii;
  std::vector<TElement> elements;
  for (;;) {
    const int32_t at = in.line();
    const auto fault = [&](const std::string &message) { return TReadError(fileName, at, 0, message); };
    if (!in.Line(line))
      throw fault(in.tooLong() ? "a line of the header is longer than " +
                                     std::to_string(TReader::kLongestLine) + " characters"
                               : std::string("the file ends in its header, before end_header"));
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "end_header") break;
    if (keyword == "format") {
      std::string name;
      words >> name;
      if (name == "ascii")
        format = TPlyFormat::kAscii;
      else if (name == "binary_little_endian")
        format = TPlyFormat::kLittleEndian;
      else if (name == "binary_big_endian")
        format = TPlyFormat::kBigEndian;
      else
        throw fault("no PLY format is called '" + name + "'");
      formatGiven = true;
    } else if (keyword == "element") {
      TElement e;
      if (!(words >> e.name >> e.count)) throw fault("an element needs a name and a count");
      elements.push_back(e);
    } else if (keyword == "property") {
      if (elements.empty()) throw fault("a property before any element");
      std::string type;
      words >> type;
      TProperty p;
      if (type == "list") {
        std::string countType;
        words >> countType >> type;
        p.countSize = TypeSize(countType);
        if (p.countSize == 0 || countType.find("float") != std::string::npos || countType == "double")
          throw fault("a list's count must be of an integer type, not '" + countType + "'");
      }
      p.size = TypeSize(type);
      if (p.size == 0) throw fault("no PLY type is called '" + type + "'");
      elements.back().properties.push_back(p);
    } else if (keyword != "comment" && keyword != "obj_info" && !keyword.empty()) {
      throw fault("a header line starting with '" + keyword + "'");
    }
  }
  if (!formatGiven) throw TReadError(fileName, 0, 0, "the header has no format line");
  for (const TElement &e : elements) {
    for (uint64_t i = 0; i < e.count; ++i) {
      bool complete = true;
      if (format == TPlyFormat::kAscii) {
        // Every value is a number, and a list's count a whole one: Assimp's own message for a
        // malformed number names no line (and it leaks what it read so far).
        std::string token;
        const auto number = [&]() {
          if (!in.Token(token)) return false;
          if (!IsNumber(token))
            throw TReadError(
                fileName, in.tokenLine(), 0,
                "'" + token + "' is not a number (in " + e.name + " " + std::to_string(i + 1) + ")");
          return true;
        };
        for (const TProperty &p : e.properties) {
          if (!number()) {
            complete = false;
            break;
          }
          if (p.countSize == 0) continue;
          uint64_t items = 0;
          const auto r = std::from_chars(token.data(), token.data() + token.size(), items);
          if (r.ec != std::errc() || r.ptr != token.data() + token.size())
            throw TReadError(
                fileName, in.tokenLine(), 0,
                "'" + token + "' is no count of a list (in " + e.name + " " + std::to_string(i + 1) + ")");
          for (uint64_t k = 0; k < items && complete; ++k) complete = number();
          if (!complete) break;
        }
      } else {
        for (const TProperty &p : e.properties) {
          if (p.countSize == 0) {
            complete = in.Skip(static_cast<uint64_t>(p.size));
          } else {
            unsigned char bytes[8];
            complete = in.Read(p.countSize, bytes) &&
                       in.Skip(Unsigned(bytes, p.countSize, format) * static_cast<uint64_t>(p.size));
          }
          if (!complete) break;
        }
      }
      if (!complete)
        throw TReadError(fileName, format == TPlyFormat::kAscii ? in.line() : 0, 0,
                         "the file ends after " + std::to_string(i) + " of the " + std::to_string(e.count) +
                             " " + Plural(e.name, e.count) + " that its header announces");
    }
  }
}

}  // namespace vislin
