#include "ObjReader.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CoordinatePrecision.h"
#include "FaceSplit.h"
#include "MeshText.h"

namespace vislin {
namespace {

// Statements of an OBJ file: a line, or several lines joined where a line ends with a backslash.
// Joined statements are copied (backslashes replaced by spaces); single lines are not.
class TStatementReader {
 public:
  explicit TStatementReader(TLineSource &lines) : lines_(lines) {}

  // The next statement and true, or false at the end of the file.
  bool Next(std::string_view &text) {
    std::string_view line;
    if (!lines_.Next(line)) return false;
    firstLine_ = lines_.LineNumber();
    segments_.clear();
    if (!EndsContinued(line) || IsComment(line)) {
      text = line;
      return true;
    }
    joined_.clear();
    segments_.push_back({0, firstLine_});
    for (;;) {
      if (!EndsContinued(line)) {
        joined_.append(line);
        break;
      }
      const std::string_view trimmed = TrimRight(line);
      joined_.append(trimmed.substr(0, trimmed.size() - 1));
      joined_ += ' ';
      if (!lines_.Next(line)) break;  // a backslash on the last line continues nothing
      segments_.push_back({joined_.size(), lines_.LineNumber()});
    }
    text = joined_;
    return true;
  }

  // Line on which the statement starts.
  int32_t FirstLine() const { return firstLine_; }

  // Line on which the token (a piece of the last statement returned) lies.
  int32_t LineOf(std::string_view token) const {
    if (segments_.empty()) return firstLine_;
    const auto offset = static_cast<size_t>(token.data() - joined_.data());
    int32_t line = firstLine_;
    for (const TSegment &s : segments_) {
      if (s.start <= offset) line = s.line;
    }
    return line;
  }

 private:
  struct TSegment {
    size_t start;  // offset in joined_
    int32_t line;
  };

  static std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
  }
  static bool EndsContinued(std::string_view line) {
    const std::string_view t = TrimRight(line);
    return !t.empty() && t.back() == '\\';
  }
  static bool IsComment(std::string_view line) {
    size_t pos = 0;
    const std::string_view first = NextToken(line, pos);
    return !first.empty() && first[0] == '#';
  }

  TLineSource &lines_;
  std::string joined_;
  std::vector<TSegment> segments_;
  int32_t firstLine_ = 0;
};

class TObjParser {
 public:
  TObjParser(TLineSource &lines, const std::string &fileName) : statements_(lines), fileName_(fileName) {}

  TScene Parse() {
    std::string_view text;
    while (statements_.Next(text)) {
      size_t pos = 0;
      const std::string_view keyword = NextToken(text, pos);
      if (keyword == "v") {
        ParseVertex(text, pos);
      } else if (keyword == "f") {
        ParseFace(text, pos);
      }
    }
    scene_.counterClockwiseFront = true;
    scene_.meshFormat = true;
    scene_.upAxis = TUpAxis::kY;  // the convention of the modelling programs that write OBJ
    scene_.facesRead = faces_;
    // The planarity bound depends on the extent of all vertices and on the precision their numbers
    // were written with: faces are split once all are read.
    SplitNonPlanarFaces(scene_, TPlanarity(scene_.vertices, digits_.Precision()));
    return std::move(scene_);
  }

 private:
  [[noreturn]] void Fail(std::string_view at, int32_t face, const std::string &message) const {
    throw TReadError(fileName_, statements_.LineOf(at), face, message);
  }

  // A token ends the statement's data at a '#' (a comment after the values).
  static std::string_view NextValue(std::string_view text, size_t &pos) {
    const std::string_view token = NextToken(text, pos);
    if (!token.empty() && token[0] == '#') {
      pos = text.size();
      return {};
    }
    return token;
  }

  void ParseVertex(std::string_view text, size_t pos) {
    double xyz[3];
    for (int i = 0; i < 3; ++i) {
      const std::string_view token = NextValue(text, pos);
      if (token.empty()) {
        Fail(text, 0, "'v' with " + std::to_string(i) + " coordinate" + (i == 1 ? "" : "s") + ", 3 needed");
      }
      switch (ParseDouble(token, xyz[i])) {
        case TNumberStatus::kOk:
          digits_.Note(token);
          break;
        case TNumberStatus::kMalformed:
          Fail(token, 0, "malformed number " + Quoted(token));
        case TNumberStatus::kNonFinite:
          Fail(token, 0, "non-finite number " + Quoted(token));
      }
    }
    scene_.vertices.push_back({xyz[0], xyz[1], xyz[2]});
  }

  // Resolves the vertex part of a face reference to a 0-based index into the vertices read so far.
  int32_t ResolveIndex(std::string_view reference, std::string_view vertexPart, int32_t face) const {
    int64_t index = 0;
    if (!ParseInteger(vertexPart, index))
      Fail(reference, face, "malformed vertex index " + Quoted(reference));
    const auto count = static_cast<int64_t>(scene_.vertices.size());
    if (index == 0) Fail(reference, face, "vertex index 0 is invalid (indices start at 1)");
    const int64_t resolved = index > 0 ? index - 1 : count + index;
    if (resolved < 0 || resolved >= count) {
      Fail(reference, face,
           "vertex index " + std::to_string(index) + " out of range (" + std::to_string(count) +
               (count == 1 ? " vertex)" : " vertices)"));
    }
    return static_cast<int32_t>(resolved);
  }

  // Texture and normal parts are not used, but must be integers where the form requires them.
  static bool ValidTail(std::string_view tail) {
    int64_t unused = 0;
    const size_t slash = tail.find('/');
    if (slash == std::string_view::npos) return ParseInteger(tail, unused);  // v/vt
    const std::string_view texture = tail.substr(0, slash), normal = tail.substr(slash + 1);
    return (texture.empty() || ParseInteger(texture, unused)) && ParseInteger(normal, unused);
  }

  void ParseFace(std::string_view text, size_t pos) {
    const int32_t face = faces_ + 1;
    ids_.clear();
    for (;;) {
      const std::string_view reference = NextValue(text, pos);
      if (reference.empty()) break;
      const size_t slash = reference.find('/');
      if (slash != std::string_view::npos && !ValidTail(reference.substr(slash + 1))) {
        Fail(reference, face, "malformed face vertex " + Quoted(reference));
      }
      ids_.push_back(ResolveIndex(reference, reference.substr(0, slash), face));
    }
    const size_t count = ids_.size();
    if (count < 3) {
      throw TReadError(fileName_, statements_.FirstLine(), face,
                       "face with " + std::to_string(count) + " vert" + (count == 1 ? "ex" : "ices") +
                           ", at least 3 needed");
    }
    scene_.AddPolygon(ids_.data(), count, false, statements_.FirstLine(), face);
    faces_ = face;
  }

  TStatementReader statements_;
  const std::string &fileName_;
  TScene scene_;
  TDigitCounter digits_;      // of the vertices' coordinates
  int32_t faces_ = 0;         // 'f' statements read
  std::vector<int32_t> ids_;  // of the face being read
};

}  // namespace

TScene ReadObj(TLineSource &lines, const std::string &fileName) {
  return TObjParser(lines, fileName).Parse();
}

TScene ReadObj(std::string_view data, const std::string &fileName) {
  TLineSource lines(data, TLineEnds::kLf);
  return ReadObj(lines, fileName);
}

}  // namespace vislin
