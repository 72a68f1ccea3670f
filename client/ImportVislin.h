// The binding of libvislin.so's math exports for the programs: thin wrappers for the calls whose
// arguments are awkward to pass directly (point arrays, the settings record) and for the
// get-modify-set handling of the two flags. Everything else is called directly through vislin.h.
//
// Failures: when an export fails (it returns -1, or for a function without a result it leaves a
// message in KVLastError()), the wrapper throws EVislinError carrying KVLastError()'s text. A
// polygon that the engine rejects as degenerate is no failure: the add returns its usual result
// and KVLastError() stays "".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "vislin.h"

namespace vislin::client {

// An error reported by the library, or by the client modules on top of it.
class EVislinError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// KVSDAddContour(handle, number of points, first point). Returns the number of polygons in the
// buffer minus 1 (the new index when accepted, -1 for a still empty buffer after a rejected
// polygon). Throws EVislinError when the library fails (unknown handle, busy buffer) or when the
// array has more points than an int32_t can count.
int32_t SDAddContour(int32_t handle, const std::vector<TXyz> &points);

// KVSDAddHole likewise: a hole of the most recently added contour.
int32_t SDAddHole(int32_t handle, const std::vector<TXyz> &points);

// _KVSDGetData(handle, &rec): fills rec with the buffer's settings and face count; returns 0.
// Throws EVislinError for an unknown handle.
int32_t SDGetData(int32_t handle, TKVSDData &rec);

// _KVSDSetData(handle, copy of rec): takes every field but FaceCount. Recomputes nothing. Throws
// EVislinError for an unknown handle.
void SDSetData(int32_t handle, const TKVSDData &rec);

// Creates a math buffer and installs the four geometric and drawing callbacks (any may be null);
// the other settings keep the library's defaults. Returns the handle (never 0); free it with
// KVSDFree. Throws EVislinError when no buffer can be created.
int32_t SDCreate(TKVSDProjectionProc projection, TKVSDDistanceFunc distance, TKVSDLineToProc lineTo,
                 TKVSDMoveToProc moveTo);

// Get-modify-set of one flag: every other field stays as it was. Recomputes nothing; call
// KVSDChanged afterwards. Throw EVislinError for an unknown handle.
void SDSetClockWise(int32_t handle, TWordBool value);
void SDSetShowHiddenLines(int32_t handle, TWordBool value);

// The flag as the buffer holds it (-1 true, 0 false). Throw EVislinError for an unknown handle.
TWordBool SDGetClockWise(int32_t handle);
TWordBool SDGetShowHiddenLines(int32_t handle);

// --- OpenGL buffer

// KVODCreate(window): a buffer drawing into the X window (0: the window with the input focus).
// Returns 0, without throwing, when no buffer can be made there (no display, no OpenGL, no
// window); KVLastError() tells why. The programs then run without it.
int32_t ODCreate(uintptr_t window);

// KVODAddContour / KVODAddHole(handle, number of points, first point): the running number of the
// call since the last clear. Throw EVislinError when the library fails (unknown handle, a hole
// without a contour before it).
int32_t ODAddContour(int32_t handle, const std::vector<TXyz> &points);
int32_t ODAddHole(int32_t handle, const std::vector<TXyz> &points);

// _KVODGetData(handle, &rec) (returns 0) and _KVODSetData(handle, copy of rec). Throw
// EVislinError for an unknown handle.
int32_t ODGetData(int32_t handle, TOglSettings &rec);
void ODSetData(int32_t handle, const TOglSettings &rec);

// Get-modify-set of one flag of the OpenGL settings; every other field stays as it was. Setting
// asks for a redraw. Throw EVislinError for an unknown handle.
void ODSetClockWise(int32_t handle, TWordBool value);
void ODSetHiddenLineRemoval(int32_t handle, TWordBool value);
TWordBool ODGetClockWise(int32_t handle);
TWordBool ODGetHiddenLineRemoval(int32_t handle);

}  // namespace vislin::client
