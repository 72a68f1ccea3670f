/*
 * Appends byte blocks to a vector that grows in kGrowthStep steps and returns their offsets, so
 * stored data can be read back later by offset with a bounds check.
 */
#include "framework/_KVdeviceArena.h"

#include <cstring>

#include "support/KvError.h"

namespace kv {

int32_t TKvMemoryArena::Append(const void *data, int32_t size) {
  const int32_t offset = Used;
  if (size <= 0) return offset;
  int32_t capacity = GetCapacity();
  while (capacity < Used + size) capacity += kGrowthStep;
  if (capacity != GetCapacity()) Bytes.resize(static_cast<size_t>(capacity), 0);
  std::memcpy(Bytes.data() + Used, data, static_cast<size_t>(size));
  Used += size;
  return offset;
}

void TKvMemoryArena::Read(int32_t offset, void *data, int32_t size) const {
  if (offset < 0 || size < 0 || offset + size > Used) throw EKvError(" out Of KVmemorysize ");
  if (size > 0) std::memcpy(data, Bytes.data() + offset, static_cast<size_t>(size));
}

}  // namespace kv
