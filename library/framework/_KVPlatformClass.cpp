#include "framework/_KVPlatformClass.h"

namespace kv {

// Walks up the base classes of this class looking for other.
bool TClassInfo::InheritsFrom(const TClassInfo *other) const {
  if (other == nullptr) return false;
  for (const TClassInfo *c = this; c != nullptr; c = c->Parent)
    if (c == other) return true;
  return false;
}

}  // namespace kv
