// TList: the ordered list of object references the framework keeps its children, receivers and
// lights in. It never owns what it lists; a list that owns derives from it and frees its items.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/KvError.h"

namespace kv {

template <class T>
class TList {
 public:
  TList() = default;
  virtual ~TList() = default;
  TList(const TList &) = default;
  TList &operator=(const TList &) = default;

  // Number of entries.
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Entry i; raises "List index out of bounds (i)" outside 0..Count-1.
  T *Get(int32_t i) const {
    CheckIndex(i, Count());
    return items_[static_cast<size_t>(i)];
  }
  // Replaces entry i.
  void Put(int32_t i, T *item) {
    CheckIndex(i, Count());
    items_[static_cast<size_t>(i)] = item;
  }
  // Appends item (duplicates and nullptr allowed) and returns its index.
  int32_t Add(T *item) {
    items_.push_back(item);
    return Count() - 1;
  }
  // Inserts item before entry i; i = Count appends.
  void Insert(int32_t i, T *item) {
    CheckIndex(i, Count() + 1);
    items_.insert(items_.begin() + i, item);
  }
  // Removes entry i.
  void Delete(int32_t i) {
    CheckIndex(i, Count());
    items_.erase(items_.begin() + i);
  }
  // Removes the first entry equal to item; returns its former index or -1.
  int32_t Remove(const T *item) {
    int32_t i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
  }
  // Index of the first entry equal to item, -1 when absent.
  int32_t IndexOf(const T *item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
  }
  // Moves entry from to position to, shifting the entries in between.
  void Move(int32_t from, int32_t to) {
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    T *item = items_[static_cast<size_t>(from)];
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, item);
  }
  // Removes every entry.
  void Clear() { items_.clear(); }
  // Removes the nullptr entries, keeping the order of the others.
  void Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }
  // The first and the last entry; raise on an empty list.
  T *First() const { return Get(0); }
  T *Last() const { return Get(Count() - 1); }

  typename std::vector<T *>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<T *>::const_iterator end() const { return items_.end(); }

 private:
  // Raises the list index error when i lies outside 0..limit-1.
  static void CheckIndex(int32_t i, int32_t limit) {
    if (i < 0 || i >= limit) throw EKvError("List index out of bounds (" + std::to_string(i) + ")");
  }

  std::vector<T *> items_;
};

}  // namespace kv
