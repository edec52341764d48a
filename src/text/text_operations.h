// The text operations every part of the system uses. Texts are code page 936 byte strings;
// lengths and 1-based positions count bytes, -1 means not found, and operations that look
// for characters never start or end a match inside a two-byte character.
#pragma once

#include <algorithm>
#include <concepts>
#include <string_view>
#include <type_traits>
#include <utility>

#include "seams/text_types.h"

namespace velthorn {

int TextLength(const Text& text);

// The first / last `count` bytes; the whole text when count is at least its length, the
// empty text when count <= 0.
Text TextLeft(const Text& text, int count);
Text TextRight(const Text& text, int count);

// At most `count` bytes from the 1-based position `start`; empty when count <= 0, start < 1
// or start past the end.
Text TextMid(const Text& text, int start, int count);

// 1-based position of the first occurrence of `sought` at or after `start`, or -1. A start
// below 1 means 1; a start inside a two-byte character means that character's start. An
// empty sought text is found at 1 unless the searched stretch is empty. With
// CaseInsensitive, only ASCII letters that are characters by themselves are folded.
int TextFind(const Text& text, const Text& sought, int start = 1, bool CaseInsensitive = false);

// Replaces up to `count` occurrences (negative: all) from `start` on; the bytes before the
// start stay as they are.
Text TextReplace(const Text& text, const Text& sought, const Text& replacement = Text(), int start = 1,
                 int count = -1, bool CaseSensitive = true);

// The items between separators; a leading separator or two in a row give empty items, a
// final separator gives no empty last item; the empty text gives no item and an empty
// separator gives the whole text as one item.
TextList TextSplit(const Text& text, const Text& separator);

// Spaces are 0x20 and the full-width space 0xA1 0xA1.
Text TextTrim(const Text& text);
Text TextRemoveSpaces(const Text& text);

// -1, 0 or +1, comparing bytes as unsigned values; a text that ends first is the smaller.
int TextCompare(const Text& a, const Text& b);

// The integer part of a computed length or position (toward zero), held to the int range;
// not-a-number gives 0.
int TruncateToInteger(double value);

// Two or more texts (or anything that views as one) joined in order into a new text.
template <typename... More>
  requires(sizeof...(More) >= 1 && (std::convertible_to<const More&, std::string_view> && ...))
Text TextConcat(std::string_view first, const More&... more) {
  Text joined;
  joined.reserve(first.size() + (std::string_view(more).size() + ...));
  joined.append(first);
  (joined.append(std::string_view(more)), ...);
  return joined;
}

// Two or more byte buffers joined in order. When the first is an rvalue buffer the others
// are appended to it in place, so `body = BytesConcat(std::move(body), chunk)` in a loop is
// amortised linear in the final length.
template <typename First, typename... More>
  requires(sizeof...(More) >= 1 && std::convertible_to<const First&, std::string_view> &&
           (std::convertible_to<const More&, std::string_view> && ...))
ByteBuffer BytesConcat(First&& first, const More&... more) {
  const std::size_t added = (std::string_view(more).size() + ...);
  if constexpr (std::is_same_v<std::remove_cvref_t<First>, ByteBuffer> && !std::is_lvalue_reference_v<First> &&
                !std::is_const_v<std::remove_reference_t<First>>) {
    ByteBuffer& buffer = first;
    const std::size_t total = buffer.size() + added;
    if (total > buffer.capacity()) buffer.reserve(std::max(total, 2 * buffer.capacity()));
    (buffer.append(std::string_view(more)), ...);
    return std::move(buffer);
  } else {
    const std::string_view head(first);
    ByteBuffer joined;
    joined.reserve(head.size() + added);
    joined.append(head);
    (joined.append(std::string_view(more)), ...);
    return joined;
  }
}

}  // namespace velthorn
