// The contour text format read strictly into a scene: the client module groups and parses the
// blocks line by line, this file turns them into polygons with shared vertices.
#include "ArrReader.h"

#include <cstring>

#include "MeshText.h"
#include "VertexMerger.h"
#include "_KVUtils.h"

using vislin::client::EContourFormatError, vislin::client::TContourBlock, vislin::client::TContourReader;

namespace vislin {
namespace {

// The client module's message for the user's terminal: a malformed number is shown as the other
// readers show a token (shortened, control characters as '?'), and no other control character of
// the file gets through either.
std::string ShownMessage(const std::string &message) {
  const std::string prefix = "malformed number \"";
  if (message.size() > prefix.size() && message.compare(0, prefix.size(), prefix) == 0 &&
      message.back() == '"') {
    const std::string_view number(message.data() + prefix.size(), message.size() - prefix.size() - 1);
    return "malformed number " + Quoted(number, '"');
  }
  return Printable(message);
}

bool SameBits(const TXyz &a, const TXyz &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TScene ReadArr(TLineSource &lines, const std::string &fileName) {
  TScene scene;
  scene.counterClockwiseFront = true;
  scene.meshFormat = false;
  TVertexMerger merger(scene.vertices, 1024);
  std::vector<int32_t> ids;
  TContourReader reader(
      [&](const TContourBlock &block) {
        size_t count = block.points.size();
        if (count >= 2) {
          const TXyz &a = block.points.front(), &b = block.points.back();
          if (a.x == b.x && a.y == b.y && a.z == b.z) --count;
        }
        ids.clear();
        for (size_t k = 0; k < count; ++k) {
          const TXyz &p = block.points[k];
          int32_t id = merger.Add(p);
          // Equal coordinates but for the sign of a zero: the same vertex of the mesh, while the
          // polygon keeps the coordinates as written.
          if (!SameBits(scene.vertices[static_cast<size_t>(id)], p)) id = scene.AddVertexCopy(p, id);
          ids.push_back(id);
        }
        scene.AddPolygon(ids.data(), ids.size(), block.hole, block.firstLine, block.number);
      },
      true);
  try {
    std::string_view line;
    while (lines.Next(line)) reader.Line(line, lines.LineNumber());
    reader.Finish();
  } catch (const EContourFormatError &e) {
    throw TReadError(fileName, e.line(), 0, ShownMessage(e.what()));
  }
  scene.facesRead = static_cast<int32_t>(scene.PolygonCount());
  return scene;
}

TScene ReadArr(std::string_view data, const std::string &fileName) {
  TLineSource lines(data, TLineEnds::kAny);
  return ReadArr(lines, fileName);
}

}  // namespace vislin
