#include "StlReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FaceSplit.h"
#include "MeshText.h"

namespace vd {
namespace {

constexpr size_t kBinaryHeaderSize = 84;  // 80 bytes of text, then the uint32 triangle count
constexpr size_t kBinaryFacetSize = 50;   // normal and 3 corners as 12 floats, a uint16 attribute

// Corners with equal coordinates become one vertex: an open-addressing hash table of vertex ids.
class TVertexMerger {
 public:
  TVertexMerger(std::vector<TXyz> &vertices, size_t expectedVertices) : vertices_(vertices) {
    size_t size = 1024;
    while (size < 2 * expectedVertices) size *= 2;
    slots_.assign(size, -1);
    vertices_.reserve(expectedVertices);
  }

  // The id of the vertex at p, adding it when new. +0 and -0 are the same coordinate.
  int32_t Add(TXyz p) {
    p = {p.x + 0.0, p.y + 0.0, p.z + 0.0};
    if (2 * (vertices_.size() + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(p) & mask;; i = (i + 1) & mask) {
      const int32_t id = slots_[i];
      if (id < 0) {
        const auto newId = static_cast<int32_t>(vertices_.size());
        slots_[i] = newId;
        vertices_.push_back(p);
        return newId;
      }
      const TXyz &q = vertices_[static_cast<size_t>(id)];
      if (q.x == p.x && q.y == p.y && q.z == p.z) return id;
    }
  }

 private:
  static uint64_t Mix(uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
  }
  static uint64_t Bits(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
  }
  // Coordinates from single-precision files have many low zero bits: every bit is mixed in.
  static size_t Hash(const TXyz &p) {
    return static_cast<size_t>(Mix(Bits(p.x) ^ Mix(Bits(p.y) ^ Mix(Bits(p.z)))));
  }

  void Grow() {
    slots_.assign(slots_.size() * 2, -1);
    const size_t mask = slots_.size() - 1;
    for (size_t id = 0; id < vertices_.size(); ++id) {
      size_t i = Hash(vertices_[id]) & mask;
      while (slots_[i] >= 0) i = (i + 1) & mask;
      slots_[i] = static_cast<int32_t>(id);
    }
  }

  std::vector<TXyz> &vertices_;
  std::vector<int32_t> slots_;
};

uint32_t LoadUint32(const char *p) {
  const auto *b = reinterpret_cast<const unsigned char *>(p);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

// A little-endian IEEE single-precision number, on any host.
double LoadFloat(const char *p) {
  const uint32_t bits = LoadUint32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TScene NewMeshScene() {
  TScene scene;
  scene.counterClockwiseFront = true;
  scene.meshFormat = true;
  return scene;
}

TScene ReadBinary(std::string_view data, const std::string &fileName, uint32_t count) {
  TScene scene = NewMeshScene();
  // A closed mesh has about half as many vertices as triangles.
  TVertexMerger merger(scene.vertices, count / 2 + 3);
  scene.polygons.reserve(count);
  const char *facet = data.data() + kBinaryHeaderSize;
  for (uint32_t i = 0; i < count; ++i, facet += kBinaryFacetSize) {
    const auto face = static_cast<int32_t>(i + 1);
    int32_t ids[3];
    for (int k = 0; k < 3; ++k) {
      const char *corner = facet + 12 * (k + 1);  // after the normal
      const TXyz p{LoadFloat(corner), LoadFloat(corner + 4), LoadFloat(corner + 8)};
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        throw TReadError(fileName, 0, face, "non-finite coordinate of corner " + std::to_string(k + 1));
      }
      ids[k] = merger.Add(p);
    }
    AddFace(scene, ids, 3, 0, face, 0);
  }
  scene.facesRead = static_cast<int32_t>(count);
  return scene;
}

bool IsKeyword(std::string_view token, std::string_view keyword) {
  return token.size() == keyword.size() &&
         std::equal(token.begin(), token.end(), keyword.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// Where the ASCII parser is in the grammar
//   solid name / facet normal nx ny nz / outer loop / vertex x y z (3 times) / endloop / endfacet
//   (facet repeated) / endsolid name (solid repeated).
enum class TAsciiState { kOutside, kSolid, kFacet, kLoop, kLoopDone };

const char *Expected(TAsciiState state) {
  switch (state) {
    case TAsciiState::kOutside:
      return "'solid'";
    case TAsciiState::kSolid:
      return "'facet' or 'endsolid'";
    case TAsciiState::kFacet:
      return "'outer loop'";
    case TAsciiState::kLoop:
      return "'vertex' or 'endloop'";
    case TAsciiState::kLoopDone:
      return "'endfacet'";
  }
  return "";
}

TScene ReadAscii(std::string_view data, const std::string &fileName) {
  TScene scene = NewMeshScene();
  // Roughly 250 bytes of text per facet, half a vertex per facet.
  TVertexMerger merger(scene.vertices, data.size() / 500);
  TLineReader lines(data);
  TAsciiState state = TAsciiState::kOutside;
  bool sawSolid = false;
  int32_t facets = 0, facetLine = 0, corners = 0;
  int32_t ids[3] = {0, 0, 0};
  const auto inFacet = [&state] {
    return state == TAsciiState::kFacet || state == TAsciiState::kLoop || state == TAsciiState::kLoopDone;
  };

  std::string_view line;
  while (lines.Next(line)) {
    size_t pos = 0;
    const std::string_view keyword = NextToken(line, pos);
    if (keyword.empty()) continue;
    const auto fail = [&](const std::string &message) {
      throw TReadError(fileName, lines.LineNumber(), inFacet() ? facets : 0, message);
    };

    if (state == TAsciiState::kLoop && IsKeyword(keyword, "vertex")) {
      if (corners == 3) fail("facet with more than 3 vertices");
      double xyz[3] = {0, 0, 0};
      for (int i = 0; i < 3; ++i) {
        const std::string_view token = NextToken(line, pos);
        if (token.empty()) {
          fail("'vertex' with " + std::to_string(i) + " coordinate" + (i == 1 ? "" : "s") + ", 3 needed");
        }
        switch (ParseDouble(token, xyz[i])) {
          case TNumberStatus::kOk:
            break;
          case TNumberStatus::kMalformed:
            fail("malformed number " + Quoted(token));
            break;
          case TNumberStatus::kNonFinite:
            fail("non-finite number " + Quoted(token));
            break;
        }
      }
      ids[corners++] = merger.Add({xyz[0], xyz[1], xyz[2]});
    } else if (state == TAsciiState::kSolid && IsKeyword(keyword, "facet")) {
      ++facets;
      facetLine = lines.LineNumber();
      corners = 0;
      state = TAsciiState::kFacet;
    } else if (state == TAsciiState::kFacet && IsKeyword(keyword, "outer")) {
      if (!IsKeyword(NextToken(line, pos), "loop")) fail("expected 'outer loop'");
      state = TAsciiState::kLoop;
    } else if (state == TAsciiState::kLoop && IsKeyword(keyword, "endloop")) {
      if (corners == 0) fail("facet without 'vertex' lines");
      if (corners != 3) fail("facet with " + std::to_string(corners) + " vertices, 3 needed");
      state = TAsciiState::kLoopDone;
    } else if (state == TAsciiState::kLoopDone && IsKeyword(keyword, "endfacet")) {
      AddFace(scene, ids, 3, facetLine, facets, 0);
      state = TAsciiState::kSolid;
    } else if (state == TAsciiState::kSolid && IsKeyword(keyword, "endsolid")) {
      state = TAsciiState::kOutside;
    } else if (state == TAsciiState::kOutside && IsKeyword(keyword, "solid")) {
      state = TAsciiState::kSolid;
      sawSolid = true;
    } else {
      fail("unexpected " + Quoted(keyword) + ", expected " + Expected(state));
    }
  }
  if (state != TAsciiState::kOutside || !sawSolid) {
    throw TReadError(fileName, lines.LineNumber(), inFacet() ? facets : 0,
                     std::string("unexpected end of file, expected ") + Expected(state));
  }
  scene.facesRead = facets;
  return scene;
}

// Text that starts with "solid": worth reporting ASCII errors for. Binary files whose header starts
// with "solid" have zero or other control bytes soon after it (triangle count, coordinates).
bool LooksLikeAscii(std::string_view data) {
  TLineReader lines(data);
  std::string_view first;
  while (lines.Next(first)) {
    size_t pos = 0;
    const std::string_view token = NextToken(first, pos);
    if (token.empty()) continue;
    if (!IsKeyword(token, "solid")) return false;
    break;
  }
  constexpr size_t kChecked = 512;
  for (const char c : data.substr(0, kChecked)) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n' && !IsBlank(c)) || byte == 0x7f) return false;
  }
  return true;
}

std::string NotStlMessage(std::string_view data) {
  std::string message = "not a valid STL file (neither ASCII nor binary of the right size)";
  if (data.size() < kBinaryHeaderSize) {
    return message + ": " + std::to_string(data.size()) + " bytes, too short for a binary header";
  }
  const uint64_t count = LoadUint32(data.data() + 80);
  return message + ": as binary, its header announces " + std::to_string(count) + " triangles in " +
         std::to_string(kBinaryHeaderSize + kBinaryFacetSize * count) + " bytes, but it has " +
         std::to_string(data.size()) + " bytes";
}

}  // namespace

TScene ReadStl(std::string_view data, const std::string &fileName) {
  if (data.size() >= kBinaryHeaderSize) {
    const uint32_t count = LoadUint32(data.data() + 80);
    if (data.size() == kBinaryHeaderSize + kBinaryFacetSize * static_cast<uint64_t>(count)) {
      if (count > static_cast<uint32_t>(INT32_MAX)) throw TReadError(fileName, 0, 0, "too many triangles");
      return ReadBinary(data, fileName, count);
    }
  }
  if (data.empty()) throw TReadError(fileName, 0, 0, "empty file, not a valid STL file");
  try {
    return ReadAscii(data, fileName);
  } catch (const TReadError &) {
    if (LooksLikeAscii(data)) throw;
    throw TReadError(fileName, 0, 0, NotStlMessage(data));
  }
}

}  // namespace vd
