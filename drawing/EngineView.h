// The view handed to the engine.
#pragma once

#include <cstdint>

#include "vislin/drawing/View.h"

namespace vislin {

// Hands the view to the engine of handle as its built-in view (no callbacks). Raises
// std::runtime_error when the engine refuses it (it takes every view MakeView makes).
void InstallView(int32_t handle, const TView &view);

}  // namespace vislin
