/*
 * Keeps running bounding boxes of points in halved coordinates and turns a box's half extent into
 * a power-of-two scale factor. Points are added one at a time or whole boxes are merged.
 * HalfExtent and Centre then read the box, and WorkScaleFor maps that half extent to the factor.
 */
#include "hidden/WorkScale.h"

#include <algorithm>
#include <cmath>

namespace kv {

double WorkScaleFor(double halfExtent) {
  if (!(halfExtent > 0) || !std::isfinite(halfExtent)) return 1;
  // Rounding the base-2 exponent brings the scaled half extent within a factor of the square root
  // of 2 of kWorkExtent. For example, a half extent of 3 gives 1000 / 3 ≈ 333, log2 ≈ 8.38,
  // exponent 8, factor 256, and a scaled half extent of 768.
  double e = std::round(std::log2(kWorkExtent / halfExtent));
  // Keep the factor a normal number: beyond this the scene itself is at the edge of the range.
  e = std::max(-1000.0, std::min(1000.0, e));
  return std::ldexp(1.0, static_cast<int>(e));
}

void TExtent2::Add(const TXY &p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  // Halving before comparing keeps max - min finite even for points near the largest doubles.
  // HalfExtent's difference of halves is then half the box side.
  const TXY h{p.x / 2, p.y / 2};
  if (!any_) {
    min_ = max_ = h;
    any_ = true;
    return;
  }
  min_.x = std::min(min_.x, h.x), min_.y = std::min(min_.y, h.y);
  max_.x = std::max(max_.x, h.x), max_.y = std::max(max_.y, h.y);
}

void TExtent2::Add(const TExtent2 &other) {
  if (!other.any_) return;
  if (!any_) {
    *this = other;
    return;
  }
  min_.x = std::min(min_.x, other.min_.x), min_.y = std::min(min_.y, other.min_.y);
  max_.x = std::max(max_.x, other.max_.x), max_.y = std::max(max_.y, other.max_.y);
}

double TExtent2::HalfExtent() const {
  return any_ ? std::max(max_.x - min_.x, max_.y - min_.y) : 0;
}

TXY TExtent2::Centre() const {
  // The sum of the halved bounds is the midpoint in full coordinates.
  return any_ ? TXY{min_.x + max_.x, min_.y + max_.y} : TXY{0, 0};
}

void TExtent3::Add(const TXyz &p) {
  if (!XyzIsFinite(p)) return;
  const TXyz h{p.x / 2, p.y / 2, p.z / 2};
  if (!any_) {
    min_ = max_ = h;
    any_ = true;
    return;
  }
  min_ = TXyz{std::min(min_.x, h.x), std::min(min_.y, h.y), std::min(min_.z, h.z)};
  max_ = TXyz{std::max(max_.x, h.x), std::max(max_.y, h.y), std::max(max_.z, h.z)};
}

void TExtent3::Add(const TExtent3 &other) {
  if (!other.any_) return;
  if (!any_) {
    *this = other;
    return;
  }
  min_ = TXyz{std::min(min_.x, other.min_.x), std::min(min_.y, other.min_.y), std::min(min_.z, other.min_.z)};
  max_ = TXyz{std::max(max_.x, other.max_.x), std::max(max_.y, other.max_.y), std::max(max_.z, other.max_.z)};
}

double TExtent3::HalfExtent() const {
  return any_ ? std::max({max_.x - min_.x, max_.y - min_.y, max_.z - min_.z}) : 0;
}

}  // namespace kv
