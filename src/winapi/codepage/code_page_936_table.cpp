// The tables are filled by two ICU conversions with offsets: every possible byte pair (each
// followed by a zero byte, which no lead byte takes, so every pair starts afresh) and every
// unit of the Basic Multilingual Plane. The offsets tell how many bytes each character took
// and which units the converter could not map.
#include "winapi/codepage/code_page_936_table.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace standin {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::size_t kHighBytes = 0x80;  // bytes 0x80..0xFF: lead bytes and the few single ones

// How a byte of 0x80 or above decodes: with each possible next byte, and at the end of the
// input. An entry holds the unit and whether it was valid.
struct DecodeStep {
  char16_t Unit = kReplacement;
  bool Valid = false;
};

// For every unit of the Basic Multilingual Plane: its one or two bytes, kUnmappable, or
// kDropped for the default-ignorable characters (U+200B, U+FEFF, ...) that the converter
// leaves out silently, neither substituting nor failing. Neither is a pair of code page 936
// bytes.
constexpr std::uint16_t kUnmappable = 0xFFFF;
constexpr std::uint16_t kDropped = 0xFFFE;

class CodePage936Tables {
 public:
  static const CodePage936Tables& Get() {
    static const CodePage936Tables tables;
    return tables;
  }

  const DecodeStep& Pair(unsigned char lead, unsigned char next) const { return pairs_[lead - kHighBytes][next]; }
  // Whether a character that starts with `lead` takes `next` as its second byte.
  bool TakesSecond(unsigned char lead, unsigned char next) const { return takesSecond_[lead] && isSecond_[next]; }
  const DecodeStep& AtEnd(unsigned char lead) const { return atEnd_[lead - kHighBytes]; }
  std::uint16_t Encoded(char16_t unit) const { return encoded_[unit]; }
  std::string_view DefaultCharacter() const { return std::string_view(defaultCharacter_, defaultLength_); }
  bool Ready() const { return ready_; }

 private:
  CodePage936Tables() {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open("windows-936", &status));
    if (U_FAILURE(status)) return;
    int8_t length = sizeof defaultCharacter_;
    ucnv_getSubstChars(converter.get(), defaultCharacter_, &length, &status);
    defaultLength_ = U_FAILURE(status) ? 0 : static_cast<std::size_t>(length);
    ready_ = FillDecoding(converter.get()) && FillEncoding(converter.get());
  }

  bool FillDecoding(UConverter* converter) {
    // Every pair of a high byte and any byte, each followed by a zero byte.
    std::vector<char> source;
    source.reserve(kHighBytes * 256 * 3);
    for (std::size_t lead = kHighBytes; lead < 256; ++lead) {
      for (std::size_t next = 0; next < 256; ++next) {
        source.push_back(static_cast<char>(lead));
        source.push_back(static_cast<char>(next));
        source.push_back('\0');
      }
    }
    std::vector<UChar> units(source.size());
    std::vector<int32_t> offsets(source.size());
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter);
    UChar* target = units.data();
    const char* from = source.data();
    ucnv_toUnicode(converter, &target, units.data() + units.size(), &from, source.data() + source.size(),
                   offsets.data(), /*flush=*/true, &status);
    if (U_FAILURE(status)) return false;
    // A pair whose second byte gives a unit of its own was taken apart.
    std::array<std::array<std::uint8_t, 256>, kHighBytes> lengths{};
    for (std::size_t i = 0; i < static_cast<std::size_t>(target - units.data()); ++i) {
      const std::size_t pair = static_cast<std::size_t>(offsets[i]) / 3;
      const std::size_t place = static_cast<std::size_t>(offsets[i]) % 3;
      // The units are of the plane, never surrogates: a decoded text is valid UTF-16.
      if (units[i] >= 0xD800 && units[i] <= 0xDFFF) return false;
      if (place == 0) {
        pairs_[pair / 256][pair % 256] = DecodeStep{units[i], units[i] != kReplacement};
        lengths[pair / 256][pair % 256] = 2;
      } else if (place == 1) {
        lengths[pair / 256][pair % 256] = 1;
      }
    }
    // Whether a character takes a second byte depends on the first byte being a lead byte and
    // the second being one that can follow a lead byte, each on its own: the decoding loop
    // finds the next character without waiting for the table. Checked for every pair here.
    for (std::size_t lead = 0; lead < kHighBytes; ++lead) {
      for (std::size_t next = 0; next < 256; ++next) {
        if (lengths[lead][next] == 2) {
          takesSecond_[kHighBytes + lead] = 1;
          isSecond_[next] = 1;
        }
      }
    }
    for (std::size_t lead = 0; lead < kHighBytes; ++lead) {
      for (std::size_t next = 0; next < 256; ++next) {
        const bool second = TakesSecond(static_cast<unsigned char>(kHighBytes + lead), static_cast<unsigned char>(next));
        if (second != (lengths[lead][next] == 2)) return false;
      }
    }
    // A high byte that ends the input.
    for (std::size_t lead = kHighBytes; lead < 256; ++lead) {
      const char byte = static_cast<char>(lead);
      UChar unit[2] = {};
      status = U_ZERO_ERROR;
      const int32_t produced = ucnv_toUChars(converter, unit, 2, &byte, 1, &status);
      if (U_FAILURE(status) || produced != 1 || (unit[0] >= 0xD800 && unit[0] <= 0xDFFF)) return false;
      atEnd_[lead - kHighBytes] = DecodeStep{unit[0], unit[0] != kReplacement};
    }
    return true;
  }

  // A unit the converter cannot map is skipped, so it leaves no byte behind.
  static void SkipUnmappable(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                             UConverterCallbackReason, UErrorCode* status) {
    *status = U_ZERO_ERROR;
  }

  // One conversion of `source` with the given callback; each unit's bytes through `take`.
  template <typename Take>
  static bool ConvertEachUnit(UConverter* converter, UConverterFromUCallback callback,
                              const std::vector<UChar>& source, Take take) {
    std::vector<char> bytes(source.size() * 4);
    std::vector<int32_t> offsets(bytes.size());
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter);
    ucnv_setFromUCallBack(converter, callback, nullptr, nullptr, nullptr, &status);
    char* target = bytes.data();
    const UChar* from = source.data();
    ucnv_fromUnicode(converter, &target, bytes.data() + bytes.size(), &from, source.data() + source.size(),
                     offsets.data(), /*flush=*/true, &status);
    UErrorCode reset = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &reset);
    if (U_FAILURE(status)) return false;
    const std::size_t written = static_cast<std::size_t>(target - bytes.data());
    for (std::size_t i = 0; i < written;) {
      std::size_t end = i + 1;
      while (end < written && offsets[end] == offsets[i]) ++end;
      if (!take(source[static_cast<std::size_t>(offsets[i])], std::string_view(&bytes[i], end - i))) return false;
      i = end;
    }
    return true;
  }

  bool FillEncoding(UConverter* converter) {
    // First what the converter maps; then, of the rest, what it substitutes rather than drops.
    encoded_.fill(kDropped);
    std::vector<UChar> source;
    for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
      if (unit < 0xD800 || unit > 0xDFFF) source.push_back(static_cast<UChar>(unit));
    }
    std::array<bool, 0x10000> mapped{};
    const bool mappedRead = ConvertEachUnit(converter, &SkipUnmappable, source, [&](char16_t unit, std::string_view bytes) {
      if (bytes.size() > 2) return false;  // code page 936 has no longer characters
      const auto first = static_cast<unsigned char>(bytes[0]);
      encoded_[unit] = bytes.size() == 1 ? first : static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(bytes[1]));
      mapped[unit] = true;
      return true;
    });
    if (!mappedRead) return false;
    std::vector<UChar> unmapped;
    for (UChar unit : source) {
      if (!mapped[unit]) unmapped.push_back(unit);
    }
    return unmapped.empty() ||
           ConvertEachUnit(converter, UCNV_FROM_U_CALLBACK_SUBSTITUTE, unmapped, [&](char16_t unit, std::string_view) {
             encoded_[unit] = kUnmappable;
             return true;
           });
  }

  bool ready_ = false;
  std::array<std::array<DecodeStep, 256>, kHighBytes> pairs_{};
  std::array<DecodeStep, kHighBytes> atEnd_{};
  std::array<std::uint8_t, 256> takesSecond_{};
  std::array<std::uint8_t, 256> isSecond_{};
  std::array<std::uint16_t, 0x10000> encoded_{};
  char defaultCharacter_[8] = {};
  std::size_t defaultLength_ = 0;
};

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Whether the converter leaves out silently a character beyond the plane:
// the few default-ignorable ones, such as the tag characters. Such characters are rare in
// texts, so the converter itself is asked each time.
bool IsDroppedBeyondThePlane(std::u16string_view pair) {
  thread_local Converter converter;
  if (!converter) {
    UErrorCode status = U_ZERO_ERROR;
    converter.reset(ucnv_open("windows-936", &status));
    if (U_FAILURE(status)) return false;
  }
  char bytes[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = ucnv_fromUChars(converter.get(), bytes, sizeof bytes, pair.data(), 2, &status);
  return U_SUCCESS(status) && length == 0;
}

// Bytes pass through a buffer on the stack and reach the result in large appends, so that
// the result is written once and never filled with zeros first.
constexpr std::size_t kChunk = 4096;

}  // namespace

namespace {

// Decodes into `out`, which has room for one unit per byte; the units written, or -1 at the
// first invalid sequence when failing on them.
std::ptrdiff_t DecodeInto(const CodePage936Tables& tables, std::string_view bytes, OnInvalid onInvalid,
                          char16_t* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t filled = 0;
  std::size_t at = 0;
  // One character of 0x80 or above; false when it is invalid and invalid ones fail. Whether
  // it takes a second byte is a branch, not arithmetic, so that the next character's place
  // is known before this one is looked up.
  const auto highCharacter = [&]() {
    const unsigned char lead = in[at];
    const unsigned char next = in[at + 1];
    const DecodeStep& step = tables.Pair(lead, next);
    if (!step.Valid && onInvalid == OnInvalid::kFail) return false;
    out[filled++] = step.Unit;
    at += tables.TakesSecond(lead, next) ? 2 : 1;
    return true;
  };
  // Eight bytes at a time: the ASCII bytes before the first byte of 0x80 or above are widened
  // at once (code page 936 keeps the ASCII range as it is), then the run of characters of
  // 0x80 or above that starts there. All eight are written; those beyond the ASCII ones are
  // written over next (a unit never needs more than its byte, so they stay within the room).
  while (at + 8 <= size) {
    unsigned char widened[8];  // a copy of its own, so that the widening need not wait for `out`
    std::memcpy(widened, in + at, sizeof widened);
    for (std::size_t i = 0; i < 8; ++i) out[filled + i] = widened[i];
    std::uint64_t eight = 0;
    std::memcpy(&eight, widened, sizeof eight);
    const std::uint64_t high = eight & 0x8080808080808080ULL;
    if (high == 0) {
      filled += 8;
      at += 8;
      continue;
    }
    const std::size_t ascii = static_cast<std::size_t>(std::countr_zero(high)) / 8;
    filled += ascii;
    at += ascii;
    while (at + 1 < size && in[at] >= 0x80) {
      if (!highCharacter()) return -1;
    }
    if (at + 1 >= size) break;
  }
  while (at < size) {
    if (in[at] < 0x80) {
      out[filled++] = in[at++];
    } else if (at + 1 < size) {
      if (!highCharacter()) return -1;
    } else {
      const DecodeStep& step = tables.AtEnd(in[at]);
      if (!step.Valid && onInvalid == OnInvalid::kFail) return -1;
      out[filled++] = step.Unit;
      ++at;
    }
  }
  return static_cast<std::ptrdiff_t>(filled);
}

}  // namespace

bool AppendDecodedCodePage936(std::string_view bytes, OnInvalid onInvalid, std::u16string& units) {
  const CodePage936Tables& tables = CodePage936Tables::Get();
  if (!tables.Ready()) return false;
  const std::size_t before = units.size();
  units.resize(before + bytes.size());
  const std::ptrdiff_t written = DecodeInto(tables, bytes, onInvalid, units.data() + before);
  units.resize(before + static_cast<std::size_t>(std::max<std::ptrdiff_t>(written, 0)));
  return written >= 0;
}

std::ptrdiff_t DecodeCodePage936Into(std::string_view bytes, char16_t* units) {
  const CodePage936Tables& tables = CodePage936Tables::Get();
  if (!tables.Ready()) return -1;
  return DecodeInto(tables, bytes, OnInvalid::kSubstitute, units);
}

bool AppendEncodedCodePage936(std::u16string_view units, const EncodeOptions& options, std::string& bytes) {
  const CodePage936Tables& tables = CodePage936Tables::Get();
  if (!tables.Ready()) return false;
  const std::string_view defaultCharacter =
      options.defaultCharacter.empty() ? tables.DefaultCharacter() : options.defaultCharacter;
  bool usedDefault = false;
  char chunk[kChunk];
  std::size_t filled = 0;
  const std::size_t size = units.size();
  std::size_t at = 0;
  bool converted = true;
  while (at < size) {
    if (filled + 16 > kChunk) {
      bytes.append(chunk, filled);
      filled = 0;
    }
    const char16_t unit = units[at];
    if (unit < 0x80) {
      chunk[filled++] = static_cast<char>(unit);
      ++at;
      continue;
    }
    std::uint16_t encoded = kUnmappable;
    if (!IsSurrogate(unit)) {
      encoded = tables.Encoded(unit);
      ++at;
    } else if (IsHighSurrogate(unit) && at + 1 < size && IsLowSurrogate(units[at + 1])) {
      // One character beyond the plane, which the code page lacks.
      if (IsDroppedBeyondThePlane(units.substr(at, 2))) encoded = kDropped;
      at += 2;
    } else {
      ++at;  // a lone surrogate is a character of its own
    }
    if (encoded == kDropped) continue;
    if (encoded == kUnmappable) {
      if (options.onInvalid == OnInvalid::kFail) {
        converted = false;
        break;
      }
      usedDefault = true;
      for (char byte : defaultCharacter.substr(0, 8)) chunk[filled++] = byte;
    } else if (encoded < 0x100) {
      chunk[filled++] = static_cast<char>(encoded);
    } else {
      chunk[filled++] = static_cast<char>(encoded >> 8);
      chunk[filled++] = static_cast<char>(encoded & 0xFF);
    }
  }
  bytes.append(chunk, filled);
  if (options.usedDefaultCharacter != nullptr) *options.usedDefaultCharacter = usedDefault;
  return converted;
}

}  // namespace standin
