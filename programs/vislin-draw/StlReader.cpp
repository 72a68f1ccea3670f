#include "StlReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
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
  // expectedVertices only sizes the first table (up to a million vertices): a header's count may
  // announce far more facets than turn out to be usable, and the table grows as needed.
  TVertexMerger(std::vector<TXyz> &vertices, size_t expectedVertices) : vertices_(vertices) {
    expectedVertices = std::min<size_t>(expectedVertices, size_t{1} << 20);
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

// A facet the engine could not use: two equal corners, or all three on one line (the cross product
// of two sides is exactly zero). Such facets are left out while reading, so that a file full of them
// costs no memory.
bool IsDegenerate(const TXyz (&c)[3]) {
  const auto same = [](const TXyz &a, const TXyz &b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  if (same(c[0], c[1]) || same(c[1], c[2]) || same(c[2], c[0])) return true;
  const TXyz u{c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z};
  const TXyz v{c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z};
  return u.y * v.z - u.z * v.y == 0 && u.z * v.x - u.x * v.z == 0 && u.x * v.y - u.y * v.x == 0;
}

// Facets in file order into a scene: corners merged into shared vertices, degenerate facets counted
// and dropped.
class TFacetSink {
 public:
  TFacetSink(const std::string &fileName, size_t expectedFacets)
      : fileName_(fileName), scene_(NewMeshScene()), merger_(scene_.vertices, expectedFacets / 2 + 3) {}

  void Add(const TXyz (&corners)[3], int32_t line, int32_t face) {
    if (IsDegenerate(corners)) {
      ++scene_.facesDropped;
      return;
    }
    int32_t ids[3];
    for (int k = 0; k < 3; ++k) ids[k] = merger_.Add(corners[k]);
    AddFace(scene_, ids, 3, line, face, 0);
  }

  // One facet of a binary file: 50 bytes, the normal (ignored), three corners, an attribute.
  void AddBinary(const char *facet, int32_t face) {
    TXyz corners[3];
    for (int k = 0; k < 3; ++k) {
      const char *corner = facet + 12 * (k + 1);  // after the normal
      const TXyz p{LoadFloat(corner), LoadFloat(corner + 4), LoadFloat(corner + 8)};
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        throw TReadError(fileName_, 0, face, "non-finite coordinate of corner " + std::to_string(k + 1));
      }
      corners[k] = p;
    }
    Add(corners, 0, face);
  }

  TScene Finish(int32_t facesRead) {
    scene_.facesRead = facesRead;
    return std::move(scene_);
  }

 private:
  const std::string &fileName_;
  TScene scene_;
  TVertexMerger merger_;
};

[[noreturn]] void ThrowOutOfMemory(const std::string &fileName, uint64_t facets) {
  throw TReadError(fileName, 0, 0, "not enough memory to read " + std::to_string(facets) + " facets");
}

TScene ReadBinary(std::string_view data, const std::string &fileName, uint32_t count) {
  try {
    TFacetSink sink(fileName, count);
    const char *facet = data.data() + kBinaryHeaderSize;
    for (uint32_t i = 0; i < count; ++i, facet += kBinaryFacetSize)
      sink.AddBinary(facet, static_cast<int32_t>(i + 1));
    return sink.Finish(static_cast<int32_t>(count));
  } catch (const std::bad_alloc &) {
    ThrowOutOfMemory(fileName, count);
  }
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
  // Roughly 250 bytes of text per facet.
  TFacetSink sink(fileName, data.size() / 250);
  TLineReader lines(data);
  TAsciiState state = TAsciiState::kOutside;
  bool sawSolid = false;
  int32_t facets = 0, facetLine = 0, cornerCount = 0;
  TXyz corners[3] = {};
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
      if (cornerCount == 3) fail("facet with more than 3 vertices");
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
      corners[cornerCount++] = {xyz[0], xyz[1], xyz[2]};
    } else if (state == TAsciiState::kSolid && IsKeyword(keyword, "facet")) {
      ++facets;
      facetLine = lines.LineNumber();
      cornerCount = 0;
      state = TAsciiState::kFacet;
    } else if (state == TAsciiState::kFacet && IsKeyword(keyword, "outer")) {
      if (!IsKeyword(NextToken(line, pos), "loop")) fail("expected 'outer loop'");
      state = TAsciiState::kLoop;
    } else if (state == TAsciiState::kLoop && IsKeyword(keyword, "endloop")) {
      if (cornerCount == 0) fail("facet without 'vertex' lines");
      if (cornerCount != 3) fail("facet with " + std::to_string(cornerCount) + " vertices, 3 needed");
      state = TAsciiState::kLoopDone;
    } else if (state == TAsciiState::kLoopDone && IsKeyword(keyword, "endfacet")) {
      sink.Add(corners, facetLine, facets);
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
  return sink.Finish(facets);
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

TScene ReadStlFile(std::FILE *file, int64_t size, const std::string &fileName) {
  const auto readFailed = [&fileName, file]() -> TReadError {
    return TReadError(fileName, 0, 0,
                      std::ferror(file) ? std::string("cannot read: ") + std::strerror(errno)
                                        : std::string("cannot read: the file ended early (did it shrink?)"));
  };
  std::string data;
  if (size >= static_cast<int64_t>(kBinaryHeaderSize)) {
    char header[kBinaryHeaderSize];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) throw readFailed();
    const uint32_t count = LoadUint32(header + 80);
    if (static_cast<uint64_t>(size) == kBinaryHeaderSize + kBinaryFacetSize * static_cast<uint64_t>(count) &&
        count <= static_cast<uint32_t>(INT32_MAX)) {
      // Block by block into one buffer: memory for the scene only, not for the file.
      try {
        TFacetSink sink(fileName, count);
        constexpr uint32_t kBlockFacets = 4096;
        std::vector<char> block(kBlockFacets * kBinaryFacetSize);
        for (uint32_t done = 0; done < count;) {
          const uint32_t n = std::min(kBlockFacets, count - done);
          if (std::fread(block.data(), kBinaryFacetSize, n, file) != n) throw readFailed();
          for (uint32_t i = 0; i < n; ++i)
            sink.AddBinary(block.data() + i * kBinaryFacetSize, static_cast<int32_t>(done + i + 1));
          done += n;
        }
        return sink.Finish(static_cast<int32_t>(count));
      } catch (const std::bad_alloc &) {
        ThrowOutOfMemory(fileName, count);
      }
    }
    data.assign(header, sizeof header);
  }
  char chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, got);
  if (std::ferror(file)) throw readFailed();
  return ReadStl(data, fileName);
}

}  // namespace vd
