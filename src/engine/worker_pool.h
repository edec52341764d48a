// A small pool of threads, made on first use and kept for the program's life, that the
// searches of large subjects, the decoding of large pages and the rows of posts share: each
// job hands out its parts to the pool's threads and the calling thread alike.
#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// Calls `work` once for each of `parts` parts, on up to `threads` threads at once (the calling
// thread among them); returns when every call has returned. While the pool serves another
// job (a search on another thread), or where no thread can be had, the calling thread does
// the parts itself.
void RunOnThreads(std::size_t parts, unsigned threads, const std::function<void(std::size_t)>& work);

// Starts the threads that jobs of up to `threads` threads will want, off the caller's path, so
// that they are there when the first such job comes (a program that knows it soon has a large
// page to read, while it does the rest of its start).
void PrepareThreads(unsigned threads);

}  // namespace engine
