/*
 * Builds a ground's path name from its device's path and GroundName.
 */
#include "framework/_KVdeviceGround.h"

namespace kv {

KV_DEFINE_CLASS(TKVground, TKvGrob)

std::string TKVground::GetPathName() const {
  // Example: device path "View" and GroundName "Quick" give "View_Quick".
  return Device != nullptr ? Device->GetPathName() + "_" + GroundName : GroundName;
}

}  // namespace kv
