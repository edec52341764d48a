// Each id is its length, seven bits a byte with the high bit set while more follow, then its
// bytes: an id may hold any byte, a zero byte included.
#include "watch/post_ids.h"

#include "text/sha256.h"

namespace velthorn::watch {

std::string KeptId(std::string_view id) {
  if (id.size() <= kMaxKeptIdBytes) return std::string(id);
  return "sha256:" + Sha256Hex(id);
}

PostIds::PostIds(std::initializer_list<std::string_view> ids) {
  for (const std::string_view id : ids) Add(id);
}

void PostIds::Add(std::string_view given) {
  const std::string kept = given.size() > kMaxKeptIdBytes ? KeptId(given) : std::string();
  const std::string_view id = kept.empty() ? given : std::string_view(kept);
  std::size_t length = id.size();
  do {
    const auto group = static_cast<unsigned char>(length & 0x7F);
    length >>= 7;
    packed_ += static_cast<char>(length != 0 ? group | 0x80 : group);
  } while (length != 0);
  packed_ += id;
  ++count_;
}

void PostIds::Iterator::Read() {
  if (packed_ == nullptr || at_ >= packed_->size()) {
    current_ = {};
    return;
  }
  std::size_t length = 0;
  std::size_t at = at_;
  for (int shift = 0; at < packed_->size(); shift += 7) {
    const auto group = static_cast<unsigned char>((*packed_)[at++]);
    length |= static_cast<std::size_t>(group & 0x7F) << shift;
    if ((group & 0x80) == 0) break;
  }
  current_ = std::string_view(*packed_).substr(at, length);
  next_ = at + current_.size();
}

PostIds::Iterator& PostIds::Iterator::operator++() {
  at_ = next_;
  Read();
  return *this;
}

}  // namespace velthorn::watch
