// Code page 936 by the constant tables generated from ICU's converter at build time
// (code_page_936_data.h): no converter is opened when the program runs.
#include "winapi/codepage/code_page_936_table.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

#include "winapi/codepage/code_page_936_data.h"

namespace standin {
namespace {

namespace data = code_page_936;
using data::kDropped;
using data::kHighBytes;

constexpr char16_t kReplacement = 0xFFFD;

// How a byte of 0x80 or above decodes with one possible next byte (or at the end of the
// input): the unit, and whether it was valid.
struct DecodeStep {
  char16_t Unit = kReplacement;
  bool Valid = false;
};

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The generated tables under the questions the conversions ask.
class CodePage936Tables {
 public:
  static CodePage936Tables& Get() {
    static CodePage936Tables tables;
    return tables;
  }

  bool Ready() const { return true; }

  DecodeStep Pair(unsigned char lead, unsigned char next) const {
    const char16_t unit = data::kPairUnits[(lead - kHighBytes) * 256 + next];
    return DecodeStep{unit, unit != kReplacement};
  }
  DecodeStep AtEnd(unsigned char lead) const {
    const char16_t unit = data::kAtEndUnits[lead - kHighBytes];
    return DecodeStep{unit, unit != kReplacement};
  }
  // Whether a character that starts with `lead` takes `next` as its second byte. It depends
  // on each byte on its own, so the decoding loop finds the next character without waiting
  // for the pair's unit. Two tests, not one of both bytes' bits: the decoding loop's branch
  // on it stays a branch (arithmetic would tie each character's place to the look-ups).
  bool TakesSecond(unsigned char lead, unsigned char next) const {
    return data::kTakesSecond[lead] != 0 && data::kIsSecond[next] != 0;
  }

  std::uint16_t Encoded(char16_t unit) const { return data::kEncoded[unit]; }
  // Whether the converter leaves out silently a character beyond the plane: the few
  // default-ignorable ones, such as the tag characters.
  bool IsDroppedBeyondThePlane(std::u16string_view pair) const {
    const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(pair[0]) - 0xD800) << 10) + (pair[1] - 0xDC00);
    const data::CodePointRange* end = data::kDroppedBeyondThePlane + data::kDroppedBeyondThePlaneCount;
    const data::CodePointRange* range = std::partition_point(
        data::kDroppedBeyondThePlane, end, [&](const data::CodePointRange& r) { return r.Last < codePoint; });
    return range != end && range->First <= codePoint;
  }
  std::string_view DefaultCharacter() const {
    return std::string_view(reinterpret_cast<const char*>(data::kDefaultCharacter), data::kDefaultCharacterLength);
  }

  // Whether the unit (0x80 or above) is one of two bytes that decode to itself in any context
  // (the decoder always takes both bytes of such a pair).
  bool KeepsUnit(char16_t unit) const { return (data::kKeeps[unit / 64] >> (unit % 64) & 1) != 0; }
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
    const DecodeStep step = tables.Pair(lead, next);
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
      const DecodeStep step = tables.AtEnd(in[at]);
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

// A short text of ASCII alone (an address, a header line, a name) is copied as it is, the
// code page keeping that range; a long text is not scanned twice: it takes the tables' own
// ASCII path.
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
