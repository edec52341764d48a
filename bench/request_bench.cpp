// Fetches one address through WebRequest as the fetch buttons do (the address alone; the
// status text too, to tell a failure), and prints the seconds it took and the text's size;
// the caller measures peak memory. velthorn-cli --body-out covers the raw-body output.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "http/web_request.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: request_bench URL\n");
    return 2;
  }
  velthorn::Text status;
  const auto start = std::chrono::steady_clock::now();
  const velthorn::Text text = velthorn::WebRequest({.Url = argv[1], .TimeoutSeconds = 60, .StatusText = &status});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.4f %zu %s\n", seconds, text.size(), status.c_str());
  return text.empty() ? 1 : 0;
}
