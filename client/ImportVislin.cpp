// Wrappers of the math exports: pass arrays as count plus address, exchange the settings record,
// and turn the library's failures into exceptions.
#include "ImportVislin.h"

#include <limits>

namespace vislin::client {

namespace {

// The library's message of the call just made, or "" when it succeeded.
std::string LastErrorText() {
  // KVLastError may hand back a null pointer; that counts as no message, the same as an empty
  // text.
  const char *text = KVLastError();
  return text ? std::string(text) : std::string();
}

// Throws when the call just made left a message behind.
void CheckLastError() {
  std::string text = LastErrorText();
  if (!text.empty()) throw EVislinError(text);
}

// A result of -1 is a failure only when the library says so: a rejected polygon also gives -1
// while the buffer is empty, with no message.
int32_t CheckResult(int32_t result) {
  if (result == -1) CheckLastError();
  return result;
}

int32_t PointCount(const std::vector<TXyz> &points) {
  // The count travels to the library as an int32_t, so a larger vector would wrap when cast; for
  // example 2^31 points would turn into a negative count.
  if (points.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EVislinError("Too many points in one polygon (" + std::to_string(points.size()) + ")");
  return static_cast<int32_t>(points.size());
}

}  // namespace

int32_t SDAddContour(int32_t handle, const std::vector<TXyz> &points) {
  // The size check runs before the export is called, so an oversized array throws without reaching
  // the library.
  const int32_t count = PointCount(points);
  return CheckResult(KVSDAddContour(handle, count, points.data()));
}

int32_t SDAddHole(int32_t handle, const std::vector<TXyz> &points) {
  const int32_t count = PointCount(points);
  return CheckResult(KVSDAddHole(handle, count, points.data()));
}

int32_t SDGetData(int32_t handle, TKVSDData &rec) {
  return CheckResult(_KVSDGetData(handle, &rec));
}

void SDSetData(int32_t handle, const TKVSDData &rec) {
  // The export receives the address of a local copy, so the caller's const record itself is never
  // handed to it.
  const TKVSDData copy = rec;
  _KVSDSetData(handle, &copy);
  // The set export has no result, so a message left behind is the only sign that it failed.
  CheckLastError();
}

int32_t SDCreate(TKVSDProjectionProc projection, TKVSDDistanceFunc distance, TKVSDLineToProc lineTo,
                 TKVSDMoveToProc moveTo) {
  const int32_t h = KVSDCreate();
  // Handle 0 means no buffer; when the library left no message, a fixed text is thrown instead of
  // an empty one.
  if (h == 0) {
    std::string text = LastErrorText();
    throw EVislinError(text.empty() ? "Cannot create a math buffer" : text);
  }
  try {
    // Zeroed before the get; the four callbacks are then overwritten while every other field keeps
    // what the library reported.
    TKVSDData rec{};
    SDGetData(h, rec);
    rec.Projection = projection;
    rec.Distance = distance;
    rec.LineTo = lineTo;
    rec.MoveTo = moveTo;
    SDSetData(h, rec);
  } catch (...) {
    // A failure while installing the callbacks frees the new buffer before the error goes on, so
    // no handle is leaked.
    KVSDFree(h);
    throw;
  }
  return h;
}

void SDSetClockWise(int32_t handle, TWordBool value) {
  TKVSDData rec{};
  // The whole record is read first, so the write-back changes only this flag.
  SDGetData(handle, rec);
  rec.ClockWise = value;
  SDSetData(handle, rec);
}

void SDSetShowHiddenLines(int32_t handle, TWordBool value) {
  TKVSDData rec{};
  SDGetData(handle, rec);
  rec.ShowHiddenLines = value;
  SDSetData(handle, rec);
}

TWordBool SDGetClockWise(int32_t handle) {
  TKVSDData rec{};
  SDGetData(handle, rec);
  return rec.ClockWise;
}

TWordBool SDGetShowHiddenLines(int32_t handle) {
  TKVSDData rec{};
  SDGetData(handle, rec);
  return rec.ShowHiddenLines;
}

int32_t ODCreate(uintptr_t window) {
  // Not checked: a 0 handle is returned as it is, and the caller decides how to go on without the
  // buffer.
  return KVODCreate(window);
}

int32_t ODAddContour(int32_t handle, const std::vector<TXyz> &points) {
  const int32_t count = PointCount(points);
  return CheckResult(KVODAddContour(handle, count, points.data()));
}

int32_t ODAddHole(int32_t handle, const std::vector<TXyz> &points) {
  const int32_t count = PointCount(points);
  return CheckResult(KVODAddHole(handle, count, points.data()));
}

int32_t ODGetData(int32_t handle, TOglSettings &rec) {
  return CheckResult(_KVODGetData(handle, &rec));
}

void ODSetData(int32_t handle, const TOglSettings &rec) {
  const TOglSettings copy = rec;
  _KVODSetData(handle, &copy);
  CheckLastError();
}

void ODSetClockWise(int32_t handle, TWordBool value) {
  TOglSettings rec{};
  ODGetData(handle, rec);
  rec.ClockWise = value;
  ODSetData(handle, rec);
}

void ODSetHiddenLineRemoval(int32_t handle, TWordBool value) {
  TOglSettings rec{};
  ODGetData(handle, rec);
  rec.HiddenLineRemoval = value;
  ODSetData(handle, rec);
}

TWordBool ODGetClockWise(int32_t handle) {
  TOglSettings rec{};
  ODGetData(handle, rec);
  return rec.ClockWise;
}

TWordBool ODGetHiddenLineRemoval(int32_t handle) {
  TOglSettings rec{};
  ODGetData(handle, rec);
  return rec.HiddenLineRemoval;
}

}  // namespace vislin::client
