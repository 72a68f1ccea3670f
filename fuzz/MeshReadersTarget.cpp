/*
 * Reads the input with one of four readers, picked by the first byte, and checks the scene: vertex
 * ids index the vertex list, each mesh vertex is the id or an earlier one, each point matches its
 * vertex byte for byte, and the corners add up. The .arr and OBJ readers also read the same text
 * from an in-memory file in small blocks, and both reads must give the same outcome text.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "ArrReader.h"
#include "FuzzTargets.h"
#include "LineSource.h"
#include "LinesReader.h"
#include "ObjReader.h"
#include "StlReader.h"
#include "vislin/drawing/Scene.h"

namespace vislin_fuzz {
namespace {

// The scene, or the error's message, as text that two reads of one file must agree on.
template <class TRead>
std::string Outcome(TRead read) {
  // A read error becomes "error " plus its message, so two reads agree only when they fail with
  // the same message.
  try {
    const vislin::TScene scene = read();
    std::string s = std::to_string(scene.facesRead) + " " + std::to_string(scene.vertices.size()) + "\n";
    // The vertices go in as raw bytes, so coordinates must match bit for bit, not just print
    // alike.
    s.append(reinterpret_cast<const char *>(scene.vertices.data()), scene.vertices.size() * sizeof(TXyz));
    for (size_t i = 0; i < scene.PolygonCount(); ++i) {
      const vislin::TScenePolygon p = scene.Polygon(i);
      s += "\n" + std::to_string(p.hole) + " " + std::to_string(p.line) + " " + std::to_string(p.face);
      // Each corner is written as its mesh vertex, so both reads must also share vertices the same
      // way.
      for (size_t k = 0; k < p.size(); ++k) s += " " + std::to_string(scene.MeshVertex(p.vertexIds[k]));
    }
    return s;
  } catch (const vislin::TReadError &e) {
    return std::string("error ") + e.what();
  }
}

// The same text read from a file in blocks of a few bytes, so that lines and line ends straddle
// the blocks.
template <class TRead>
std::string OutcomeOfFile(std::string_view text, vislin::TLineEnds ends, TRead read) {
  std::string copy(text);
  // The file reads from copy, which must outlive fclose. On failure the result is "no file", which
  // no scene text or error text built by Outcome equals.
  FILE *file = fmemopen(copy.data(), copy.size(), "rb");
  if (!file) return "no file";
  std::string outcome = Outcome([&] {
    vislin::TLineSource lines(file, "f", ends, 7);
    return read(lines);
  });
  std::fclose(file);
  return outcome;
}

}  // namespace

int MeshReaders(const uint8_t *data, size_t size) {
  // Empty input has no selector byte; the file text is everything after byte 0.
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
  vislin::TScene scene;
  try {
    switch (data[0] % 4) {
      case 0:
        scene = vislin::ReadArr(text, "f.arr");
        break;
      case 1:
        scene = vislin::ReadObj(text, "f.obj");
        break;
      case 2:
        scene = vislin::ReadStl(text, "f.stl");
        break;
      default: {
        // The lines reader only has to give lines of two points or more, and it is not compared
        // with a file read.
        for (const auto &line : vislin::ReadLines(text, "f.txt"))
          FuzzCheck(line.size() >= 2, "lines of 2 points");
        return 0;
      }
    }
    size_t corners = 0;
    for (size_t i = 0; i < scene.PolygonCount(); ++i) {
      const vislin::TScenePolygon p = scene.Polygon(i);
      corners += p.size();
      for (size_t k = 0; k < p.size(); ++k) {
        const int32_t id = p.vertexIds[k];
        FuzzCheck(id >= 0 && static_cast<size_t>(id) < scene.vertices.size(), "vertex ids valid");
        const int32_t mesh = scene.MeshVertex(id);
        // For example, a point repeated at id 5 may map to 2, never to 7.
        FuzzCheck(mesh >= 0 && mesh <= id, "a vertex stands for itself or an earlier one");
        // memcmp compares bytes, so a NaN point still matches its own vertex, which == would not
        // allow.
        FuzzCheck(std::memcmp(&p.Point(k), &scene.vertices[static_cast<size_t>(id)], sizeof(TXyz)) == 0,
                  "points are their vertices");
      }
    }
    FuzzCheck(corners == scene.CornerCount(), "corners counted");
  } catch (const vislin::TReadError &) {
  }
  // Reading block by block from a file gives the same scene, or the same error.
  if (text.empty()) return 0;
  // .arr is read with any line ends and OBJ with LF ends; STL and lines files get no file
  // comparison.
  if (data[0] % 4 == 0) {
    FuzzCheck(Outcome([&] { return vislin::ReadArr(text, "f"); }) ==
                  OutcomeOfFile(text, vislin::TLineEnds::kAny,
                                [](vislin::TLineSource &l) { return vislin::ReadArr(l, "f"); }),
              "the .arr reader reads a file as it reads its text");
  } else if (data[0] % 4 == 1) {
    FuzzCheck(Outcome([&] { return vislin::ReadObj(text, "f"); }) ==
                  OutcomeOfFile(text, vislin::TLineEnds::kLf,
                                [](vislin::TLineSource &l) { return vislin::ReadObj(l, "f"); }),
              "the OBJ reader reads a file as it reads its text");
  }
  return 0;
}

}  // namespace vislin_fuzz
