// The exported KVSD functions: handle lookup, record translation and error capture around the
// math engine. No algorithm lives here.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "hidden/PolygonCheck.h"
#include "interface/ErrorState.h"
#include "interface/HandleTable.h"
#include "support/KvError.h"
#include "support/Notice.h"
#include "vislin.h"

using kv::TBufferRef;

namespace {

#if INTPTR_MAX == INT32_MAX
// The record's size and offsets are checked only when pointers are 32 bits wide; with wider
// pointers the callback fields grow and the offsets move.
static_assert(sizeof(TKVSDData) == 48, "the settings record is 48 bytes on a 32-bit target");
static_assert(offsetof(TKVSDData, Distance) == 0 && offsetof(TKVSDData, Projection) == 4 &&
                  offsetof(TKVSDData, Interpolate) == 8 && offsetof(TKVSDData, LineTo) == 12 &&
                  offsetof(TKVSDData, MoveTo) == 16 && offsetof(TKVSDData, CheckBreak) == 20 &&
                  offsetof(TKVSDData, StartCompute) == 24 && offsetof(TKVSDData, EndCompute) == 28 &&
                  offsetof(TKVSDData, ClockWise) == 32 && offsetof(TKVSDData, ShowHiddenLines) == 34 &&
                  offsetof(TKVSDData, UserData1) == 36 && offsetof(TKVSDData, UserData2) == 40 &&
                  offsetof(TKVSDData, FaceCount) == 44,
              "settings record layout");
#endif

// KVSDGetRejectReason casts the engine's reason straight to int32_t, so each enum value must equal
// the header's code with the same meaning.
static_assert(static_cast<int32_t>(kv::TRejectReason::kTooFewPoints) == KV_REJECT_TOO_FEW_POINTS &&
                  static_cast<int32_t>(kv::TRejectReason::kNotFinite) == KV_REJECT_NOT_FINITE &&
                  static_cast<int32_t>(kv::TRejectReason::kNoArea) == KV_REJECT_NO_AREA &&
                  static_cast<int32_t>(kv::TRejectReason::kNoContour) == KV_REJECT_NO_CONTOUR &&
                  static_cast<int32_t>(kv::TRejectReason::kNoLength) == KV_REJECT_NO_LENGTH &&
                  static_cast<int32_t>(kv::TRejectReason::kLineTooFewPoints) == KV_REJECT_LINE_TOO_FEW_POINTS,
              "reject codes of the header and the engine agree");

// The buffer of handle, or null with the thread's last error set.
TBufferRef LookupBuffer(int32_t handle) {
  // Clearing first means a lookup that succeeds leaves no text from an earlier call on this
  // thread.
  kv::ClearLastError();
  TBufferRef buffer = kv::FindBuffer(handle);
  if (!buffer) kv::SetLastError("Invalid buffer handle (" + std::to_string(handle) + ")");
  return buffer;
}

// Whether the buffer is computing, in which case a change of its settings is refused with the
// error adding and clearing give there: the running computation (perhaps on several threads)
// reads them.
bool RefusedWhileComputing(const kv::TDLLHiddenbuffer &buffer) {
  // The caller returns -1 or skips the change when this returns true; the error text is already
  // set here.
  if (!buffer.Busy) return false;
  kv::SetLastError("Buffer is busy");
  return true;
}

// Sets an option that is on (1) or off (0); any other value is refused, changing nothing.
int32_t SetSwitch(bool &option, int32_t value, const char *name) {
  // Only 0 and 1 are accepted; for example, a value of 2 returns -1 with "Intersections option out
  // of range (2)" and the option keeps its old value.
  if (value != 0 && value != 1) {
    kv::SetLastError(std::string(name) + " option out of range (" + std::to_string(value) + ")");
    return -1;
  }
  option = value != 0;
  return 0;
}

// Raises the list-index error for an index outside the buffer.
void CheckIndex(const kv::TDLLHiddenbuffer &buffer, int32_t index) {
  // The thrown EKvError is turned into the last error and a -1 result by the GuardCall that wraps
  // each caller.
  if (index < 0 || index >= buffer.Count())
    throw kv::EKvError("List index out of bounds (" + std::to_string(index) + ")");
}

// Raises the list-index error for a line index outside the buffer.
void CheckLineIndex(const kv::TDLLHiddenbuffer &buffer, int32_t index) {
  if (index < 0 || index >= buffer.LineCount())
    throw kv::EKvError("Line index out of bounds (" + std::to_string(index) + ")");
}

// Copies count elements to buffer, or returns count when buffer is null.
template <class T>
int32_t CopyOut(const T *data, size_t count, T *buffer) {
  // A null buffer turns this into a count query, so a caller can ask for the count, allocate that
  // many elements and call again with the array.
  if (!buffer) return static_cast<int32_t>(count);
  // memcpy is skipped for count 0, so an empty vector's data pointer is never passed to it.
  if (count > 0) std::memcpy(buffer, data, count * sizeof(T));
  return 0;
}

// A mask as handed out: entry 0 the state at position 0, then the toggles' positions (the engine's
// signs, which tell starts from ends, stay inside).
int32_t CopyMaskOut(const double *m, size_t count, double *buffer) {
  if (!buffer) return static_cast<int32_t>(count);
  // Only entries after the first lose their sign; for example, an engine mask {1, -2.5, 4} is
  // handed out as {1, 2.5, 4}.
  for (size_t k = 0; k < count; ++k) buffer[k] = k == 0 ? m[k] : std::fabs(m[k]);
  return 0;
}

int32_t AddPolygon(int32_t handle, int32_t count, const TXyz *points, bool hole) {
  TBufferRef b = LookupBuffer(handle);
  if (!b) return -1;
  // The returned index is read back as Count() - 1 after the add, not taken from AddContour or
  // AddHole; an exception from the engine gives -1.
  return kv::GuardCall<int32_t>(-1, [&] {
    const auto *p = reinterpret_cast<const kv::TXyz *>(points);
    if (hole) {
      b->AddHole(p, count);
    } else {
      b->AddContour(p, count);
    }
    return b->Count() - 1;
  });
}

void DefaultNotice(int kind, const char *text) {
  // Only message notices that have text are printed, to stderr; notices of other kinds are
  // dropped.
  if (kind == kv::kNoticeMessage && text) std::fprintf(stderr, "vislin: %s\n", text);
}

// Installs the default notice receiver when the library is loaded.
struct TNoticeDefault {
  // Runs when the library is loaded; a handler already installed by then is kept.
  TNoticeDefault() {
    if (!kv::GetNoticeHandler()) kv::SetNoticeHandler(DefaultNotice);
  }
} gNoticeDefault;

}  // namespace

extern "C" {

VISLIN_API int32_t KVSDCreate(void) {
  kv::ClearLastError();
  // An exception from CreateBuffer, such as running out of memory, becomes the last error and a
  // result of 0, which no live handle ever has.
  return kv::GuardCall<int32_t>(0, [] { return kv::CreateBuffer(); });
}

VISLIN_API void KVSDFree(int32_t Handle) {
  kv::ClearLastError();
  // Handle 0 is never handed out, so freeing it does nothing and leaves no error.
  if (Handle == 0) return;
  kv::GuardCall<int>(0, [&] {
    if (!kv::FreeBuffer(Handle)) kv::SetLastError("Invalid buffer handle (" + std::to_string(Handle) + ")");
    return 0;
  });
}

VISLIN_API void KVSDClear(int32_t Handle) {
  if (TBufferRef b = LookupBuffer(Handle)) {
    kv::GuardCall<int>(0, [&] {
      b->Clear();
      return 0;
    });
  }
}

VISLIN_API int32_t KVSDAddContour(int32_t Handle, int32_t Count, const TXyz *Points) {
  return AddPolygon(Handle, Count, Points, false);
}

VISLIN_API int32_t KVSDAddHole(int32_t Handle, int32_t Count, const TXyz *Points) {
  return AddPolygon(Handle, Count, Points, true);
}

VISLIN_API int32_t KVSDAddMesh(int32_t Handle, int32_t VertexCount, const TXyz *Vertices, int32_t FaceCount,
                               const int32_t *FaceSizes, const int32_t *Corners, int32_t *Polygons) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  // The result is the Stored field of what AddMesh returns; anything it throws becomes the last
  // error and -1.
  return kv::GuardCall<int32_t>(-1, [&] {
    return b
        ->AddMesh(reinterpret_cast<const kv::TXyz *>(Vertices), VertexCount, FaceSizes, FaceCount, Corners,
                  Polygons)
        .Stored;
  });
}

VISLIN_API int32_t KVSDGetRejectReason(int32_t Handle) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  // The engine's reject reason is returned without a GuardCall; the static_assert on the reject
  // codes keeps it equal to the header code.
  return static_cast<int32_t>(b->LastReject());
}

VISLIN_API const char *KVSDRejectText(int32_t Reason) {
  // Every code, unknown ones included, maps to a string literal, so the pointer stays valid for as
  // long as the library is loaded; nothing here fails, so the error is cleared.
  kv::ClearLastError();
  switch (Reason) {
    case KV_REJECT_NONE:
      return "accepted";
    case KV_REJECT_TOO_FEW_POINTS:
      return "fewer than 3 points";
    case KV_REJECT_NOT_FINITE:
      return "a coordinate is not finite";
    case KV_REJECT_NO_AREA:
      return "no area";
    case KV_REJECT_NO_CONTOUR:
      return "a hole without a contour";
    case KV_REJECT_NO_LENGTH:
      return "no length";
    case KV_REJECT_LINE_TOO_FEW_POINTS:
      return "fewer than 2 points";
    default:
      return "unknown";
  }
}

VISLIN_API void KVSDSetChanging(int32_t Handle, TWordBool Changing) {
  if (TBufferRef b = LookupBuffer(Handle)) {
    kv::GuardCall<int>(0, [&] {
      b->SetChanging(Changing != 0);
      return 0;
    });
  }
}

VISLIN_API void KVSDChanged(int32_t Handle) {
  if (TBufferRef b = LookupBuffer(Handle)) {
    kv::GuardCall<int>(0, [&] {
      b->Changed();
      return 0;
    });
  }
}

VISLIN_API void KVSDDraw(int32_t Handle, intptr_t Reserved) {
  (void)Reserved;
  if (TBufferRef b = LookupBuffer(Handle)) {
    kv::GuardCall<int>(0, [&] {
      b->Draw();
      return 0;
    });
  }
}

VISLIN_API int32_t _KVSDGetData(int32_t Handle, TKVSDData *Data) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  // The handle is checked before the size query, unlike _KVODGetData, so a null Data with an
  // invalid handle returns -1 instead of the size.
  if (!Data) return static_cast<int32_t>(sizeof(TKVSDData));
  // GetData writes straight into the caller's record.
  b->GetData(*Data);
  return 0;
}

VISLIN_API void _KVSDSetData(int32_t Handle, const TKVSDData *Data) {
  TBufferRef b = LookupBuffer(Handle);
  // A bad handle, a null Data or a busy buffer each leave the settings unchanged; of these, only
  // the bad handle and the busy buffer set an error.
  if (b && Data && !RefusedWhileComputing(*b)) b->SetData(*Data);
}

VISLIN_API int32_t KVSDGetArray3d(int32_t Handle, int32_t Index, TXyz *Buffer) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  return kv::GuardCall<int32_t>(-1, [&] {
    CheckIndex(*b, Index);
    const kv::TPolygonStore &store = b->Store();
    const int32_t count = store.CornerCount(Index);
    // A null Buffer returns the corner count; otherwise the corners are copied one at a time from
    // the store into the caller's array.
    if (!Buffer) return count;
    for (int32_t k = 0; k < count; ++k) std::memcpy(Buffer + k, &store.Point(Index, k), sizeof(TXyz));
    return 0;
  });
}

VISLIN_API int32_t KVSDGetArray2d(int32_t Handle, int32_t Index, TXY *Buffer) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  return kv::GuardCall<int32_t>(-1, [&] {
    CheckIndex(*b, Index);
    const kv::TPolygonStore &store = b->Store();
    // A polygon that is not yet projected reports 0 points, so a count query gets 0 and nothing is
    // copied.
    const int32_t count = store.Projected(Index) ? store.CornerCount(Index) : 0;
    if (!Buffer) return count;
    for (int32_t k = 0; k < count; ++k) std::memcpy(Buffer + k, &store.Point2D(Index, k), sizeof(TXY));
    return 0;
  });
}

VISLIN_API int32_t KVSDGetMask(int32_t Handle, int32_t Index, double *Buffer) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  return kv::GuardCall<int32_t>(-1, [&] {
    CheckIndex(*b, Index);
    size_t count = 0;
    // Mask returns the pointer to the entries and writes their number into count.
    const double *mask = b->Store().Mask(Index, count);
    return CopyMaskOut(mask, count, Buffer);
  });
}

VISLIN_API int32_t KVSDAddLine(int32_t Handle, int32_t Count, const TXyz *Points) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  return kv::GuardCall<int32_t>(-1, [&] {
    // When AddLine refuses the line, -1 is returned with no message set; otherwise the index
    // counts only the lines added by the caller (CallerLineCount), not LineCount.
    if (!b->AddLine(reinterpret_cast<const kv::TXyz *>(Points), Count)) return -1;
    return b->CallerLineCount() - 1;
  });
}

VISLIN_API void KVSDClearLines(int32_t Handle) {
  if (TBufferRef b = LookupBuffer(Handle)) {
    kv::GuardCall<int>(0, [&] {
      b->ClearLines();
      return 0;
    });
  }
}

VISLIN_API int32_t KVSDGetLineCount(int32_t Handle) {
  TBufferRef b = LookupBuffer(Handle);
  // This counts every line, which is the range CheckLineIndex accepts for the line getters; an
  // invalid handle gives -1.
  return b ? b->LineCount() : -1;
}

VISLIN_API int32_t KVSDGetLineArray3d(int32_t Handle, int32_t Index, TXyz *Buffer) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  return kv::GuardCall<int32_t>(-1, [&] {
    CheckLineIndex(*b, Index);
    const auto &p = b->Lines(Index).Points;
    return CopyOut(reinterpret_cast<const TXyz *>(p.data()), p.size(), Buffer);
  });
}

VISLIN_API int32_t KVSDGetLineArray2d(int32_t Handle, int32_t Index, TXY *Buffer) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  return kv::GuardCall<int32_t>(-1, [&] {
    CheckLineIndex(*b, Index);
    const auto &p = b->Lines(Index).Points2D;
    return CopyOut(reinterpret_cast<const TXY *>(p.data()), p.size(), Buffer);
  });
}

VISLIN_API int32_t KVSDGetLineMask(int32_t Handle, int32_t Index, double *Buffer) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  return kv::GuardCall<int32_t>(-1, [&] {
    CheckLineIndex(*b, Index);
    const kv::TMask &mask = b->Lines(Index).Mask;
    return CopyMaskOut(mask.data(), mask.size(), Buffer);
  });
}

VISLIN_API int32_t KVSDGetLineFaces(int32_t Handle, int32_t Index, int32_t *Faces) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  return kv::GuardCall<int32_t>(-1, [&] {
    CheckLineIndex(*b, Index);
    const kv::THbufferLine &line = b->Lines(Index);
    if (Faces) {
      // Faces must have room for two entries, and both are copied whatever their values.
      Faces[0] = line.Faces[0];
      Faces[1] = line.Faces[1];
    }
    // The result is 1 when the first face index is 0 or more; for example, faces {-1, -1} give 0.
    return line.Faces[0] >= 0 ? 1 : 0;
  });
}

VISLIN_API int32_t KVSDSetView(int32_t Handle, const TKVSDView *View) {
  TBufferRef b = LookupBuffer(Handle);
  // The view is refused while the buffer is busy, just as the other settings are.
  if (!b || RefusedWhileComputing(*b)) return -1;
  if (View == nullptr) {
    // A null View switches back to the projection, distance and interpolation callbacks; View
    // keeps its last values, which KVSDGetView still reports.
    b->StandardView = nullptr;
    return 0;
  }
  // The exported TXyz and the engine's TXyz are separate types with the same three fields, so each
  // point is converted by value.
  auto in = [](const TXyz &p) { return kv::TXyz{p.x, p.y, p.z}; };
  // When View.Set refuses the values, StandardView is left as it was and -1 is returned.
  if (!b->View.Set(in(View->Direction), in(View->Up), in(View->Target), View->EyeDistance)) {
    kv::SetLastError("Unusable view");
    return -1;
  }
  b->StandardView = &b->View;
  return 0;
}

VISLIN_API int32_t KVSDGetView(int32_t Handle, TKVSDView *View) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  // View is filled even while the built-in view is not in use; the 1 or 0 result tells whether it
  // is.
  if (View != nullptr) {
    auto out = [](const kv::TXyz &p) { return TXyz{p.x, p.y, p.z}; };
    View->Direction = out(b->View.Direction());
    View->Up = out(b->View.Up());
    View->Target = out(b->View.Target());
    View->EyeDistance = b->View.EyeDistance();
  }
  return b->StandardView != nullptr ? 1 : 0;
}

VISLIN_API int32_t KVSDSetOption(int32_t Handle, int32_t Option, int32_t Value) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b || RefusedWhileComputing(*b)) return -1;
  switch (Option) {
    case KV_OPTION_INTERSECTIONS:
      return SetSwitch(b->FindIntersections, Value, "Intersections");
    case KV_OPTION_TWO_SIDED:
      return SetSwitch(b->TwoSided, Value, "Two-sided");
    case KV_OPTION_THREADS:
      // The range is 0 to kMaxThreads, both ends included; for example, -1 gives "Thread count out
      // of range (-1)".
      if (Value < 0 || Value > kv::kMaxThreads) {
        kv::SetLastError("Thread count out of range (" + std::to_string(Value) + ")");
        return -1;
      }
      b->Threads = Value;
      return 0;
    default:
      kv::SetLastError("Unknown option (" + std::to_string(Option) + ")");
      return -1;
  }
}

VISLIN_API int32_t KVSDGetOption(int32_t Handle, int32_t Option) {
  TBufferRef b = LookupBuffer(Handle);
  if (!b) return -1;
  // Reading an option is allowed while the buffer is busy, unlike KVSDSetOption.
  switch (Option) {
    case KV_OPTION_INTERSECTIONS:
      return b->FindIntersections ? 1 : 0;
    case KV_OPTION_THREADS:
      return b->Threads;
    case KV_OPTION_TWO_SIDED:
      return b->TwoSided ? 1 : 0;
    default:
      kv::SetLastError("Unknown option (" + std::to_string(Option) + ")");
      return -1;
  }
}

VISLIN_API const char *KVLastError(void) {
  // The pointer refers to this thread's own string and stays valid until the next call on this
  // thread that clears or sets the error.
  return kv::LastErrorText();
}

VISLIN_API void KVSetNoticeHandler(void (*Handler)(int Kind, const char *Text)) {
  // A null Handler reinstalls the default that prints messages to stderr, rather than leaving no
  // handler at all.
  kv::SetNoticeHandler(Handler ? Handler : DefaultNotice);
}

}  // extern "C"
