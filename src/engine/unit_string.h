// UTF-16 units that no longer change once made, shared by everything that holds them or a
// stretch of them: a subject and the matches found in it, a string Variant (as a BSTR holds
// its text) and its copies.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class UnitString {
 public:
  UnitString() = default;
  explicit UnitString(std::u16string units) : owned_(std::move(units)) {}

  // Room for up to `capacity` units, not filled first, for a maker that writes them through
  // Units() and then sets how many it wrote: a large text is written once, by its maker.
  static std::shared_ptr<UnitString> ToFill(std::size_t capacity);
  char16_t* Units() { return filled_.get(); }
  void SetLength(std::size_t length) { length_ = length; }
  // The maker knows the units hold no lone surrogate, so no reader need check them again.
  void MarkValidUtf16() { validUtf16_ = true; }

  std::u16string_view View() const {
    return filled_ ? std::u16string_view(filled_.get(), length_) : std::u16string_view(owned_);
  }
  bool KnownValidUtf16() const { return validUtf16_; }

 private:
  struct Release {
    void operator()(char16_t* units) const;
  };

  std::u16string owned_;
  std::unique_ptr<char16_t[], Release> filled_;
  std::size_t length_ = 0;
  bool validUtf16_ = false;
};

}  // namespace engine
