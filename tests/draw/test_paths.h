// Where the drawing tests find their input files: the repository's examples and the tests' own
// fixtures, each folder with its trailing slash.
#pragma once

#include <string>

namespace vdtest {

inline const std::string kExamples = VISLIN_SOURCE_DIR "/examples/";
inline const std::string kFixtures = VISLIN_SOURCE_DIR "/tests/draw/fixtures/";

}  // namespace vdtest
