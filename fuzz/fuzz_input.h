// Splits one fuzz input into the values a target needs: texts from the front (each ends at a
// zero byte, which a text never holds), numbers and switches from the back, so that a plain
// page, header block or INI file is itself a meaningful input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace velthorn::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // The bytes up to the next zero byte (consumed too), or all that is left.
  std::string TakeText() {
    const std::size_t end = rest_.find('\0');
    std::string text(rest_.substr(0, end));
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return text;
  }

  // The bytes up to the next occurrence of the separator (consumed too), or all that is left.
  std::string TakeUntil(std::string_view separator) {
    const std::size_t end = rest_.find(separator);
    std::string part(rest_.substr(0, end));
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + separator.size());
    return part;
  }

  // Everything that is left, zero bytes included.
  std::string TakeRest() {
    std::string all(rest_);
    rest_ = {};
    return all;
  }

  bool Empty() const { return rest_.empty(); }

  // One byte from the back; 0 when nothing is left.
  std::uint8_t TakeByte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.back());
    rest_.remove_suffix(1);
    return byte;
  }

  bool TakeBool() { return (TakeByte() & 1) != 0; }

  // A number in [low, high], from as many bytes from the back as the range needs.
  std::int64_t TakeNumber(std::int64_t low, std::int64_t high) {
    const std::uint64_t range = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    std::uint64_t value = 0;
    for (std::uint64_t seen = 0; seen < range && !rest_.empty(); seen = (seen << 8) | 0xFF) {
      value = (value << 8) | TakeByte();
    }
    if (range != UINT64_MAX) value %= range + 1;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + value);
  }

  int TakeInt(int low, int high) { return static_cast<int>(TakeNumber(low, high)); }

 private:
  std::string_view rest_;
};

// A broken promise of the code under test: reported and ended like a sanitizer finding.
[[noreturn]] inline void FuzzCheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace velthorn::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::velthorn::fuzz::FuzzCheckFailed(#condition, __FILE__, __LINE__))
