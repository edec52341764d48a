// The setting is read by searches on any thread, so it is kept atomic.
#include "engine/search_threads.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace engine {

namespace {

std::atomic<unsigned> setByProgram{0};

// The environment's number, or 0 for none (missing, not a whole number from 1, absurdly large).
unsigned FromEnvironment() {
  const char* text = std::getenv("VELTHORN_THREADS");
  if (text == nullptr || *text == '\0') return 0;
  unsigned long value = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return 0;
    value = value * 10 + static_cast<unsigned long>(*at - '0');
    if (value > 4096) return 0;
  }
  return static_cast<unsigned>(value);
}

}  // namespace

unsigned SearchThreads() {
  const unsigned set = setByProgram.load(std::memory_order_relaxed);
  if (set > 0) return set;
  static const unsigned fallback = [] {
    const unsigned named = FromEnvironment();
    if (named > 0) return named;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1u;
  }();
  return fallback;
}

unsigned RowThreads() {
#ifdef _WIN32
  return 1;
#else
  return SearchThreads();
#endif
}

void SetSearchThreads(unsigned threads) { setByProgram.store(threads, std::memory_order_relaxed); }

}  // namespace engine
