// The tables are read out of ICU's converter by conversions with offsets, which tell how many
// bytes each character took and which units the converter could not map. Decoding reads all
// byte pairs at once, on first use (each pair followed by a zero byte, which no lead byte
// takes, so that every pair starts afresh); encoding reads one block of 256 units of the
// Basic Multilingual Plane the first time a text needs it, since a page needs a few dozen of
// the 256 blocks.
#include "winapi/codepage/code_page_936_table.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

namespace standin {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::size_t kHighBytes = 0x80;  // bytes 0x80..0xFF: lead bytes and the few single ones
constexpr std::size_t kBlockUnits = 256;
constexpr std::size_t kBlocks = 0x10000 / kBlockUnits;

// How a byte of 0x80 or above decodes with one possible next byte (or at the end of the
// input): the unit, and whether it was valid.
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

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

class CodePage936Tables {
 public:
  static CodePage936Tables& Get() {
    static CodePage936Tables tables;
    return tables;
  }

  bool Ready() const { return ready_; }

  const DecodeStep& Pair(unsigned char lead, unsigned char next) const { return pairs_[lead - kHighBytes][next]; }
  const DecodeStep& AtEnd(unsigned char lead) const { return atEnd_[lead - kHighBytes]; }
  // Whether a character that starts with `lead` takes `next` as its second byte. It depends
  // on each byte on its own (checked for every pair when the table is read), so the decoding
  // loop finds the next character without waiting for the table.
  bool TakesSecond(unsigned char lead, unsigned char next) const { return takesSecond_[lead] && isSecond_[next]; }

  // Reads the unit's block out of the converter first where that has not happened; a block
  // the converter answers in a way the table cannot hold is all kUnmappable.
  std::uint16_t Encoded(char16_t unit) {
    const std::size_t block = unit / kBlockUnits;
    if (!blockRead_[block].load(std::memory_order_acquire)) ReadBlock(block);
    return encoded_[unit];
  }
  // Whether the converter leaves out silently a character beyond the plane: the few
  // default-ignorable ones, such as the tag characters. Such characters are rare in texts,
  // so the converter itself is asked each time.
  bool IsDroppedBeyondThePlane(std::u16string_view pair) {
    const std::lock_guard<std::mutex> reading(reading_);
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter_.get());
    const int32_t length = ucnv_fromUChars(converter_.get(), bytes, sizeof bytes, pair.data(), 2, &status);
    return U_SUCCESS(status) && length == 0;
  }
  std::string_view DefaultCharacter() const { return std::string_view(defaultCharacter_, defaultLength_); }

  // Whether the unit (0x80 or above) is one of two bytes that decode to itself in any context
  // (the decoder always takes both bytes of such a pair); known with the unit's block.
  bool KeepsUnit(char16_t unit) {
    const std::size_t block = unit / kBlockUnits;
    if (!blockRead_[block].load(std::memory_order_acquire)) ReadBlock(block);
    return keeps_[unit];
  }

 private:
  CodePage936Tables() {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open("windows-936", &status));
    if (U_FAILURE(status)) return;
    int8_t length = sizeof defaultCharacter_;
    ucnv_getSubstChars(converter.get(), defaultCharacter_, &length, &status);
    defaultLength_ = U_FAILURE(status) ? 0 : static_cast<std::size_t>(length);
    converter_ = std::move(converter);
    ready_ = FillDecoding();
  }

  bool FillDecoding() {
    // Every pair of a high byte and any byte, each followed by a zero byte.
    constexpr std::size_t kSource = kHighBytes * 256 * 3;
    std::unique_ptr<char[]> source(new char[kSource]);
    for (std::size_t pair = 0; pair < kHighBytes * 256; ++pair) {
      source[3 * pair] = static_cast<char>(kHighBytes + pair / 256);
      source[3 * pair + 1] = static_cast<char>(pair % 256);
      source[3 * pair + 2] = '\0';
    }
    std::unique_ptr<UChar[]> units(new UChar[kSource]);
    std::unique_ptr<int32_t[]> offsets(new int32_t[kSource]);
    UErrorCode status = U_ZERO_ERROR;
    UChar* target = units.get();
    const char* from = source.get();
    ucnv_toUnicode(converter_.get(), &target, units.get() + kSource, &from, source.get() + kSource, offsets.get(),
                   /*flush=*/true, &status);
    if (U_FAILURE(status)) return false;
    // A pair whose second byte gives a unit of its own was taken apart.
    std::unique_ptr<bool[]> apart(new bool[kHighBytes * 256]());
    for (std::size_t i = 0; i < static_cast<std::size_t>(target - units.get()); ++i) {
      // The units are of the plane, never surrogates: a decoded text is valid UTF-16.
      if (IsSurrogate(units[i])) return false;
      const std::size_t pair = static_cast<std::size_t>(offsets[i]) / 3;
      const std::size_t place = static_cast<std::size_t>(offsets[i]) % 3;
      if (place == 0) pairs_[pair / 256][pair % 256] = DecodeStep{units[i], units[i] != kReplacement};
      if (place == 1) apart[pair] = true;
    }
    for (std::size_t pair = 0; pair < kHighBytes * 256; ++pair) {
      if (!apart[pair]) {
        takesSecond_[kHighBytes + pair / 256] = true;
        isSecond_[pair % 256] = true;
      }
    }
    for (std::size_t pair = 0; pair < kHighBytes * 256; ++pair) {
      const auto lead = static_cast<unsigned char>(kHighBytes + pair / 256);
      if (TakesSecond(lead, static_cast<unsigned char>(pair % 256)) == apart[pair]) return false;
    }
    // A high byte that ends the input.
    for (std::size_t lead = kHighBytes; lead < 256; ++lead) {
      const char byte = static_cast<char>(lead);
      UChar unit[2] = {};
      status = U_ZERO_ERROR;
      const int32_t produced = ucnv_toUChars(converter_.get(), unit, 2, &byte, 1, &status);
      if (U_FAILURE(status) || produced != 1 || IsSurrogate(unit[0])) return false;
      atEnd_[lead - kHighBytes] = DecodeStep{unit[0], unit[0] != kReplacement};
    }
    return true;
  }

  // A unit the converter cannot map is marked as such and skipped, so it leaves no byte
  // behind. Whether it is one the converter leaves out silently, its own stopping callback
  // tells: that one lets those pass.
  static void MarkUnmappable(const void* context, UConverterFromUnicodeArgs* args, const UChar* units, int32_t length,
                             UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* status) {
    UCNV_FROM_U_CALLBACK_STOP(nullptr, args, units, length, codePoint, reason, status);
    if (U_FAILURE(*status) && codePoint >= 0 && codePoint <= 0xFFFF) {
      static_cast<std::uint16_t*>(const_cast<void*>(context))[codePoint] = kUnmappable;
    }
    *status = U_ZERO_ERROR;
  }

  void ReadBlock(std::size_t block) {
    const std::lock_guard<std::mutex> reading(reading_);
    if (blockRead_[block].load(std::memory_order_relaxed)) return;
    if (!FillBlock(block)) {
      std::fill_n(encoded_.begin() + static_cast<std::ptrdiff_t>(block * kBlockUnits), kBlockUnits, kUnmappable);
    }
    for (std::size_t unit = block * kBlockUnits; unit < (block + 1) * kBlockUnits; ++unit) {
      const std::uint16_t encoded = encoded_[unit];
      if (encoded <= 0xFF || encoded >= kDropped) continue;
      const auto lead = static_cast<unsigned char>(encoded >> 8);
      const auto next = static_cast<unsigned char>(encoded & 0xFF);
      const DecodeStep& step = Pair(lead, next);
      keeps_[unit] = step.Valid && step.Unit == unit && TakesSecond(lead, next);
    }
    blockRead_[block].store(true, std::memory_order_release);
  }

  // One conversion of the block's units (surrogates left out): what the converter maps,
  // what it reports as unmappable, and what it leaves out (kDropped, the starting value).
  bool FillBlock(std::size_t block) {
    const std::size_t first = block * kBlockUnits;
    std::fill_n(encoded_.begin() + static_cast<std::ptrdiff_t>(first), kBlockUnits, kDropped);
    UChar source[kBlockUnits];
    std::size_t count = 0;
    for (std::size_t unit = first; unit < first + kBlockUnits; ++unit) {
      if (IsSurrogate(static_cast<char16_t>(unit))) {
        encoded_[unit] = kUnmappable;
      } else {
        source[count++] = static_cast<UChar>(unit);
      }
    }
    if (count == 0) return true;
    char bytes[2 * kBlockUnits];
    int32_t offsets[2 * kBlockUnits];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter_.get());
    ucnv_setFromUCallBack(converter_.get(), &MarkUnmappable, encoded_.data(), nullptr, nullptr, &status);
    char* target = bytes;
    const UChar* from = source;
    ucnv_fromUnicode(converter_.get(), &target, bytes + sizeof bytes, &from, source + count, offsets, /*flush=*/true,
                     &status);
    UErrorCode reset = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter_.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &reset);
    if (U_FAILURE(status)) return false;  // among others, a character of more than two bytes
    const std::size_t written = static_cast<std::size_t>(target - bytes);
    for (std::size_t i = 0; i < written;) {
      std::size_t end = i + 1;
      while (end < written && offsets[end] == offsets[i]) ++end;
      if (end - i > 2) return false;  // code page 936 has no longer characters
      const char16_t unit = source[static_cast<std::size_t>(offsets[i])];
      const auto firstByte = static_cast<unsigned char>(bytes[i]);
      encoded_[unit] =
          end - i == 1 ? firstByte : static_cast<std::uint16_t>(firstByte << 8 | static_cast<unsigned char>(bytes[i + 1]));
      i = end;
    }
    return true;
  }

  bool ready_ = false;
  Converter converter_;  // after the start, used only while reading_ is held
  std::mutex reading_;
  std::array<std::array<DecodeStep, 256>, kHighBytes> pairs_{};
  std::array<DecodeStep, kHighBytes> atEnd_{};
  std::array<bool, 256> takesSecond_{};
  std::array<bool, 256> isSecond_{};
  std::array<std::atomic<bool>, kBlocks> blockRead_{};
  std::array<std::uint16_t, 0x10000> encoded_{};
  std::array<bool, 0x10000> keeps_{};
  char defaultCharacter_[8] = {};
  std::size_t defaultLength_ = 0;
};

// Encoded bytes pass through a buffer and reach the result in large appends, so that the
// result is written once and never filled with zeros first.
constexpr std::size_t kChunk = 4096;

// Decodes into `out`, which has room for one unit per byte; the units written, or -1 at the
// first invalid sequence when failing on them.
std::ptrdiff_t DecodeInto(CodePage936Tables& tables, std::string_view bytes, OnInvalid onInvalid, char16_t* out,
                          std::size_t room) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t filled = 0;
  std::size_t at = 0;
  // One character of 0x80 or above that has a byte after it; false when it is invalid and
  // invalid ones fail. Whether it takes that byte is a branch, not arithmetic, so that the
  // next character's place is known before this one is looked up: written as an if, which
  // the compiler keeps a branch (it made the conditional expression arithmetic, and the
  // decoding of Chinese text took twice as long).
  const auto highCharacter = [&]() {
    const unsigned char lead = in[at];
    const unsigned char next = in[at + 1];
    const DecodeStep& step = tables.Pair(lead, next);
    if (!step.Valid && onInvalid == OnInvalid::kFail) return false;
    out[filled++] = step.Unit;
    if (tables.TakesSecond(lead, next)) {
      at += 2;
    } else {
      at += 1;
    }
    return true;
  };
#ifdef __SSE2__
  // Sixteen bytes at a time, as the eight below, where the processor widens them at once.
  while (at + 16 <= size && filled + 16 <= room) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + filled), _mm_unpacklo_epi8(sixteen, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + filled + 8), _mm_unpackhi_epi8(sixteen, _mm_setzero_si128()));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(sixteen));
    if (high == 0) {
      filled += 16;
      at += 16;
      continue;
    }
    const auto ascii = static_cast<std::size_t>(std::countr_zero(high));
    filled += ascii;
    at += ascii;
    while (at + 1 < size && in[at] >= 0x80) {
      if (!highCharacter()) return -1;
    }
    if (at + 1 >= size) break;
  }
#endif
  // Eight bytes at a time: the ASCII bytes before the first byte of 0x80 or above are widened
  // at once (code page 936 keeps the ASCII range as it is), then the run of characters of
  // 0x80 or above that starts there. All eight are written; those beyond the ASCII ones are
  // written over next (a unit never needs more than its byte, so they stay within the room).
  while (at + 8 <= size && filled + 8 <= room) {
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

// The number of units DecodeInto writes for `bytes` (substituting): the same steps, without
// writing.
std::size_t CountUnits(const CodePage936Tables& tables, std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t count = 0;
  std::size_t at = 0;
  while (at + 8 <= size) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, in + at, sizeof eight);
    const std::uint64_t high = eight & 0x8080808080808080ULL;
    if (high == 0) {
      count += 8;
      at += 8;
      continue;
    }
    const std::size_t ascii = static_cast<std::size_t>(std::countr_zero(high)) / 8;
    count += ascii;
    at += ascii;
    while (at + 1 < size && in[at] >= 0x80) {
      // A branch, as in DecodeInto.
      if (tables.TakesSecond(in[at], in[at + 1])) {
        at += 2;
      } else {
        at += 1;
      }
      ++count;
    }
    if (at + 1 >= size) break;
  }
  while (at < size) {
    at += (in[at] >= 0x80 && at + 1 < size && tables.TakesSecond(in[at], in[at + 1])) ? 2 : 1;
    ++count;
  }
  return count;
}

// A short text of ASCII alone (an address, a header line, a name) needs no table: the code
// page keeps that range as it is, and reading the tables out of the converter costs a few
// milliseconds that a short-lived program would otherwise pay for nothing. A long text is
// not scanned twice: it takes the tables' own ASCII path.
constexpr std::size_t kShortText = 4096;

template <typename Unit>
bool IsShortAscii(std::basic_string_view<Unit> text) {
  return text.size() <= kShortText &&
         std::all_of(text.begin(), text.end(), [](Unit unit) { return static_cast<std::uint32_t>(unit) < 0x80; });
}

}  // namespace

bool AppendDecodedCodePage936(std::string_view bytes, OnInvalid onInvalid, std::u16string& units) {
  if (IsShortAscii(bytes)) {
    units.append(bytes.begin(), bytes.end());
    return true;
  }
  CodePage936Tables& tables = CodePage936Tables::Get();
  if (!tables.Ready()) return false;
  const std::size_t before = units.size();
  units.resize(before + bytes.size());
  const std::ptrdiff_t written = DecodeInto(tables, bytes, onInvalid, units.data() + before, bytes.size());
  units.resize(before + static_cast<std::size_t>(std::max<std::ptrdiff_t>(written, 0)));
  return written >= 0;
}

std::ptrdiff_t DecodeCodePage936Into(std::string_view bytes, char16_t* units, std::size_t room) {
  if (IsShortAscii(bytes)) {
    std::copy(bytes.begin(), bytes.end(), units);
    return static_cast<std::ptrdiff_t>(bytes.size());
  }
  CodePage936Tables& tables = CodePage936Tables::Get();
  if (!tables.Ready()) return -1;
  return DecodeInto(tables, bytes, OnInvalid::kSubstitute, units, std::min(room, bytes.size()));
}

std::ptrdiff_t DecodeCodePage936Into(std::string_view bytes, char16_t* units) {
  return DecodeCodePage936Into(bytes, units, bytes.size());
}

std::ptrdiff_t CodePage936UnitCount(std::string_view bytes) {
  if (IsShortAscii(bytes)) return static_cast<std::ptrdiff_t>(bytes.size());
  CodePage936Tables& tables = CodePage936Tables::Get();
  if (!tables.Ready()) return -1;
  return static_cast<std::ptrdiff_t>(CountUnits(tables, bytes));
}

namespace {

// Encodes `units` into `out`, which has room for kMaxBytesPerUnit bytes per unit; the bytes
// written, or -1 at the first character the code page lacks when failing on them.
constexpr std::size_t kMaxBytesPerUnit = 8;  // a default character of the caller's, at most
static_assert(kMaxBytesPerUnit >= 2);

std::ptrdiff_t EncodeInto(CodePage936Tables& tables, std::u16string_view units, const EncodeOptions& options,
                          std::string_view defaultCharacter, bool& usedDefault, char* out) {
  std::size_t filled = 0;
  const std::size_t size = units.size();
  std::size_t at = 0;
  while (at < size) {
    const char16_t unit = units[at];
    if (unit < 0x80) {
      out[filled++] = static_cast<char>(unit);
      ++at;
      continue;
    }
    const std::uint16_t encoded = tables.Encoded(unit);
    if (encoded < kDropped) {
      // One byte or two: both are written, the second written over next when not needed.
      const bool two = encoded > 0xFF;
      out[filled] = static_cast<char>(two ? encoded >> 8 : encoded);
      out[filled + 1] = static_cast<char>(encoded & 0xFF);
      filled += two ? 2 : 1;
      ++at;
      continue;
    }
    bool dropped = encoded == kDropped;
    ++at;
    if (IsHighSurrogate(unit) && at < size && IsLowSurrogate(units[at])) {
      // One character beyond the plane, which the code page lacks.
      dropped = tables.IsDroppedBeyondThePlane(units.substr(at - 1, 2));
      ++at;
    }  // else a lone surrogate is a character of its own
    if (dropped) continue;
    if (options.onInvalid == OnInvalid::kFail) return -1;
    usedDefault = true;
    for (char byte : defaultCharacter) out[filled++] = byte;
  }
  return static_cast<std::ptrdiff_t>(filled);
}

}  // namespace

std::ptrdiff_t EncodeCodePage936Into(std::u16string_view units, char* bytes) {
  if (IsShortAscii(units)) {
    std::transform(units.begin(), units.end(), bytes, [](char16_t unit) { return static_cast<char>(unit); });
    return static_cast<std::ptrdiff_t>(units.size());
  }
  CodePage936Tables& tables = CodePage936Tables::Get();
  if (!tables.Ready()) return -1;
  bool usedDefault = false;
  return EncodeInto(tables, units, EncodeOptions{}, tables.DefaultCharacter().substr(0, 2), usedDefault, bytes);
}

bool CodePage936KeepsUnits(std::u16string_view units) {
  const auto plainAscii = [](char16_t unit) { return unit != 0 && unit < 0x80; };
  const auto firstHigh = std::find_if_not(units.begin(), units.end(), plainAscii);
  if (firstHigh == units.end()) return true;
  CodePage936Tables& tables = CodePage936Tables::Get();
  if (!tables.Ready()) return false;
  return std::all_of(firstHigh, units.end(),
                     [&](char16_t unit) { return plainAscii(unit) || (unit >= 0x80 && tables.KeepsUnit(unit)); });
}

bool CodePage936KeepsUnit(char16_t unit) {
  if (unit < 0x80) return unit != 0;
  CodePage936Tables& tables = CodePage936Tables::Get();
  return tables.Ready() && tables.KeepsUnit(unit);
}

bool AppendEncodedCodePage936(std::u16string_view units, const EncodeOptions& options, std::string& bytes) {
  if (IsShortAscii(units)) {
    std::transform(units.begin(), units.end(), std::back_inserter(bytes),
                   [](char16_t unit) { return static_cast<char>(unit); });
    if (options.usedDefaultCharacter != nullptr) *options.usedDefaultCharacter = false;
    return true;
  }
  CodePage936Tables& tables = CodePage936Tables::Get();
  if (!tables.Ready()) return false;
  const std::string_view defaultCharacter =
      (options.defaultCharacter.empty() ? tables.DefaultCharacter() : options.defaultCharacter)
          .substr(0, kMaxBytesPerUnit);
  bool usedDefault = false;
  // A short text (a cell of a list) goes through a small buffer in one step; a long one in
  // pieces through a larger one.
  constexpr std::size_t kShortUnits = 32;
  constexpr std::size_t kPieceUnits = kChunk / kMaxBytesPerUnit;
  char shortBuffer[kShortUnits * kMaxBytesPerUnit];
  std::unique_ptr<char[]> pieceBuffer;
  char* buffer = shortBuffer;
  std::size_t piece = kShortUnits;
  if (units.size() > kShortUnits) {
    pieceBuffer.reset(new char[kChunk]);
    buffer = pieceBuffer.get();
    piece = kPieceUnits;
  }
  bool converted = true;
  while (!units.empty()) {
    std::size_t take = std::min(units.size(), piece);
    if (take < units.size() && IsHighSurrogate(units[take - 1])) --take;  // keep a pair together
    const std::ptrdiff_t written = EncodeInto(tables, units.substr(0, take), options, defaultCharacter, usedDefault, buffer);
    if (written < 0) {
      converted = false;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(written));
    units.remove_prefix(take);
  }
  if (options.usedDefaultCharacter != nullptr) *options.usedDefaultCharacter = usedDefault;
  return converted;
}

}  // namespace standin
