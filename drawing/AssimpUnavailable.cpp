// The model formats of Assimp in a vislin built without it (VISLIN_ASSIMP off): reading one is
// refused with the reason, before any work.
#include <stdexcept>
#include <string>

#include "AssimpReader.h"

namespace vislin {

const bool kHaveAssimp = false;

bool AssimpReads(const std::string &) {
  return false;
}

TScene ReadAssimp(const std::string &, const std::string &extension, const std::string &fileName) {
  throw std::runtime_error(fileName + ": reading ." + extension +
                           " needs Assimp, and this vislin was built without it");
}

}  // namespace vislin
