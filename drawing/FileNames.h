// Names of files and formats: the extension that tells a file's format, compared without case.
#pragma once

#include <string>

namespace vislin {

// s with the letters A to Z made lower case (extensions and format names are ASCII).
inline std::string LowerAscii(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The lower-case extension of a path, after its last '.' in the last component; "" when it has none.
inline std::string ExtensionOf(const std::string &path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return LowerAscii(path.substr(dot + 1));
}

}  // namespace vislin
