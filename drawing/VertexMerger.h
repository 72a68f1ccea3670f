// Corners with equal coordinates become one mesh vertex: an open-addressing hash table of vertex
// ids, used by the readers of formats that repeat each corner at every face (STL, .arr).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vislin.h"

namespace vislin {

class TVertexMerger {
 public:
  // expectedVertices only sizes the first table (up to a million vertices): a header's count may
  // announce far more facets than turn out to be usable, and the table grows as needed. vertices
  // may already hold points; they take part in the merging.
  TVertexMerger(std::vector<TXyz> &vertices, size_t expectedVertices) : vertices_(vertices) {
    expectedVertices = std::min<size_t>(expectedVertices, size_t{1} << 20);
    size_t size = 1024;
    while (size < 2 * std::max(expectedVertices, vertices_.size())) size *= 2;
    vertices_.reserve(expectedVertices);
    Rebuild(size);
  }

  // The id of the vertex whose coordinates equal p's (+0 and -0 are the same coordinate), adding p
  // as given when there is none.
  int32_t Add(const TXyz &p) {
    // Faces that follow each other mostly share corners: the last few found are looked at first.
    for (const TRecent &r : recent_)
      if (r.id >= 0 && r.p.x == p.x && r.p.y == p.y && r.p.z == p.z) return r.id;
    const int32_t id = Find(p);
    recent_[next_] = TRecent{p, id};
    next_ = (next_ + 1) % kRecent;
    return id;
  }

 private:
  struct TRecent {
    TXyz p;
    int32_t id;
  };
  static constexpr size_t kRecent = 4;

  // Add without the recent corners.
  int32_t Find(const TXyz &p) {
    if (2 * (vertices_.size() + 1) > slots_.size()) Rebuild(slots_.size() * 2);
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(p) & mask;; i = (i + 1) & mask) {
      const int32_t id = slots_[i];
      if (id < 0) {
        const auto newId = static_cast<int32_t>(vertices_.size());
        slots_[i] = newId;
        vertices_.push_back(p);
        return newId;
      }
      const TXyz &q = vertices_[static_cast<size_t>(id)];
      if (q.x == p.x && q.y == p.y && q.z == p.z) return id;
    }
  }

  static uint64_t Mix(uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
  }
  // The bits of d, with -0 read as +0.
  static uint64_t Bits(double d) {
    d += 0.0;
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
  }
  // Coordinates from single-precision files have many low zero bits: every bit is mixed in.
  static size_t Hash(const TXyz &p) {
    return static_cast<size_t>(Mix(Bits(p.x) ^ Mix(Bits(p.y) ^ Mix(Bits(p.z)))));
  }

  // A table of size slots (a power of two) holding every vertex; of equal ones the first.
  void Rebuild(size_t size) {
    slots_.assign(size, -1);
    const size_t mask = size - 1;
    for (size_t id = 0; id < vertices_.size(); ++id) {
      const TXyz &p = vertices_[id];
      size_t i = Hash(p) & mask;
      for (; slots_[i] >= 0; i = (i + 1) & mask) {
        const TXyz &q = vertices_[static_cast<size_t>(slots_[i])];
        if (q.x == p.x && q.y == p.y && q.z == p.z) break;
      }
      if (slots_[i] < 0) slots_[i] = static_cast<int32_t>(id);
    }
  }

  std::vector<TXyz> &vertices_;
  std::vector<int32_t> slots_;
  TRecent recent_[kRecent] = {{{0, 0, 0}, -1}, {{0, 0, 0}, -1}, {{0, 0, 0}, -1}, {{0, 0, 0}, -1}};
  size_t next_ = 0;
};

}  // namespace vislin
