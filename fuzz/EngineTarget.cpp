#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "vislin.h"

namespace vislin_fuzz {
namespace {

// Reads the input byte by byte; 0 once it is used up.
class TReader {
 public:
  TReader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
  bool More() const { return pos_ < size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // A coordinate on a coarse grid (multiples of 1/8 from -16 to 16), so that points coincide and
  // line up often, with now and then a far or a tiny value (powers of two, so that moving the scene
  // keeps every coordinate exact).
  double Coordinate() {
    const uint8_t b = Byte();
    if (b == 255) return std::ldexp(static_cast<int>(Byte()) - 128, 20);
    if (b == 254) return std::ldexp(static_cast<int>(Byte()) - 128, -20);
    return (static_cast<int>(b) - 128) / 8.0;
  }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
};

// The view: along -z (projection x, y); the scene may be moved in x and y by (kShift, kShift).
constexpr double kShift = 4096;
double g_shift = 0;

void Project(int32_t, const TXyz *p, TXY *q) {
  *q = TXY{p->x - g_shift, p->y - g_shift};
}

double Distance(int32_t, const TXyz *p, const TXyz *q, const TXyz *n) {
  if (std::fabs(n->z) < 1e-9) return 0;
  return p->z - (q->z - ((p->x - q->x) * n->x + (p->y - q->y) * n->y) / n->z);
}

int g_events = 0;
void MoveTo(int32_t, const TXY *) {
  ++g_events;
}
void LineTo(int32_t, uint8_t, const TXY *) {
  ++g_events;
}

// A mask as the header promises it: entry 0 is +1 or -1, then positions in increasing order within
// [0, edges].
void CheckMask(const std::vector<double> &mask, int32_t edges) {
  FuzzCheck(!mask.empty() && (mask[0] == 1.0 || mask[0] == -1.0), "mask entry 0 is +1 or -1");
  for (size_t k = 1; k < mask.size(); ++k) {
    FuzzCheck(mask[k] >= 0 && mask[k] <= edges, "mask positions within the outline");
    if (k > 1) FuzzCheck(mask[k] >= mask[k - 1] - 1e-5, "mask positions in increasing order");
  }
}

template <class T>
std::vector<T> Read(int32_t (*get)(int32_t, int32_t, T *), int32_t h, int32_t i) {
  const int32_t n = get(h, i, nullptr);
  FuzzCheck(n >= 0, "a valid index gives a count");
  std::vector<T> out(static_cast<size_t>(n));
  if (n > 0) FuzzCheck(get(h, i, out.data()) == 0, "a valid index copies");
  return out;
}

// Runs the program of the input on a new buffer; returns every polygon's mask (the lines' masks are
// checked, not returned: whether a sliver of an intersection exists may turn on the last bit).
std::vector<std::vector<double>> Run(const uint8_t *data, size_t size, double shift) {
  g_shift = shift;
  TReader in(data, size);
  const int32_t h = KVSDCreate();
  FuzzCheck(h != 0, "a buffer is created");
  TKVSDData d;
  FuzzCheck(_KVSDGetData(h, &d) == 0, "settings of a new buffer");
  const uint8_t flags = in.Byte();
  d.Projection = Project;
  d.Distance = Distance;
  d.MoveTo = MoveTo;
  d.LineTo = LineTo;
  d.ClockWise = (flags & 1) ? -1 : 0;
  d.ShowHiddenLines = (flags & 2) ? -1 : 0;
  _KVSDSetData(h, &d);
  FuzzCheck(KVSDSetOption(h, KV_OPTION_INTERSECTIONS, (flags & 4) ? 1 : 0) == 0, "option set");
  std::vector<TXyz> points;
  while (in.More()) {
    const uint8_t op = in.Byte();
    switch (op % 10) {
      case 0:
      case 1:
      case 2: {
        points.resize(in.Byte() % 9);
        for (TXyz &p : points) p = TXyz{in.Coordinate() + shift, in.Coordinate() + shift, in.Coordinate()};
        const int32_t count = static_cast<int32_t>(points.size());
        const int32_t r = op % 10 == 0   ? KVSDAddContour(h, count, points.data())
                          : op % 10 == 1 ? KVSDAddHole(h, count, points.data())
                                         : KVSDAddLine(h, count, points.data());
        FuzzCheck(r >= -1, "an add returns an index or -1");
        FuzzCheck(KVSDGetRejectReason(h) >= 0, "a reason for a valid handle");
        break;
      }
      case 3:
        KVSDSetChanging(h, -1);
        break;
      case 4:
        KVSDSetChanging(h, 0);
        break;
      case 5:
        KVSDChanged(h);
        break;
      case 6:
        KVSDDraw(h, 0);
        break;
      case 7:
        if (in.Byte() % 4 == 0) KVSDClear(h);
        break;
      case 8:
        if (in.Byte() % 4 == 0) KVSDClearLines(h);
        break;
      default:
        break;
    }
    FuzzCheck(std::strcmp(KVLastError(), "") == 0, "calls on a valid handle succeed");
  }
  KVSDChanged(h);
  std::vector<std::vector<double>> masks;
  FuzzCheck(_KVSDGetData(h, &d) == 0, "settings");
  for (int32_t i = 0; i < d.FaceCount; ++i) {
    const int32_t n = KVSDGetArray3d(h, i, nullptr);
    FuzzCheck(n >= 3, "a stored polygon is closed and has 3 points at least");
    FuzzCheck(KVSDGetArray2d(h, i, nullptr) == n, "a projected point per point");
    masks.push_back(Read(KVSDGetMask, h, i));
    CheckMask(masks.back(), n - 1);
  }
  FuzzCheck(KVSDGetMask(h, d.FaceCount, nullptr) == -1, "an index past the end is refused");
  const int32_t lines = KVSDGetLineCount(h);
  for (int32_t i = 0; i < lines; ++i) {
    const int32_t n = KVSDGetLineArray3d(h, i, nullptr);
    FuzzCheck(n >= 2 && KVSDGetLineArray2d(h, i, nullptr) == n, "a line's points");
    CheckMask(Read(KVSDGetLineMask, h, i), n - 1);
    int32_t faces[2];
    const int32_t kind = KVSDGetLineFaces(h, i, faces);
    FuzzCheck(kind == 0 || (kind == 1 && faces[0] >= 0 && faces[0] < faces[1] && faces[1] < d.FaceCount),
              "an intersection line names two faces");
  }
  KVSDDraw(h, 0);
  KVSDFree(h);
  return masks;
}

}  // namespace

int Engine(const uint8_t *data, size_t size) {
  const std::vector<std::vector<double>> masks = Run(data, size, 0);
  // Moved by a power of two in x and y (and the view with it), every coordinate and every
  // difference the engine forms stays exact: the masks are the same.
  const std::vector<std::vector<double>> moved = Run(data, size, kShift);
  FuzzCheck(masks.size() == moved.size(), "as many masks when moved");
  for (size_t i = 0; i < masks.size(); ++i) {
    FuzzCheck(masks[i].size() == moved[i].size(), "as many toggles when moved");
    for (size_t k = 0; k < masks[i].size(); ++k)
      FuzzCheck(std::fabs(masks[i][k] - moved[i][k]) <= 1e-9, "the same toggles when moved");
  }
  return 0;
}

}  // namespace vislin_fuzz
