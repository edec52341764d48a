// A named input goes through the one whole-file reader. The user named it on purpose, so a
// pipe given by name (posts <(curl ...), --password-file <(pass ...)) is read to its end.
#include "cli/input_file.h"

#include <algorithm>
#include <vector>

#include "engine/search_threads.h"
#include "engine/worker_pool.h"

namespace velthorn::cli {

namespace {

// Below this an input is looked through on one thread; a larger one in parts of about this.
constexpr std::size_t kPartBytes = std::size_t{1} << 21;

}  // namespace

bool ReadInput(const std::string& name, std::size_t maxBytes, WholeFile& input, std::string& problem) {
  if (name == "-") return input.ReadStandardInput(maxBytes, problem);
  return input.Read(PathFromUtf8(name), maxBytes, problem, Opening::FileOrStream);
}

std::size_t FirstZeroByte(std::string_view bytes) {
  const std::size_t parts = bytes.size() / kPartBytes;
  if (parts < 2) return bytes.find('\0');
  std::vector<std::size_t> found(parts, std::string_view::npos);
  engine::RunOnThreads(parts, engine::SearchThreads(), [&](std::size_t part) {
    const std::size_t from = bytes.size() / parts * part;
    const std::size_t to = part + 1 == parts ? bytes.size() : bytes.size() / parts * (part + 1);
    const std::size_t at = bytes.substr(from, to - from).find('\0');
    if (at != std::string_view::npos) found[part] = from + at;
  });
  return *std::min_element(found.begin(), found.end());
}

}  // namespace velthorn::cli
