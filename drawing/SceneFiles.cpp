// Reading scene files and the user's line files by path.
#include <new>
#include <stdexcept>
#include <string>

#include "ArrReader.h"
#include "InputFile.h"
#include "LineSource.h"
#include "LinesReader.h"
#include "ObjReader.h"
#include "StlReader.h"
#include "vislin/drawing.h"

namespace vislin {

TSceneFormat SceneFormatOfPath(const std::string &path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return TSceneFormat::kAuto;
  std::string ext = path.substr(dot + 1);
  for (char &c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == "arr") return TSceneFormat::kArr;
  if (ext == "obj") return TSceneFormat::kObj;
  if (ext == "stl") return TSceneFormat::kStl;
  return TSceneFormat::kAuto;
}

TScene ReadScene(const std::string &path, TSceneFormat format) {
  const std::string name = path == "-" ? "<stdin>" : path;
  if (format == TSceneFormat::kAuto) format = SceneFormatOfPath(path);
  try {
    TInputFile in(path);
    // Binary STL goes straight from the file into the scene, text block by block: no copy of a
    // large file in memory.
    if (format == TSceneFormat::kStl) return ReadStlFile(in.get(), in.SizeLeft(), name);
    if (format == TSceneFormat::kObj) {
      TLineSource lines(in.get(), path, TLineEnds::kLf);
      return ReadObj(lines, name);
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
