// Code page 936 goes through the tables generated from ICU's converter; UTF-8 through ICU's
// own UTF-8 macros (unicode/utf8.h, utf16.h), which are whole in the headers: neither opens
// the ICU library, so a program that converts only these never loads it. The macros take
// an ill-formed sequence apart as ICU's UTF-8 converter does (one U+FFFD for each maximal
// part of a sequence; the tests compare the two).
#include "winapi/codepage/icu_conversion.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "winapi/codepage/code_page_936_table.h"

namespace standin {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Decodes UTF-8 into `out`, which has room for one unit per byte; the units written, or -1
// at the first ill-formed sequence when failing on them.
std::ptrdiff_t DecodeUtf8Into(std::string_view bytes, OnInvalid onInvalid, char16_t* out) {
  const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t filled = 0;
  std::size_t at = 0;
  while (at < size) {
    if (in[at] < 0x80) {
      out[filled++] = in[at++];
      continue;
    }
    UChar32 codePoint;
    U8_NEXT(in, at, size, codePoint);
    if (codePoint < 0) {
      if (onInvalid == OnInvalid::kFail) return -1;
      codePoint = kReplacement;
    }
    // A character of four bytes gives two units, so the room of one unit per byte holds.
    U16_APPEND_UNSAFE(out, filled, codePoint);
  }
  return static_cast<std::ptrdiff_t>(filled);
}

}  // namespace

bool DecodeBytes(CodePageCharset charset, std::string_view bytes, OnInvalid onInvalid, std::u16string& units) {
  units.clear();
  if (bytes.empty()) return true;
  if (charset == CodePageCharset::kGbk936) {
    units.reserve(bytes.size());  // a byte gives at most one unit
    if (AppendDecodedCodePage936(bytes, onInvalid, units)) return true;
    units.clear();
    return false;
  }
  units.resize(bytes.size());  // a byte of UTF-8 gives at most one UTF-16 unit
  const std::ptrdiff_t written = DecodeUtf8Into(bytes, onInvalid, units.data());
  if (written < 0) {
    units.clear();
    return false;
  }
  units.resize(static_cast<std::size_t>(written));
  return true;
}

bool AppendEncodedUtf8(std::u16string_view units, const EncodeOptions& options, std::string& bytes) {
  // Pieces through a buffer on the stack, never splitting a pair of surrogates; the result
  // is written once, never filled with zeros first.
  constexpr std::size_t kPieceUnits = 4096;
  std::uint8_t piece[3 * kPieceUnits];  // a unit gives at most three bytes, a pair four
  bool substituted = false;
  // Room for the whole result at once, so that a long text is not copied again and again as
  // the string grows: a unit below 0x80 gives one byte, any other at most three.
  std::size_t room = units.size();
  for (const char16_t unit : units) room += unit < 0x80 ? 0 : 2;
  bytes.reserve(bytes.size() + room);
  while (!units.empty()) {
    std::size_t take = std::min(units.size(), kPieceUnits);
    if (take < units.size() && U16_IS_LEAD(units[take - 1])) --take;
    std::size_t written = 0;
    for (std::size_t at = 0; at < take;) {
      if (units[at] < 0x80) {
        piece[written++] = static_cast<std::uint8_t>(units[at++]);
        continue;
      }
      UChar32 codePoint;
      U16_NEXT(units.data(), at, take, codePoint);
      if (U_IS_SURROGATE(codePoint)) {  // a lone one
        if (options.onInvalid == OnInvalid::kFail) return false;
        codePoint = kReplacement;
        substituted = true;
      }
      U8_APPEND_UNSAFE(piece, written, codePoint);
    }
    bytes.append(reinterpret_cast<const char*>(piece), written);
    units.remove_prefix(take);
  }
  if (options.usedDefaultCharacter != nullptr) *options.usedDefaultCharacter = substituted;
  return true;
}

bool EncodeUnits(CodePageCharset charset, std::u16string_view units, const EncodeOptions& options,
                 std::string& bytes) {
  bytes.clear();
  if (options.usedDefaultCharacter != nullptr) *options.usedDefaultCharacter = false;
  if (units.empty()) return true;
  const bool converted = charset == CodePageCharset::kGbk936 ? AppendEncodedCodePage936(units, options, bytes)
                                                             : AppendEncodedUtf8(units, options, bytes);
  if (!converted) bytes.clear();
  return converted;
}

}  // namespace standin
