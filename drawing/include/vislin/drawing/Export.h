// Symbol visibility of libvislin-drawing.so: the project builds with hidden symbols by default, and
// only declarations marked VISLIN_DRAWING_API are exported from the shared library.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define VISLIN_DRAWING_API __attribute__((visibility("default")))
#else
#define VISLIN_DRAWING_API
#endif
