/*
 * Supplies the class definition of TWinControl, derived from TComponent.
 */
#include "framework/_KVdeviceWinControl.h"

namespace kv {

KV_DEFINE_CLASS(TWinControl, TComponent)

}  // namespace kv
