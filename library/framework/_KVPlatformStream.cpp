/*
 * Builds exact-size block reads and writes on top of the virtual Read and Write, and implements an
 * in-memory stream over a byte vector whose position stays between 0 and the size.
 */
#include "framework/_KVPlatformStream.h"

#include <algorithm>
#include <cstring>

#include "support/KvError.h"

namespace kv {

void TStream::ReadBuffer(void *buffer, int64_t count) {
  if (count <= 0) return;
  int64_t start = GetPosition();
  // Checking the remaining bytes first means a short stream fails without moving the position.
  if (GetSize() - start < count) throw EKvError("Stream read error");
  if (Read(buffer, count) != count) {
    SetPosition(start);
    throw EKvError("Stream read error");
  }
}

void TStream::WriteBuffer(const void *buffer, int64_t count) {
  if (count <= 0) return;
  if (Write(buffer, count) != count) throw EKvError("Stream write error");
}

int64_t TMemoryStream::Read(void *buffer, int64_t count) {
  // The copy length is clamped to the bytes left. With size 10, position 8 and count 5, 2 bytes
  // are copied.
  int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, GetSize() - position_));
  if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void *buffer, int64_t count) {
  if (count <= 0) return 0;
  size_t end = static_cast<size_t>(position_ + count);
  // The buffer grows to the write's end. With size 4, position 2 and count 5, the new size is 7.
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  return count;
}

void TMemoryStream::SetPosition(int64_t position) {
  position_ = std::clamp<int64_t>(position, 0, GetSize());
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

}  // namespace kv
