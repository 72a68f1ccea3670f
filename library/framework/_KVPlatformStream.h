// TStream: a sequence of bytes with a position, read and written in blocks. The framework writes
// records into streams without knowing where the bytes go; TMemoryStream keeps them in memory. A
// host that wants files derives its own stream.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class TStream {
 public:
  virtual ~TStream() = default;
  // Copies up to count bytes at the position into buffer and advances; returns the bytes read.
  virtual int64_t Read(void *buffer, int64_t count) = 0;
  // Writes count bytes at the position and advances; returns the bytes written.
  virtual int64_t Write(const void *buffer, int64_t count) = 0;
  virtual int64_t GetPosition() const = 0;
  // Moves the position, clamped to 0 .. size.
  virtual void SetPosition(int64_t position) = 0;
  virtual int64_t GetSize() const = 0;

  // Reads exactly count bytes; raises "Stream read error" when fewer are left (the position then
  // stays where it was).
  void ReadBuffer(void *buffer, int64_t count);
  // Writes exactly count bytes; raises "Stream write error" when the stream takes fewer.
  void WriteBuffer(const void *buffer, int64_t count);
};

// A stream in memory that grows as it is written.
class TMemoryStream : public TStream {
 public:
  int64_t Read(void *buffer, int64_t count) override;
  int64_t Write(const void *buffer, int64_t count) override;
  int64_t GetPosition() const override { return position_; }
  void SetPosition(int64_t position) override;
  int64_t GetSize() const override { return static_cast<int64_t>(data_.size()); }
  // Empties the stream.
  void Clear();
  const std::vector<uint8_t> &Bytes() const { return data_; }

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

}  // namespace kv
