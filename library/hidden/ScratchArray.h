// An array of plain values whose elements are left unset when it is sized. The working arrays of a
// computation are written in full (by the computation's threads) before they are read; zeroing
// them first would be one more pass over memory, and a serial one.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace kv {

template <class T>
class TScratchArray {
  static_assert(std::is_trivial<T>::value, "only plain values may be left unset");

 public:
  // n elements, their values unset (kept as they were when the size does not change).
  void Resize(size_t n) {
    if (n == size_) return;
    data_.reset(n > 0 ? new T[n] : nullptr);
    size_ = n;
  }
  void Release() {
    data_.reset();
    size_ = 0;
  }
  size_t size() const { return size_; }
  T &operator[](size_t i) { return data_[i]; }
  const T &operator[](size_t i) const { return data_[i]; }
  T *data() { return data_.get(); }
  const T *data() const { return data_.get(); }

 private:
  std::unique_ptr<T[]> data_;
  size_t size_ = 0;
};

}  // namespace kv
