// The ids of the posts of one page, as a thread's remembered entry keeps them: packed in one
// piece of memory, so that the state of thousands of threads takes little more room than its
// file.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace velthorn::watch {

// The longest id kept as it is; a longer one (an element id of megabytes that a forum may
// serve) is kept as its digest, which KeptId gives, so that every id costs little to keep.
inline constexpr std::size_t kMaxKeptIdBytes = 256;

// The id as it is kept: itself, or "sha256:" and its digest when it is longer than
// kMaxKeptIdBytes.
std::string KeptId(std::string_view id);

class PostIds {
 public:
  PostIds() = default;
  PostIds(std::initializer_list<std::string_view> ids);

  // Keeps KeptId(id): on saving and on loading alike, so an id an older version kept whole
  // still matches.
  void Add(std::string_view id);
  std::size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }
  void Reserve(std::size_t bytes) { packed_.reserve(bytes); }
  // Gives back the room that adding id after id left beyond the last: a state of many threads
  // would otherwise hold nearly twice its ids.
  void ShrinkToFit() { packed_.shrink_to_fit(); }

  // The ids in the order they were added.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;

    Iterator() = default;
    Iterator(const std::string* packed, std::size_t at) : packed_(packed), at_(at) { Read(); }
    std::string_view operator*() const { return current_; }
    Iterator& operator++();
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    void Read();
    const std::string* packed_ = nullptr;
    std::size_t at_ = 0;    // where the current id's length starts
    std::size_t next_ = 0;  // where the next one's does
    std::string_view current_;
  };
  Iterator begin() const { return Iterator(&packed_, 0); }
  Iterator end() const { return Iterator(&packed_, packed_.size()); }

  bool operator==(const PostIds& other) const = default;

 private:
  std::string packed_;  // each id: its length in 7-bit groups, lowest first, then its bytes
  std::size_t count_ = 0;
};

}  // namespace velthorn::watch
