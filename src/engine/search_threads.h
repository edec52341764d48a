// How many threads one search of a large subject (and the decoding of a large page) may use:
// every core by default; the environment variable VELTHORN_THREADS (a whole number from 1)
// or the program itself (velthorn-cli posts --threads N) can say otherwise.
#pragma once

namespace engine {

// The program's setting if it made one, else VELTHORN_THREADS (read once) if it holds a whole
// number from 1, else the number of cores (1 where that is unknown).
unsigned SearchThreads();

// The program's setting for every later search; 0 goes back to the default.
void SetSearchThreads(unsigned threads);

}  // namespace engine
