/*
 * Implements the out-of-line parts of the polygon store: appending points and polygons into flat
 * arrays after Reserve has made room, finding a polygon's mask inside the run-and-offset pool,
 * replacing masks, and reporting memory. Mask reads go through maskOffsets_ and maskRun_, which
 * SetMasks always replaces together, so a lookup never mixes offsets from one layout with runs
 * from another.
 */
#include "hidden/PolygonStore.h"

#include <algorithm>

#include "hidden/PolygonCheck.h"
#include "support/KvError.h"

namespace kv {
namespace {

// The mask of a polygon not yet computed: wholly visible.
const double kVisible[1] = {1.0};

// Room for needed elements in v: exactly that much on a first filling or a large step, otherwise
// half as much again as held, so that adding polygons one by one stays linear in time.
template <class T>
void Grow(std::vector<T> &v, size_t needed) {
  // Example: capacity 100 and 110 needed reserves 150; 200 needed reserves exactly 200.
  if (needed <= v.capacity()) return;
  v.reserve(std::max(needed, v.capacity() + v.capacity() / 2));
}

}  // namespace

TXyzBase TPolygonStore::Plane(int32_t i) const {
  const int32_t n = CornerCount(i);
  std::vector<TXyz> points(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) points[static_cast<size_t>(k)] = Point(i, k);
  // The x and y axes come from the acceptance check on the corners, while z is then replaced by
  // the record's normal.
  TXyzBase plane = CheckPolygon(points.data(), n).Plane;
  plane.ZAxis = Normal(i);  // as stored
  return plane;
}

const double *TPolygonStore::Mask(int32_t i, size_t &count) const {
  const auto k = static_cast<size_t>(i);
  if (k >= maskOffsets_.size()) {
    count = 1;
    return kVisible;
  }
  const auto run = static_cast<size_t>(maskRun_);
  const std::vector<double> &pool = maskRuns_[k / run];
  // The next polygon's offset bounds this mask only when it lies in the same run; with runLength
  // 4, polygon 7 ends at its pool's end, polygon 5 at offsets[6].
  const bool next = (k + 1) % run != 0 && k + 1 < maskOffsets_.size();
  count = (next ? maskOffsets_[k + 1] : pool.size()) - maskOffsets_[k];
  return pool.data() + maskOffsets_[k];
}

void TPolygonStore::SetMasks(std::vector<std::vector<double>> &&runs, std::vector<uint32_t> &&offsets,
                             int32_t runLength) {
  maskRuns_ = std::move(runs);
  maskOffsets_ = std::move(offsets);
  maskRun_ = std::max(1, runLength);
}

void TPolygonStore::SetMask(int32_t i, const TMask &mask) {
  const int32_t n = std::max(Count(), i + 1);
  std::vector<std::vector<double>> runs(static_cast<size_t>(n));
  std::vector<uint32_t> offsets(static_cast<size_t>(n), 0);
  for (int32_t p = 0; p < n; ++p) {
    size_t count = 0;
    // Every mask is copied out through Mask before SetMasks moves the new pool in, because Mask
    // reads the old pool; polygons between Count() and i read as [+1.0].
    const double *m = p == i ? mask.data() : Mask(p, count);
    if (p == i) count = mask.size();
    runs[static_cast<size_t>(p)].assign(m, m + count);
  }
  SetMasks(std::move(runs), std::move(offsets), 1);
}

void TPolygonStore::Reserve(size_t points, size_t corners, size_t polygons) {
  constexpr size_t kIndexLimit = UINT32_MAX;
  // The limits are checked in subtracted form so the sums cannot wrap, and before anything grows,
  // so a throw leaves the store unchanged.
  if (points > kIndexLimit - points_.size() || corners > kIndexLimit - corners_.size())
    throw EKvError("Too many points for one buffer");
  Grow(points_, points_.size() + points);
  Grow(corners_, corners_.size() + corners);
  Grow(records_, records_.size() + polygons);
}

void TPolygonStore::AppendPolygon(const uint32_t *corners, int32_t count, const TXyz &normal, bool hole) {
  TPolygonRecord r{};
  r.Normal = normal;
  r.FirstCorner = static_cast<uint32_t>(corners_.size());
  r.Flags = hole ? kHoleFlag : 0;
  bool consecutive = true;
  // A polygon of zero or one corner counts as consecutive.
  for (int32_t k = 1; k < count && consecutive; ++k)
    consecutive = corners[k] == corners[0] + static_cast<uint32_t>(k);
  if (consecutive) r.Flags |= kConsecutiveFlag;
  corners_.insert(corners_.end(), corners, corners + count);
  records_.push_back(r);
}

void TPolygonStore::SetProjected(bool projected) {
  for (TPolygonRecord &r : records_)
    r.Flags = static_cast<uint8_t>(projected ? (r.Flags | kProjectedFlag) : (r.Flags & ~kProjectedFlag));
}

void TPolygonStore::Clear() {
  std::vector<TXyz>().swap(points_);
  std::vector<TXY>().swap(points2D_);
  std::vector<uint32_t>().swap(corners_);
  std::vector<TPolygonRecord>().swap(records_);
  ClearMasks();
}

size_t TPolygonStore::Bytes() const {
  // Capacities, not sizes, are summed, including each mask run's own buffer.
  return points_.capacity() * sizeof(TXyz) + points2D_.capacity() * sizeof(TXY) +
         corners_.capacity() * sizeof(uint32_t) + records_.capacity() * sizeof(TPolygonRecord) +
         maskRuns_.capacity() * sizeof(std::vector<double>) + maskOffsets_.capacity() * sizeof(uint32_t) +
         [this] {
           size_t bytes = 0;
           for (const std::vector<double> &run : maskRuns_) bytes += run.capacity() * sizeof(double);
           return bytes;
         }();
}

}  // namespace kv
