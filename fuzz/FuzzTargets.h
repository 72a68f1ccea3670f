// Entry points of the fuzz targets. Each takes one input of any bytes and returns 0; a fault shows
// as a crash, a sanitizer report or a failed check (FuzzCheck aborts). The fuzzers built with clang
// and libFuzzer call them, and the ordinary test build replays the stored corpora through them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vislin_fuzz {

// The contour text format: ParseContour (plain and strict) and ContourLines over the same text.
int ContourText(const uint8_t *data, size_t size);
// The tool's readers: the first byte picks .arr, OBJ, STL or a lines file; the rest is the file.
int MeshReaders(const uint8_t *data, size_t size);
// The stored-form reader.
int FormReader(const uint8_t *data, size_t size);
// The math engine through vislin.h: the bytes are a little program of adds, batches, options and
// computations; after it the header's promises are checked (masks in order and within their
// polygon, indexes valid), and the same scene moved by a power of two in x and y must give the
// same masks.
int Engine(const uint8_t *data, size_t size);
// The OpenGL exports that need no window: records and viewports on unknown handles.
int OglExports(const uint8_t *data, size_t size);

struct TTarget {
  const char *Name;  // also the folder of its corpus under fuzz/corpus
  int (*Run)(const uint8_t *data, size_t size);
};
extern const TTarget kTargets[5];

// Aborts with the message when ok is false.
void FuzzCheck(bool ok, const char *what);

}  // namespace vislin_fuzz
