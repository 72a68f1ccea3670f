#include "StrokeCollector.h"

#include <algorithm>
#include <cmath>

#include "BufferState.h"
#include "PolylineJoin.h"
#include "StrokeTolerance.h"
#include "vislin.h"

namespace vislin {

// Collects the engine's drawing: the visible segments as they come (looked up in the set a batch
// at a time), the hidden ones (the engine's first pass) kept until the visible ones are known,
// since a hidden segment that a visible one draws is left out.
struct TStrokeCollector {
  static constexpr size_t kBatch = 256;
  TSegmentSet *seen = nullptr;  // holds the visible segments drawn, in order
  std::vector<TStrokeKind> *visibleKinds = nullptr;
  std::vector<TXY> *hidden = nullptr;  // pairs of end points
  std::vector<TStrokeKind> *hiddenKinds = nullptr;
  const std::vector<TKindRun> *runs = nullptr;
  size_t passEvents = 0;  // events of one pass, as the runs add up
  size_t events = 0;      // counted so far, over all passes
  TXY pen{0, 0};
  TXY batch[2 * kBatch];  // visible segments not yet looked up
  TStrokeKind batchKinds[kBatch];
  size_t batchCount = 0;

  void Flush() {
    bool added[kBatch];
    seen->InsertAll(batch, batchCount, added);
    for (size_t i = 0; i < batchCount; ++i)
      if (added[i]) visibleKinds->push_back(batchKinds[i]);
    batchCount = 0;
  }

  // The kind of the current event, counting it.
  TStrokeKind NextKind() {
    const size_t e = passEvents > 0 ? events % passEvents : 0;
    ++events;
    const auto run = std::upper_bound(runs->begin(), runs->end(), e,
                                      [](size_t v, const TKindRun &r) { return v < r.end; });
    return run == runs->end() ? TStrokeKind::kEdge : run->kind;
  }
};

namespace {

TStrokeCollector *CollectorOf(int32_t handle) {
  TBufferState *state = StateOfBuffer(handle);
  return state ? state->strokes : nullptr;
}

void CbMoveTo(int32_t handle, const TXY *p) {
  TStrokeCollector *c = CollectorOf(handle);
  if (!c) return;
  c->NextKind();
  c->pen = *p;
}

void CbLineTo(int32_t handle, uint8_t down, const TXY *p) {
  TStrokeCollector *c = CollectorOf(handle);
  if (!c) return;
  const TStrokeKind kind = c->NextKind();
  if (down != 0) {
    c->batch[2 * c->batchCount] = c->pen;
    c->batch[2 * c->batchCount + 1] = *p;
    c->batchKinds[c->batchCount] = kind;
    if (++c->batchCount == TStrokeCollector::kBatch) c->Flush();
  } else if (c->hidden) {
    c->hidden->push_back(c->pen);
    c->hidden->push_back(*p);
    c->hiddenKinds->push_back(kind);
  }
  c->pen = *p;
}

}  // namespace

size_t OutlineEvents(size_t count, const double *mask, size_t maskSize) {
  if (count < 2) return count;
  size_t changes = 0;
  while (1 + changes < maskSize && std::fabs(mask[1 + changes]) < static_cast<double>(count - 1)) ++changes;
  return count + changes;
}

TDrawing EngineDrawing(int32_t handle, bool showHidden, size_t corners, const std::vector<TKindRun> &runs) {
  TDrawing out;
  // In a mesh most edges belong to two faces: about half the strokes are new. The set holds the
  // ends of the segments drawn, which become the drawing. Room reserved and not used costs address
  // space only.
  TSegmentSet seen(kStrokeTolerance, corners / 2);
  std::vector<TStrokeKind> visibleKinds;
  visibleKinds.reserve(corners / 2);
  std::vector<TXY> hidden;
  std::vector<TStrokeKind> hiddenKinds;
  TStrokeCollector c;
  c.seen = &seen;
  c.visibleKinds = &visibleKinds;
  c.hidden = showHidden ? &hidden : nullptr;
  c.hiddenKinds = &hiddenKinds;
  c.runs = &runs;
  c.passEvents = runs.empty() ? 0 : runs.back().end;
  TBufferState *state = StateOfBuffer(handle);
  state->strokes = &c;
  TKVSDData d;
  _KVSDGetData(handle, &d);
  d.MoveTo = CbMoveTo;
  d.LineTo = CbLineTo;
  d.ShowHiddenLines = showHidden ? -1 : 0;
  _KVSDSetData(handle, &d);
  KVSDDraw(handle, 0);
  state->strokes = nullptr;
  c.Flush();
  const size_t passes = showHidden ? 2 : 1;
  if (!runs.empty() && c.events != passes * c.passEvents) {
    // The pass did not go as counted: no kind can be trusted.
    std::fill(visibleKinds.begin(), visibleKinds.end(), TStrokeKind::kEdge);
    std::fill(hiddenKinds.begin(), hiddenKinds.end(), TStrokeKind::kEdge);
  }
  const size_t visibleCount = seen.size();
  std::vector<TStrokeKind> keptHiddenKinds;
  for (size_t first = 0; first < hidden.size() / 2; first += TStrokeCollector::kBatch) {
    const size_t n = std::min(TStrokeCollector::kBatch, hidden.size() / 2 - first);
    bool batchAdded[TStrokeCollector::kBatch];
    seen.InsertAll(hidden.data() + 2 * first, n, batchAdded);
    for (size_t i = 0; i < n; ++i)
      if (batchAdded[i]) keptHiddenKinds.push_back(hiddenKinds[first + i]);
  }
  std::vector<TXY>().swap(hidden);
  std::vector<TStrokeKind>().swap(hiddenKinds);
  // The set's segments: the visible ones, then the hidden ones that no visible one draws.
  std::vector<TXY> ends = seen.TakeEnds();
  std::vector<TXY> hiddenEnds(ends.begin() + static_cast<std::ptrdiff_t>(2 * visibleCount), ends.end());
  ends.resize(2 * visibleCount);
  out.visible = TPolylines::Segments(std::move(ends), std::move(visibleKinds));
  out.hidden = TPolylines::Segments(std::move(hiddenEnds), std::move(keptHiddenKinds));
  return out;
}

}  // namespace vislin
