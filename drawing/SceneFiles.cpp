// Reading scene files and the user's line files by path: the format by its name or the path's
// extension, the layer's own readers for .arr, OBJ, STL and OFF, Assimp for the other model formats.
#include <new>
#include <stdexcept>
#include <string>

#include "ArrReader.h"
#include "AssimpReader.h"
#include "FileNames.h"
#include "InputFile.h"
#include "LineSource.h"
#include "LinesReader.h"
#include "ObjReader.h"
#include "OffReader.h"
#include "StlReader.h"
#include "vislin/drawing.h"

namespace vislin {
namespace {

// Model formats that Assimp reads and people are handed most, known also to a vislin built without
// Assimp, so that it can say what reading them needs. Their up axis is that of the programs that
// write them: z for 3D printing and scanning (3MF, PLY, OFF), y for the rest. (COLLADA files that
// say they are z up, and 3DS files, come out of Assimp y up.)
const struct {
  const char *name;
  TUpAxis up;
} kModelFormats[] = {
    {"3mf", TUpAxis::kZ}, {"ply", TUpAxis::kY},   {"off", TUpAxis::kY},  {"gltf", TUpAxis::kY},
    {"glb", TUpAxis::kY}, {"dae", TUpAxis::kY},   {"fbx", TUpAxis::kY},  {"3ds", TUpAxis::kY},
    {"ase", TUpAxis::kY}, {"blend", TUpAxis::kY}, {"x3d", TUpAxis::kY},  {"x", TUpAxis::kY},
    {"lwo", TUpAxis::kY}, {"ac", TUpAxis::kY},    {"ms3d", TUpAxis::kY}, {"amf", TUpAxis::kY},
};

TUpAxis UpAxisOfModelFormat(const std::string &name) {
  for (const auto &f : kModelFormats)
    if (name == f.name) return f.up;
  return TUpAxis::kY;  // Assimp's own convention
}

// Reads a model format through Assimp; ext names the format (the path's own extension, or one
// given for it).
TScene ReadModel(const std::string &path, const std::string &ext, const std::string &name) {
  try {
    TScene scene = ReadAssimp(path, ext, name);
    scene.upAxis = UpAxisOfModelFormat(ext);
    return scene;
  } catch (const std::bad_alloc &) {
    throw std::runtime_error(name + ": not enough memory to read it");
  }
}

}  // namespace

bool HaveAssimp() {
  return kHaveAssimp;
}

TSceneFormat SceneFormatOfName(const std::string &name) {
  const std::string n = LowerAscii(name);
  if (n == "arr") return TSceneFormat::kArr;
  if (n == "obj") return TSceneFormat::kObj;
  if (n == "stl") return TSceneFormat::kStl;
  if (n == "off") return TSceneFormat::kOff;
  for (const auto &f : kModelFormats)
    if (n == f.name) return TSceneFormat::kAssimp;
  return AssimpReads(n) ? TSceneFormat::kAssimp : TSceneFormat::kAuto;
}

TSceneFormat SceneFormatOfPath(const std::string &path) {
  const std::string ext = ExtensionOf(path);
  return ext.empty() ? TSceneFormat::kAuto : SceneFormatOfName(ext);
}

TScene ReadScene(const std::string &path, TSceneFormat format) {
  switch (format) {
    case TSceneFormat::kArr:
      return ReadScene(path, "arr");
    case TSceneFormat::kObj:
      return ReadScene(path, "obj");
    case TSceneFormat::kStl:
      return ReadScene(path, "stl");
    case TSceneFormat::kOff:
      return ReadScene(path, "off");
    case TSceneFormat::kAssimp:
      if (path == "-")
        throw std::runtime_error("reading standard input through Assimp needs the name of its format");
      // Assimp tells the format by the contents when the extension does not.
      return ReadModel(path, ExtensionOf(path), path);
    case TSceneFormat::kAuto:
      break;
  }
  return ReadScene(path, std::string());
}

TScene ReadScene(const std::string &path, const std::string &formatName) {
  const std::string name = path == "-" ? "<stdin>" : path;
  const std::string ext = LowerAscii(formatName.empty() ? ExtensionOf(path) : formatName);
  const TSceneFormat format = SceneFormatOfName(ext);
  if (!formatName.empty() && format == TSceneFormat::kAuto)
    throw std::invalid_argument(name + ": no scene format is called '" + formatName + "'");
  if (format == TSceneFormat::kAssimp) return ReadModel(path, ext, name);
  try {
    TInputFile in(path);
    // Binary STL goes straight from the file into the scene, text block by block: no copy of a
    // large file in memory.
    if (format == TSceneFormat::kStl) return ReadStlFile(in.get(), in.SizeLeft(), name);
    if (format == TSceneFormat::kObj) {
      TLineSource lines(in.get(), path, TLineEnds::kLf);
      return ReadObj(lines, name);
    }
    if (format == TSceneFormat::kOff) {
      const int64_t left = in.SizeLeft();  // -1 (unknown) for a pipe
      const uint64_t bytes = left > 0 ? static_cast<uint64_t>(left) : 0;
      TLineSource lines(in.get(), path, TLineEnds::kAny);
      return ReadOff(lines, name, bytes);
    }
    TLineSource lines(in.get(), path, TLineEnds::kAny);
    return ReadArr(lines, name);
  } catch (const std::bad_alloc &) {
    throw std::runtime_error(name + ": not enough memory to read it");
  }
}

TUserLines ReadUserLines(const std::string &path) {
  TInputFile in(path);
  TLineSource lines(in.get(), path, TLineEnds::kLf);
  return ReadLines(lines, path);
}

}  // namespace vislin
