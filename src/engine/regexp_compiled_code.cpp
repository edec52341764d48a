// The compiled codes live in one table for the process, looked up under a lock; a code is
// compiled under that lock too, so that threads asking for the same pattern at once wait for
// the one compilation instead of each making its own. The table holds a bounded number of
// patterns (a program runs a few); when full it starts over, and the codes still in use live
// on with their users.
#include "engine/regexp_compiled_code.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace engine {

namespace {

constexpr std::size_t kMaxPatterns = 256;

struct CodeDeleter {
  void operator()(const pcre2_code* code) const { pcre2_code_free(const_cast<pcre2_code*>(code)); }
};

class CodeTable {
 public:
  static CodeTable& Get() {
    static CodeTable table;
    return table;
  }

  std::shared_ptr<const Pcre2Code> Find(std::u16string_view pattern, std::uint32_t flags, int& error,
                                        std::size_t& errorOffset) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Key key{std::u16string(pattern), flags};
    if (auto found = codes_.find(key); found != codes_.end()) return found->second;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error,
                                     &offset, nullptr);
    errorOffset = offset;
    if (code == nullptr) return nullptr;
    // Without JIT (an unsupported machine) pcre2_match falls back to the interpreter.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    std::shared_ptr<const Pcre2Code> shared(code, CodeDeleter{});
    if (codes_.size() >= kMaxPatterns) codes_.clear();
    codes_.emplace(std::move(key), shared);
    return shared;
  }

 private:
  using Key = std::pair<std::u16string, std::uint32_t>;
  std::mutex mutex_;
  std::map<Key, std::shared_ptr<const Pcre2Code>> codes_;
};

}  // namespace

std::shared_ptr<const Pcre2Code> CompiledCode(std::u16string_view pattern, std::uint32_t flags, int& error,
                                              std::size_t& errorOffset) {
  return CodeTable::Get().Find(pattern, flags, error, errorOffset);
}

}  // namespace engine
