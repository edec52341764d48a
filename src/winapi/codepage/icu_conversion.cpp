// Code page 936 goes through the tables generated from ICU's converter; UTF-8 through the
// engine's one conversion between UTF-16 and UTF-8 (ICU's UTF macros): neither opens the ICU
// library, so a program that converts only these never loads it.
#include "winapi/codepage/icu_conversion.h"

#include "engine/utf_conversion.h"
#include "winapi/codepage/code_page_936_table.h"

namespace standin {

namespace {

engine::IllFormed IllFormedFor(OnInvalid onInvalid) {
  return onInvalid == OnInvalid::kFail ? engine::IllFormed::kRefuse : engine::IllFormed::kReplace;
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
  return engine::AppendUnitsFromUtf8(bytes, units, IllFormedFor(onInvalid));
}

bool EncodeUnits(CodePageCharset charset, std::u16string_view units, const EncodeOptions& options,
                 std::string& bytes) {
  bytes.clear();
  if (options.usedDefaultCharacter != nullptr) *options.usedDefaultCharacter = false;
  if (units.empty()) return true;
  const bool converted =
      charset == CodePageCharset::kGbk936
          ? AppendEncodedCodePage936(units, options, bytes)
          : engine::AppendUtf8(units, bytes, IllFormedFor(options.onInvalid), options.usedDefaultCharacter);
  if (!converted) bytes.clear();
  return converted;
}

}  // namespace standin
