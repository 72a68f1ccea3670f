// How the tool has the C library's allocator treat its large arrays.
#pragma once

namespace vislin {

// One run of the tool allocates a few large arrays after one another, each about as large as the
// last: the scene, the engine's working arrays, the strokes, the grid of the overlap pass, the
// joined and ordered polylines. Mapped afresh for each, their pages are zeroed by the system on
// first use, which on virtual machines costs more than the work done on them; kept in the heap
// when freed, they serve the next array as they are. Asks the allocator (glibc's; elsewhere this
// does nothing) to take arrays of up to 1 GiB from its heap and to keep up to 1 GiB freed at the
// heap's top. Call it before anything large is allocated.
void ReuseFreedMemory();

}  // namespace vislin
