// TKvMemoryArena: a growable byte buffer that hands out byte offsets of what is appended. A
// device keeps the model matrices referenced from selection names in one, so that a hit can find
// the transform its object was drawn under.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class TKvMemoryArena {
 public:
  // Capacity grows in whole steps of kGrowthStep bytes.
  static constexpr int32_t kGrowthStep = 32;

  // Appends size bytes from data and returns the offset they start at (the old used size).
  int32_t Append(const void *data, int32_t size);
  // Copies size bytes at offset into data; raises " out Of KVmemorysize " when they reach past
  // the used size.
  void Read(int32_t offset, void *data, int32_t size) const;
  // Forgets the content; the capacity stays.
  void Reset() { Used = 0; }

  int32_t GetUsed() const { return Used; }
  int32_t GetCapacity() const { return static_cast<int32_t>(Bytes.size()); }

 private:
  std::vector<uint8_t> Bytes;
  int32_t Used = 0;
};

}  // namespace kv
