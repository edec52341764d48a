// How many threads one search of a large subject (and the decoding of a large page) may use:
// every core by default; the environment variable VELTHORN_THREADS (a whole number from 1)
// or the program itself (velthorn-cli posts --threads N) can say otherwise.
#pragma once

namespace engine {

// The program's setting if it made one, else VELTHORN_THREADS (read once) if it holds a whole
// number from 1, else the number of cores (1 where that is unknown).
unsigned SearchThreads();

// How many threads the window's rows of a large page are read on (ShowPosts, through copies
// of the RegExp class's objects): as many as a search takes, except on Windows, where every
// cell's text allocates from the process heap, for which threads side by side contend (under
// Wine a 20 MB page took from 2 to 10 times as long on all cores as on one). The command
// line's rows take every core there too: they are made in buffers each thread owns.
unsigned RowThreads();

// The program's setting for every later search; 0 goes back to the default.
void SetSearchThreads(unsigned threads);

}  // namespace engine
