// Build-time program: reads the whole mapping of ICU's windows-936 converter out of the
// converter and writes it as a C++ source of constant tables (code_page_936_data.h), so that
// the program itself converts code page 936 without opening ICU. Run by the build on the
// build machine; the build fails when the converter answers in a way the tables cannot hold.
//
// Decoding reads all byte pairs in one conversion with offsets (each pair followed by a zero
// byte, which no lead byte takes, so that every pair starts afresh); the offsets tell which
// pairs the converter took apart. Encoding reads the plane block by block with a callback
// that marks what the converter cannot map; what it leaves out silently (U+200B, U+FEFF, ...)
// is neither mapped nor marked.
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf16.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::size_t kHighBytes = 0x80;
constexpr std::size_t kBlockUnits = 256;
constexpr std::uint16_t kUnmappable = 0xFFFF;
constexpr std::uint16_t kDropped = 0xFFFE;

bool IsSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

struct Tables {
  std::vector<char16_t> pairUnits = std::vector<char16_t>(kHighBytes * 256, kReplacement);
  std::array<char16_t, kHighBytes> atEndUnits{};
  std::array<bool, 256> takesSecond{};
  std::array<bool, 256> isSecond{};
  std::vector<std::uint16_t> encoded = std::vector<std::uint16_t>(0x10000, kDropped);
  std::vector<std::uint64_t> keeps = std::vector<std::uint64_t>(0x10000 / 64, 0);
  std::string defaultCharacter;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> droppedBeyondThePlane;  // first, last
};

bool Fail(const char* what) {
  std::fprintf(stderr, "code page 936 tables: %s\n", what);
  return false;
}

bool ReadDecoding(UConverter* converter, Tables& tables) {
  constexpr std::size_t kSource = kHighBytes * 256 * 3;
  std::vector<char> source(kSource);
  for (std::size_t pair = 0; pair < kHighBytes * 256; ++pair) {
    source[3 * pair] = static_cast<char>(kHighBytes + pair / 256);
    source[3 * pair + 1] = static_cast<char>(pair % 256);
    source[3 * pair + 2] = '\0';
  }
  std::vector<UChar> units(kSource);
  std::vector<int32_t> offsets(kSource);
  UErrorCode status = U_ZERO_ERROR;
  UChar* target = units.data();
  const char* from = source.data();
  ucnv_toUnicode(converter, &target, units.data() + kSource, &from, source.data() + kSource, offsets.data(),
                 /*flush=*/true, &status);
  if (U_FAILURE(status)) return Fail("the byte pairs do not decode");
  // A pair whose second byte gives a unit of its own was taken apart.
  std::vector<bool> apart(kHighBytes * 256, false);
  for (std::size_t i = 0; i < static_cast<std::size_t>(target - units.data()); ++i) {
    // The units are of the plane, never surrogates: a decoded text is valid UTF-16.
    if (IsSurrogate(units[i])) return Fail("a byte pair decodes to a surrogate");
    const std::size_t pair = static_cast<std::size_t>(offsets[i]) / 3;
    const std::size_t place = static_cast<std::size_t>(offsets[i]) % 3;
    if (place == 0) tables.pairUnits[pair] = units[i];
    if (place == 1) apart[pair] = true;
  }
  for (std::size_t pair = 0; pair < kHighBytes * 256; ++pair) {
    if (!apart[pair]) {
      tables.takesSecond[kHighBytes + pair / 256] = true;
      tables.isSecond[pair % 256] = true;
    }
  }
  // Whether a lead byte takes the next one must depend on each byte on its own.
  for (std::size_t pair = 0; pair < kHighBytes * 256; ++pair) {
    const bool takes = tables.takesSecond[kHighBytes + pair / 256] && tables.isSecond[pair % 256];
    if (takes == apart[pair]) return Fail("whether a pair is one character depends on both bytes together");
  }
  // A high byte that ends the input.
  for (std::size_t lead = kHighBytes; lead < 256; ++lead) {
    const char byte = static_cast<char>(lead);
    UChar unit[2] = {};
    status = U_ZERO_ERROR;
    const int32_t produced = ucnv_toUChars(converter, unit, 2, &byte, 1, &status);
    if (U_FAILURE(status) || produced != 1 || IsSurrogate(unit[0])) return Fail("a lone high byte does not decode");
    tables.atEndUnits[lead - kHighBytes] = unit[0];
  }
  return true;
}

// Marks a unit the converter cannot map and skips it, so that it leaves no byte behind. Its
// own stopping callback tells which those are: that one lets the silently dropped ones pass.
void MarkUnmappable(const void* context, UConverterFromUnicodeArgs* args, const UChar* units, int32_t length,
                    UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* status) {
  UCNV_FROM_U_CALLBACK_STOP(nullptr, args, units, length, codePoint, reason, status);
  if (U_FAILURE(*status) && codePoint >= 0 && codePoint <= 0xFFFF) {
    static_cast<std::uint16_t*>(const_cast<void*>(context))[codePoint] = kUnmappable;
  }
  *status = U_ZERO_ERROR;
}

// One conversion of the block's units (surrogates left out). False where the converter
// answers in a way the table cannot hold (a character of more than two bytes).
bool ReadBlock(UConverter* converter, std::size_t block, std::vector<std::uint16_t>& encoded) {
  const std::size_t first = block * kBlockUnits;
  UChar source[kBlockUnits];
  std::size_t count = 0;
  for (std::size_t unit = first; unit < first + kBlockUnits; ++unit) {
    if (IsSurrogate(unit)) {
      encoded[unit] = kUnmappable;
    } else {
      source[count++] = static_cast<UChar>(unit);
    }
  }
  if (count == 0) return true;
  char bytes[2 * kBlockUnits];
  int32_t offsets[2 * kBlockUnits];
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(converter);
  ucnv_setFromUCallBack(converter, &MarkUnmappable, encoded.data(), nullptr, nullptr, &status);
  char* target = bytes;
  const UChar* from = source;
  ucnv_fromUnicode(converter, &target, bytes + sizeof bytes, &from, source + count, offsets, /*flush=*/true, &status);
  UErrorCode reset = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &reset);
  if (U_FAILURE(status)) return false;
  const std::size_t written = static_cast<std::size_t>(target - bytes);
  for (std::size_t i = 0; i < written;) {
    std::size_t end = i + 1;
    while (end < written && offsets[end] == offsets[i]) ++end;
    if (end - i > 2) return false;
    const char16_t unit = source[static_cast<std::size_t>(offsets[i])];
    const auto firstByte = static_cast<unsigned char>(bytes[i]);
    encoded[unit] =
        end - i == 1 ? firstByte : static_cast<std::uint16_t>(firstByte << 8 | static_cast<unsigned char>(bytes[i + 1]));
    i = end;
  }
  return true;
}

void ReadEncoding(UConverter* converter, Tables& tables) {
  for (std::size_t block = 0; block < 0x10000 / kBlockUnits; ++block) {
    if (!ReadBlock(converter, block, tables.encoded)) {
      // A block the table cannot hold is left unmapped as a whole.
      std::fill_n(tables.encoded.begin() + static_cast<std::ptrdiff_t>(block * kBlockUnits), kBlockUnits, kUnmappable);
    }
  }
  // A unit of two bytes that decode to itself in any context (the decoder always takes both).
  for (std::size_t unit = 0x80; unit < 0x10000; ++unit) {
    const std::uint16_t encoded = tables.encoded[unit];
    if (encoded <= 0xFF || encoded >= kDropped) continue;
    const std::size_t lead = encoded >> 8;
    const std::size_t next = encoded & 0xFF;
    const char16_t decoded = tables.pairUnits[(lead - kHighBytes) * 256 + next];
    if (decoded == unit && decoded != kReplacement && tables.takesSecond[lead] && tables.isSecond[next]) {
      tables.keeps[unit / 64] |= std::uint64_t{1} << (unit % 64);
    }
  }
  // The characters beyond the plane that the converter leaves out silently (the tag
  // characters, ...); it substitutes all others, as code page 936 has none of them.
  for (std::uint32_t codePoint = 0x10000; codePoint <= 0x10FFFF; ++codePoint) {
    const UChar pair[2] = {U16_LEAD(codePoint), U16_TRAIL(codePoint)};
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter);
    const int32_t length = ucnv_fromUChars(converter, bytes, sizeof bytes, pair, 2, &status);
    if (!(U_SUCCESS(status) && length == 0)) continue;
    auto& ranges = tables.droppedBeyondThePlane;
    if (!ranges.empty() && ranges.back().second + 1 == codePoint) {
      ranges.back().second = codePoint;
    } else {
      ranges.emplace_back(codePoint, codePoint);
    }
  }
}

bool ReadTables(Tables& tables) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open("windows-936", &status));
  if (U_FAILURE(status)) return Fail("ICU has no windows-936 converter");
  char substitute[8];
  int8_t length = sizeof substitute;
  ucnv_getSubstChars(converter.get(), substitute, &length, &status);
  if (U_FAILURE(status)) return Fail("the converter has no default character");
  tables.defaultCharacter.assign(substitute, static_cast<std::size_t>(length));
  if (!ReadDecoding(converter.get(), tables)) return false;
  ReadEncoding(converter.get(), tables);
  return true;
}

template <typename Value>
void WriteArray(std::ofstream& out, const char* declaration, const Value* values, std::size_t count, int digits) {
  out << declaration << " = {";
  char number[32];
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 16 == 0) out << "\n   ";
    std::snprintf(number, sizeof number, " 0x%0*llX,", digits, static_cast<unsigned long long>(values[i]));
    out << number;
  }
  out << "\n};\n\n";
}

template <std::size_t N>
std::array<std::uint8_t, N> AsBytes(const std::array<bool, N>& flags) {
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) bytes[i] = flags[i] ? 1 : 0;
  return bytes;
}

bool WriteTables(const Tables& tables, const char* file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "// Generated at build time from ICU's windows-936 converter by code_page_936_table_generator;\n"
         "// do not edit.\n"
         "#include \"winapi/codepage/code_page_936_data.h\"\n\n"
         "namespace standin::code_page_936 {\n\n";
  WriteArray(out, "const char16_t kPairUnits[kHighBytes * 256]", tables.pairUnits.data(), tables.pairUnits.size(), 4);
  WriteArray(out, "const char16_t kAtEndUnits[kHighBytes]", tables.atEndUnits.data(), tables.atEndUnits.size(), 4);
  const auto takesSecond = AsBytes(tables.takesSecond);
  const auto isSecond = AsBytes(tables.isSecond);
  WriteArray(out, "const std::uint8_t kTakesSecond[256]", takesSecond.data(), takesSecond.size(), 1);
  WriteArray(out, "const std::uint8_t kIsSecond[256]", isSecond.data(), isSecond.size(), 1);
  WriteArray(out, "const std::uint16_t kEncoded[0x10000]", tables.encoded.data(), tables.encoded.size(), 4);
  WriteArray(out, "const std::uint64_t kKeeps[0x10000 / 64]", tables.keeps.data(), tables.keeps.size(), 16);
  std::vector<unsigned char> defaultCharacter(tables.defaultCharacter.begin(), tables.defaultCharacter.end());
  WriteArray(out, "const unsigned char kDefaultCharacter[kDefaultCharacterLength]", defaultCharacter.data(),
             defaultCharacter.size(), 2);
  out << "const CodePointRange kDroppedBeyondThePlane[kDroppedBeyondThePlaneCount] = {\n";
  char range[64];
  for (const auto& [first, last] : tables.droppedBeyondThePlane) {
    std::snprintf(range, sizeof range, "    {0x%06X, 0x%06X},\n", static_cast<unsigned>(first), static_cast<unsigned>(last));
    out << range;
  }
  out << "};\n\n}  // namespace standin::code_page_936\n";
  out.close();
  return static_cast<bool>(out) || Fail("the table source cannot be written");
}

// The header's counts, which the source's arrays must fill exactly.
bool WriteCounts(const Tables& tables, const char* file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "// Generated with the tables; do not edit.\n#pragma once\n"
      << "#define VELTHORN_CODE_PAGE_936_DEFAULT_CHARACTER_LENGTH " << tables.defaultCharacter.size() << "\n"
      << "#define VELTHORN_CODE_PAGE_936_DROPPED_RANGES " << tables.droppedBeyondThePlane.size() << "\n";
  out.close();
  return static_cast<bool>(out) || Fail("the counts cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TABLES.cpp COUNTS.h\n", argv[0]);
    return 2;
  }
  Tables tables;
  if (!ReadTables(tables)) return 1;
  // An array of none cannot be written; the converter has always dropped the tag characters.
  if (tables.droppedBeyondThePlane.empty()) return Fail("the converter drops no character beyond the plane"), 1;
  return WriteTables(tables, argv[1]) && WriteCounts(tables, argv[2]) ? 0 : 1;
}
