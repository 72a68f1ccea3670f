#include "OffReader.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "CoordinatePrecision.h"
#include "FaceSplit.h"
#include "MeshText.h"

namespace vislin {
namespace {

// The fewest bytes a vertex line ("0 0 0" and its end) and a face line ("3 0 0 0" and its end)
// take: counts that need more than the file holds are lies.
constexpr uint64_t kMinVertexBytes = 6, kMinFaceBytes = 8;

class TOffParser {
 public:
  TOffParser(TLineSource &lines, const std::string &fileName, uint64_t fileBytes)
      : lines_(lines), fileName_(fileName), fileBytes_(fileBytes) {}

  TScene Parse() {
    ReadHeader();
    ReadVertices();
    ReadFaces();
    scene_.counterClockwiseFront = true;
    scene_.meshFormat = true;
    scene_.upAxis = TUpAxis::kY;  // scans and graphics meshes
    scene_.facesRead = static_cast<int32_t>(faceCount_);
    SplitNonPlanarFaces(scene_, TPlanarity(scene_.vertices, digits_.Precision()));
    return std::move(scene_);
  }

 private:
  [[noreturn]] void Fail(int32_t face, const std::string &message) const {
    throw TReadError(fileName_, lines_.LineNumber(), face, message);
  }

  // The next line with data, without its comment; false at the end of the file.
  bool NextData(std::string_view &line) {
    while (lines_.Next(line)) {
      const size_t hash = line.find('#');
      if (hash != std::string_view::npos) line = line.substr(0, hash);
      size_t pos = 0;
      if (!NextToken(line, pos).empty()) return true;
    }
    return false;
  }

  // A count: a whole number from 0 to INT32_MAX.
  int64_t Count(std::string_view token, const char *what) {
    int64_t value = 0;
    if (token.empty()) Fail(0, std::string("no count of ") + what + " after the header");
    if (!ParseInteger(token, value) || value < 0 || value > std::numeric_limits<int32_t>::max())
      Fail(0, std::string("the count of ") + what + " " + Quoted(token) + " is no count");
    return value;
  }

  void ReadHeader() {
    std::string_view line;
    if (!NextData(line)) throw TReadError(fileName_, 0, 0, "empty file, no OFF header");
    size_t pos = 0;
    const std::string_view keyword = NextToken(line, pos);
    // [ST][C][N][4][n]OFF: only the three-dimensional kinds are read.
    std::string_view rest = keyword;
    for (const std::string_view prefix : {"ST", "C", "N"})
      if (rest.substr(0, prefix.size()) == prefix) rest.remove_prefix(prefix.size());
    if (rest == "4OFF" || rest == "nOFF" || rest == "4nOFF")
      Fail(0, Quoted(keyword) + " holds points in other than three dimensions, which are not read");
    if (rest != "OFF") Fail(0, "no OFF header (the file starts with " + Quoted(keyword) + ")");
    // The counts follow on the header's line or on the next line with data.
    std::string_view counts = line.substr(pos);
    size_t at = 0;
    if (NextToken(counts, at).empty()) {
      if (!NextData(line)) Fail(0, "the file ends after its header, without counts");
      counts = line;
    }
    at = 0;
    vertexCount_ = Count(NextToken(counts, at), "vertices");
    faceCount_ = Count(NextToken(counts, at), "faces");
    // (The count of edges, when there, means nothing to the mesh.)
    if (fileBytes_ > 0 && static_cast<uint64_t>(vertexCount_) * kMinVertexBytes +
                                  static_cast<uint64_t>(faceCount_) * kMinFaceBytes >
                              fileBytes_)
      Fail(0, "announces " + std::to_string(vertexCount_) + " vertices and " + std::to_string(faceCount_) +
                  " faces, more than its " + std::to_string(fileBytes_) + " bytes can hold");
    // With the file's size known the counts are bounded by it, and the arrays take their size at
    // once; otherwise they grow as the lines come.
    if (fileBytes_ > 0) scene_.vertices.reserve(static_cast<size_t>(vertexCount_));
  }

  void ReadVertices() {
    std::string_view line;
    for (int64_t v = 0; v < vertexCount_; ++v) {
      if (!NextData(line))
        Fail(0, "the file ends after " + std::to_string(v) + " of " + std::to_string(vertexCount_) +
                    " vertices");
      size_t pos = 0;
      double xyz[3];
      for (int i = 0; i < 3; ++i) {
        const std::string_view token = NextToken(line, pos);
        if (token.empty())
          Fail(0, "vertex " + std::to_string(v) + " has " + std::to_string(i) + " coordinate" +
                      (i == 1 ? "" : "s") + ", 3 needed");
        switch (ParseDouble(token, xyz[i])) {
          case TNumberStatus::kOk:
            digits_.Note(token);
            break;
          case TNumberStatus::kMalformed:
            Fail(0, "malformed number " + Quoted(token));
          case TNumberStatus::kNonFinite:
            Fail(0, "vertex " + std::to_string(v) + " is not finite (" + Quoted(token) + ")");
        }
      }
      scene_.vertices.push_back({xyz[0], xyz[1], xyz[2]});
    }
  }

  void ReadFaces() {
    std::string_view line;
    std::vector<int32_t> ids;
    for (int64_t f = 0; f < faceCount_; ++f) {
      const auto face = static_cast<int32_t>(f + 1);
      if (!NextData(line))
        Fail(0, "the file ends after " + std::to_string(f) + " of " + std::to_string(faceCount_) + " faces");
      size_t pos = 0;
      const std::string_view first = NextToken(line, pos);
      int64_t corners = 0;
      if (!ParseInteger(first, corners) || corners < 0)
        Fail(face, "the number of corners " + Quoted(first) + " is no count");
      ids.clear();
      for (int64_t k = 0; k < corners; ++k) {
        const std::string_view token = NextToken(line, pos);
        int64_t id = 0;
        if (token.empty())
          Fail(face, std::to_string(k) + " of " + std::to_string(corners) + " corners on its line");
        if (!ParseInteger(token, id) || id < 0 || id >= vertexCount_)
          Fail(face, "vertex index " + Quoted(token) + " out of range (" + std::to_string(vertexCount_) +
                         " vertices, numbered from 0)");
        ids.push_back(static_cast<int32_t>(id));
      }
      // (A colour may follow.) Points and lines among the faces have no area to hide anything.
      if (corners < 3) {
        ++scene_.facesDropped;
        continue;
      }
      scene_.AddPolygon(ids.data(), ids.size(), false, lines_.LineNumber(), face);
    }
  }

  TLineSource &lines_;
  const std::string &fileName_;
  uint64_t fileBytes_;
  int64_t vertexCount_ = 0, faceCount_ = 0;
  TDigitCounter digits_;
  TScene scene_;
};

}  // namespace

TScene ReadOff(TLineSource &lines, const std::string &fileName, uint64_t fileBytes) {
  return TOffParser(lines, fileName, fileBytes).Parse();
}

TScene ReadOff(std::string_view data, const std::string &fileName) {
  TLineSource lines(data, TLineEnds::kAny);
  return TOffParser(lines, fileName, data.size()).Parse();
}

}  // namespace vislin
