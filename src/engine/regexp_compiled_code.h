// PCRE2 patterns compiled and JIT-compiled once per process: every run of the same pattern
// with the same options, on any thread, shares the one compiled code, which PCRE2 only reads
// while matching (each search keeps its own match data and JIT stack).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct pcre2_real_code_16;

namespace engine {

using Pcre2Code = pcre2_real_code_16;

// The code of `pattern` (PCRE2's syntax) compiled with `flags` and JIT-compiled where the
// machine has JIT; null when it does not compile, with PCRE2's error number and the offset
// in the pattern. A pattern that fails is compiled again on every call (and fails again).
std::shared_ptr<const Pcre2Code> CompiledCode(std::u16string_view pattern, std::uint32_t flags, int& error,
                                              std::size_t& errorOffset);

}  // namespace engine
