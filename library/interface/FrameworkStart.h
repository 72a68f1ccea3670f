// The start of the device framework for the OpenGL family: the registry, the "Bitmaps" and
// "Devices" containers. It starts with the first OpenGL buffer, so that a program using only the
// math engine never pays for it, and stops when the library is unloaded, after the buffers still
// alive were freed.
#pragma once

namespace kv {

// Starts the framework once; later calls do nothing.
void StartFramework();

}  // namespace kv
