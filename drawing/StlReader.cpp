/*
 * Reads STL data into a mesh scene: binary when the size is exactly 84 bytes plus 50 per announced
 * triangle, otherwise ASCII through a keyword state machine. Both paths feed facets in file order
 * to TFacetSink, which merges equal corners into shared vertices and counts and drops degenerate
 * facets. ReadStlFile streams a binary file from its FILE in blocks once the header agrees with
 * the given size; any other input is read whole into a string and passed to ReadStl. ASCII parse
 * errors are kept only when the text looks like ASCII STL; otherwise the error describes the
 * binary size mismatch.
 */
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

#include "LineSource.h"
#include "MeshText.h"
#include "VertexMerger.h"

namespace vislin {
namespace {

constexpr size_t kBinaryHeaderSize = 84;  // 80 bytes of text, then the uint32 triangle count
constexpr size_t kBinaryFacetSize = 50;   // normal and 3 corners as 12 floats, a uint16 attribute

// Assembled byte by byte, so the result is little-endian on any host: bytes 01 02 00 00 give 513.
uint32_t LoadUint32(const char *p) {
  const auto *b = reinterpret_cast<const unsigned char *>(p);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

// A little-endian IEEE single-precision number, on any host.
double LoadFloat(const char *p) {
  const uint32_t bits = LoadUint32(p);
  // memcpy rather than a pointer cast copies the bits without breaking aliasing rules; the float
  // widens exactly to the returned double.
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Every STL scene gets these settings, whether binary or ASCII.
TScene NewMeshScene() {
  TScene scene;
  scene.counterClockwiseFront = true;
  scene.meshFormat = true;
  scene.upAxis = TUpAxis::kZ;  // CAD convention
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
  // Each term is one component of u × v. For corners (0,0,0), (1,1,1), (2,2,2), u = (1,1,1) and v
  // = (2,2,2), every component is 1·2 − 1·2 = 0, and the facet is dropped.
  return u.y * v.z - u.z * v.y == 0 && u.z * v.x - u.x * v.z == 0 && u.x * v.y - u.y * v.x == 0;
}

// Facets in file order into a scene: corners merged into shared vertices, degenerate facets counted
// and dropped.
class TFacetSink {
 public:
  // A closed triangle mesh has about half as many vertices as facets, hence the merger's expected
  // size.
  TFacetSink(const std::string &fileName, size_t expectedFacets)
      : fileName_(fileName), scene_(NewMeshScene()), merger_(scene_.vertices, expectedFacets / 2 + 3) {
    scene_.Reserve(expectedFacets, 3 * expectedFacets);
  }

  // line and face are kept with the polygon; line is 0 for binary facets, face counts from 1.
  void Add(const TXyz (&corners)[3], int32_t line, int32_t face) {
    if (IsDegenerate(corners)) {
      ++scene_.facesDropped;
      return;
    }
    int32_t ids[3];
    // +0 and -0 are one coordinate, stored as +0.
    for (int k = 0; k < 3; ++k)
      ids[k] = merger_.Add({corners[k].x + 0.0, corners[k].y + 0.0, corners[k].z + 0.0});
    scene_.AddPolygon(ids, 3, false, line, face);
  }

  // One facet of a binary file: 50 bytes, the normal (ignored), three corners, an attribute.
  void AddBinary(const char *facet, int32_t face) {
    TXyz corners[3];
    for (int k = 0; k < 3; ++k) {
      // Corner k starts at byte 12, 24 or 36, three floats each; bytes 48–49 hold the attribute,
      // which is never read.
      const char *corner = facet + 12 * (k + 1);  // after the normal
      const TXyz p{LoadFloat(corner), LoadFloat(corner + 4), LoadFloat(corner + 8)};
      // The error carries the facet number, since a binary file has no line to point to.
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        throw TReadError(fileName_, 0, face, "non-finite coordinate of corner " + std::to_string(k + 1));
      }
      corners[k] = p;
    }
    Add(corners, 0, face);
  }

  // facesRead counts every facet read, including dropped ones; the scene is moved out, so the sink
  // cannot be used afterwards.
  TScene Finish(int32_t facesRead) {
    scene_.facesRead = facesRead;
    return std::move(scene_);
  }

 private:
  // A reference: the sink must not outlive the caller's file name string.
  const std::string &fileName_;
  TScene scene_;
  TVertexMerger merger_;
};

[[noreturn]] void ThrowOutOfMemory(const std::string &fileName, uint64_t facets) {
  throw TReadError(fileName, 0, 0, "not enough memory to read " + std::to_string(facets) + " facets");
}

// The caller has already checked that data holds exactly the header and count facets, so every
// facet read stays within it.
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

// Only the token is lowercased (ASCII letters), so keyword must itself be lowercase: "SOLID" and
// "Solid" both match "solid".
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
  TLineSource lines(data, TLineEnds::kLf);
  TAsciiState state = TAsciiState::kOutside;
  bool sawSolid = false;
  int32_t facets = 0, facetLine = 0, cornerCount = 0;
  TXyz corners[3] = {};
  // Errors name the facet only while inside one; outside it they report facet 0.
  const auto inFacet = [&state] {
    return state == TAsciiState::kFacet || state == TAsciiState::kLoop || state == TAsciiState::kLoopDone;
  };

  std::string_view line;
  while (lines.Next(line)) {
    size_t pos = 0;
    const std::string_view keyword = NextToken(line, pos);
    // Blank lines are skipped; tokens after the keyword are ignored, so the facet normal and solid
    // names are never parsed.
    if (keyword.empty()) continue;
    const auto fail = [&](const std::string &message) {
      throw TReadError(fileName, lines.LineNumber(), inFacet() ? facets : 0, message);
    };

    // The count is checked before storing, so a fourth vertex fails instead of writing past
    // corners.
    if (state == TAsciiState::kLoop && IsKeyword(keyword, "vertex")) {
      if (cornerCount == 3) fail("facet with more than 3 vertices");
      double xyz[3] = {0, 0, 0};
      for (int i = 0; i < 3; ++i) {
        const std::string_view token = NextToken(line, pos);
        if (token.empty()) {
          // Singular only for one coordinate: a line "vertex 1" reports "'vertex' with 1
          // coordinate, 3 needed".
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
      // Counted when the facet opens, so errors inside it name its number; facetLine keeps the
      // line of 'facet' for the polygon.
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
      // The facet is added only at 'endfacet', after its three corners have been checked.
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
  // Several solids in a row are accepted, but the text must contain at least one and end outside
  // it.
  if (state != TAsciiState::kOutside || !sawSolid) {
    throw TReadError(fileName, lines.LineNumber(), inFacet() ? facets : 0,
                     std::string("unexpected end of file, expected ") + Expected(state));
  }
  return sink.Finish(facets);
}

// Text that starts with "solid": worth reporting ASCII errors for. Binary files whose header starts
// with "solid" have zero or other control bytes soon after it (triangle count, coordinates).
bool LooksLikeAscii(std::string_view data) {
  // The first non-blank token must be "solid" (in any case); then the first 512 bytes must contain
  // no control byte other than newline and what IsBlank accepts.
  TLineSource lines(data, TLineEnds::kLf);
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

// For example, a 100-byte file announcing 3 triangles is reported as needing 84 + 150 = 234 bytes.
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
    // The product is taken in 64 bits, since up to 2^32 − 1 triangles times 50 would overflow 32.
    // A binary file whose header starts with "solid" is still read as binary when its size
    // matches.
    if (data.size() == kBinaryHeaderSize + kBinaryFacetSize * static_cast<uint64_t>(count)) {
      // Facet numbers are int32, so larger counts cannot be numbered.
      if (count > static_cast<uint32_t>(INT32_MAX)) throw TReadError(fileName, 0, 0, "too many triangles");
      return ReadBinary(data, fileName, count);
    }
  }
  if (data.empty()) throw TReadError(fileName, 0, 0, "empty file, not a valid STL file");
  try {
    return ReadAscii(data, fileName);
  } catch (const TReadError &) {
    // Errors from text that looks like ASCII STL are reported as they are; anything else gets the
    // size message, which is more useful for a damaged binary file.
    if (LooksLikeAscii(data)) throw;
    throw TReadError(fileName, 0, 0, NotStlMessage(data));
  }
}

// size is the number of bytes left to read; a negative one, or one under 84, skips the streaming
// path.
TScene ReadStlFile(std::FILE *file, int64_t size, const std::string &fileName) {
  // ferror tells a read error from an early end of file, which can happen when the file shrinks
  // after its size was taken.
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
        // 4096 facets of 50 bytes each: one 204,800-byte buffer is reused for the whole file.
        std::vector<char> block(kBlockFacets * kBinaryFacetSize);
        for (uint32_t done = 0; done < count;) {
          const uint32_t n = std::min(kBlockFacets, count - done);
          // n items of 50 bytes each, so a short count means a whole facet is missing.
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
    // The header has already been consumed, so it is put back in front of the rest before the
    // whole data is parsed.
    data.assign(header, sizeof header);
  }
  char chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, got);
  if (std::ferror(file)) throw readFailed();
  // ReadStl checks the size again, so a binary file whose size was unknown, as from a pipe, is
  // still found by its actual length.
  return ReadStl(data, fileName);
}

}  // namespace vislin
