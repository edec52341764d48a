// Code page 936 goes through the tables read out of ICU's converter; UTF-8 through ICU: in
// one ucnv_toUChars pass, with the converter opened once per thread and reset by every call,
// and out with u_strToUTF8WithSub, which needs no converter at all.
#include "winapi/codepage/icu_conversion.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <limits>
#include <memory>

#include "winapi/codepage/code_page_936_table.h"

namespace standin {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterHandle = std::unique_ptr<UConverter, ConverterCloser>;

// The calling thread's UTF-8 converter; null when ICU cannot open it.
UConverter* ThreadUtf8Converter() {
  thread_local ConverterHandle converter;
  if (!converter) {
    UErrorCode status = U_ZERO_ERROR;
    converter.reset(ucnv_open("UTF-8", &status));
    if (U_FAILURE(status)) converter.reset();
  }
  return converter.get();
}

constexpr std::size_t kMaxIcuLength = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());

class ToUnicodeSettings {
 public:
  ToUnicodeSettings(UConverter* converter, OnInvalid onInvalid) : converter_(converter) {
    if (onInvalid == OnInvalid::kFail) {
      UErrorCode status = U_ZERO_ERROR;
      ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
  }
  ~ToUnicodeSettings() {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
  }
  ToUnicodeSettings(const ToUnicodeSettings&) = delete;
  ToUnicodeSettings& operator=(const ToUnicodeSettings&) = delete;

 private:
  UConverter* converter_;
};

// Runs one conversion into `out`, sized by the estimate and, when ICU says that was too
// small, once more by ICU's count; on any other failure `out` is left empty.
template <typename Output, typename Conversion>
bool ConvertInto(Output& out, std::size_t estimate, Conversion convert) {
  out.resize(estimate);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = convert(out.data(), static_cast<int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    length = convert(out.data(), length, &status);
  }
  if (U_FAILURE(status)) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(length));
  return true;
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
  if (bytes.size() >= kMaxIcuLength) return false;
  UConverter* converter = ThreadUtf8Converter();
  if (converter == nullptr) return false;
  ToUnicodeSettings settings(converter, onInvalid);
  // Every byte of UTF-8 gives at most one UTF-16 unit.
  return ConvertInto(units, bytes.size(), [&](UChar* out, int32_t capacity, UErrorCode* status) {
    return ucnv_toUChars(converter, out, capacity, bytes.data(), static_cast<int32_t>(bytes.size()), status);
  });
}

bool AppendEncodedUtf8(std::u16string_view units, const EncodeOptions& options, std::string& bytes) {
  // Pieces through a buffer on the stack, never splitting a pair of surrogates; the result
  // is written once, never filled with zeros first.
  constexpr std::size_t kPieceUnits = 4096;
  char piece[3 * kPieceUnits];
  bool substituted = false;
  while (!units.empty()) {
    std::size_t take = std::min(units.size(), kPieceUnits);
    if (take < units.size() && U16_IS_LEAD(units[take - 1])) --take;
    int32_t written = 0;
    int32_t substitutions = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(piece, sizeof piece, &written, units.data(), static_cast<int32_t>(take),
                       options.onInvalid == OnInvalid::kFail ? U_SENTINEL : 0xFFFD, &substitutions, &status);
    if (U_FAILURE(status)) return false;
    substituted = substituted || substitutions > 0;
    bytes.append(piece, static_cast<std::size_t>(written));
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
