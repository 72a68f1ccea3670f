// TVislinBuffer: buffer creation with the callback adapters, the flag and scene setters, and the
// stored properties read from a form.
#include "_VislinBuffer.h"

#include <limits>

#include "ImportVislin.h"
#include "_KVUtils.h"

namespace vislin::client {

namespace {

// The component whose buffer is handle, found through the record's UserData1; nullptr when none.
TVislinBuffer *ComponentOf(int32_t handle) {
  TKVSDData rec{};
  SDGetData(handle, rec);
  return reinterpret_cast<TVislinBuffer *>(rec.UserData1);
}

// Nothing may be thrown back into the library: an error of an event handler is shown to the user
// and the drawing goes on.
template <class TCall>
void Guarded(const char *event, TCall call) {
  try {
    call();
  } catch (const std::exception &e) {
    ShowMessage(e.what());
  } catch (...) {
    ShowMessage(std::string(event) + " failed");
  }
}

// The move-to callback of every buffer: fires the component's OnMoveTo.
void MoveToAdapter(int32_t handle, const TXY *p) {
  Guarded("OnMoveTo", [&] {
    TVislinBuffer *component = ComponentOf(handle);
    if (component && component->OnMoveTo && p) component->OnMoveTo(*p);
  });
}

// The line-to callback of every buffer: fires the component's OnLineTo with Down as it came.
void LineToAdapter(int32_t handle, uint8_t down, const TXY *p) {
  Guarded("OnLineTo", [&] {
    TVislinBuffer *component = ComponentOf(handle);
    if (component && component->OnLineTo && p) component->OnLineTo(static_cast<TWordBool>(down), *p);
  });
}

TWordBool WordBool(bool value) {
  return value ? TWordBool{-1} : TWordBool{0};
}

// Holds a change bracket of a math buffer open for its lifetime, so that it is closed on every way
// out: a bracket left open would silently stop every later recomputation.
class TChangeBracket {
 public:
  explicit TChangeBracket(int32_t handle) : handle_(handle) {
    KVSDSetChanging(handle_, -1);
    const char *text = KVLastError();
    if (text && *text) throw EVislinError(text);
  }
  ~TChangeBracket() { KVSDSetChanging(handle_, 0); }
  TChangeBracket(const TChangeBracket &) = delete;
  TChangeBracket &operator=(const TChangeBracket &) = delete;

 private:
  int32_t handle_;
};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Property names compare without case, as the toolkit's do.
bool SameText(const std::string &a, const char *b) {
  size_t k = 0;
  for (; k < a.size() && b[k]; ++k)
    if (Lower(a[k]) != Lower(b[k])) return false;
  return k == a.size() && !b[k];
}

void ExpectKind(const TFormValue &value, TFormValueKind kind) {
  if (value.kind != kind)
    throw EVislinError("expected " + FormValueKindName(kind) + ", found " + FormValueKindName(value.kind));
}

int32_t Int32Of(const TFormValue &value) {
  ExpectKind(value, TFormValueKind::Integer);
  if (value.integer < std::numeric_limits<int32_t>::min() ||
      value.integer > std::numeric_limits<int32_t>::max())
    throw EVislinError("integer out of range: " + std::to_string(value.integer));
  return static_cast<int32_t>(value.integer);
}

// An event property names a handler, or nil for none.
template <class TEvent>
TEvent HandlerOf(const TFormValue &value, const TFormMethods &methods) {
  ExpectKind(value, TFormValueKind::Identifier);
  if (SameText(value.text, "nil")) return TEvent();
  return methods.Find<TEvent>(value.text);
}

}  // namespace

TVislinBuffer::TVislinBuffer(TComponent *owner, TCreateMode mode) : TComponent(owner, mode) {
  if (InState(csDesigning)) return;
  hiddenBuffer_ = KVSDCreate();
  if (hiddenBuffer_ == 0) throw EVislinError("Cannot create a hidden-line buffer");
  try {
    TKVSDData rec{};
    SDGetData(hiddenBuffer_, rec);
    rec.UserData1 = reinterpret_cast<intptr_t>(this);
    rec.LineTo = LineToAdapter;
    rec.MoveTo = MoveToAdapter;
    rec.Projection = ViewProjection;
    rec.Distance = ViewDistance;
    SDSetData(hiddenBuffer_, rec);
  } catch (...) {
    KVSDFree(hiddenBuffer_);
    throw;
  }
}

TVislinBuffer::~TVislinBuffer() {
  if (!InState(csDesigning)) KVSDFree(hiddenBuffer_);
}

void TVislinBuffer::SetClockWise(bool value) {
  if (value == clockWise_) return;
  clockWise_ = value;
  if (InState(csDesigning)) return;
  SDSetClockWise(hiddenBuffer_, WordBool(value));
  KVSDChanged(hiddenBuffer_);
}

void TVislinBuffer::SetShowHiddenLines(bool value) {
  if (value == showHiddenLines_) return;
  showHiddenLines_ = value;
  if (InState(csDesigning)) return;
  SDSetShowHiddenLines(hiddenBuffer_, WordBool(value));
  KVSDChanged(hiddenBuffer_);
}

void TVislinBuffer::SetContours(const std::vector<std::string> &lines) {
  contours_ = lines;
  if (InState(csDesigning)) return;
  const int32_t handle = hiddenBuffer_;
  TChangeBracket bracket(handle);
  ContourLines(contours_, [handle](const TContourBlock &block) {
    if (block.hole) {
      SDAddHole(handle, block.points);
    } else {
      SDAddContour(handle, block.points);
    }
  });
}

bool TVislinBuffer::SetProperty(const std::string &path, const TFormValue &value,
                                const TFormMethods &methods) {
  if (SameText(path, "ClockWise")) {
    ExpectKind(value, TFormValueKind::Boolean);
    SetClockWise(value.boolean);
  } else if (SameText(path, "ShowHiddenLines")) {
    ExpectKind(value, TFormValueKind::Boolean);
    SetShowHiddenLines(value.boolean);
  } else if (SameText(path, "Contours.Strings")) {
    // The list itself is filled; the buffer gets the scene once, in Loaded().
    ExpectKind(value, TFormValueKind::StringList);
    contours_ = value.items;
  } else if (SameText(path, "OnMoveTo")) {
    OnMoveTo = HandlerOf<TMoveToEvent>(value, methods);
  } else if (SameText(path, "OnLineTo")) {
    OnLineTo = HandlerOf<TLineToEvent>(value, methods);
  } else if (SameText(path, "OnProjection")) {
    OnProjection = HandlerOf<TProjectionEvent>(value, methods);
  } else if (SameText(path, "OnDistance")) {
    OnDistance = HandlerOf<TDistanceEvent>(value, methods);
  } else if (SameText(path, "Left")) {
    SetDesignPosition(Int32Of(value), DesignTop());
  } else if (SameText(path, "Top")) {
    SetDesignPosition(DesignLeft(), Int32Of(value));
  } else if (SameText(path, "HiddenBuffer")) {
    throw EVislinError("HiddenBuffer is read only");
  } else {
    return false;
  }
  return true;
}

void TVislinBuffer::Loaded() {
  TComponent::Loaded();
  const std::vector<std::string> stored = contours_;
  try {
    SetContours(stored);
  } catch (const EContourFormatError &e) {
    throw EContourFormatError("Contours line " + std::to_string(e.line()) + ": " + e.what(), e.line());
  }
}

}  // namespace vislin::client
