// Code page 936 goes through the tables read out of ICU's converter; UTF-8 through ICU in one
// ucnv_toUChars / ucnv_fromUChars pass each, with the converter opened once per thread and
// reset by every call.
#include "winapi/codepage/icu_conversion.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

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

// Records that a substitution happened, then substitutes as ICU's default callback does.
struct SubstitutionWatch {
  bool used = false;
};

void WatchingSubstitute(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                        int32_t length, UChar32 codePoint, UConverterCallbackReason reason, UErrorCode* status) {
  if (reason <= UCNV_IRREGULAR) {
    static_cast<SubstitutionWatch*>(const_cast<void*>(context))->used = true;
  }
  UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, codePoint, reason, status);
}

// Puts the converter's from-Unicode behaviour back to the defaults for the next caller.
class FromUnicodeSettings {
 public:
  FromUnicodeSettings(UConverter* converter, const EncodeOptions& options) : converter_(converter) {
    UErrorCode status = U_ZERO_ERROR;
    if (options.onInvalid == OnInvalid::kFail) {
      ucnv_setFromUCallBack(converter_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    } else if (options.usedDefaultCharacter != nullptr) {
      ucnv_setFromUCallBack(converter_, WatchingSubstitute, &watch_, nullptr, nullptr, &status);
    }
  }
  ~FromUnicodeSettings() {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter_, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
  }
  FromUnicodeSettings(const FromUnicodeSettings&) = delete;
  FromUnicodeSettings& operator=(const FromUnicodeSettings&) = delete;

  bool SubstitutionUsed() const { return watch_.used; }

 private:
  UConverter* converter_;
  SubstitutionWatch watch_;
};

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

bool EncodeUnits(CodePageCharset charset, std::u16string_view units, const EncodeOptions& options,
                 std::string& bytes) {
  bytes.clear();
  if (options.usedDefaultCharacter != nullptr) *options.usedDefaultCharacter = false;
  if (units.empty()) return true;
  if (charset == CodePageCharset::kGbk936) {
    if (AppendEncodedCodePage936(units, options, bytes)) return true;
    bytes.clear();
    return false;
  }
  // A unit gives at most three bytes of UTF-8.
  constexpr std::size_t bytesPerUnit = 3;
  if (units.size() >= kMaxIcuLength / bytesPerUnit) return false;
  UConverter* converter = ThreadUtf8Converter();
  if (converter == nullptr) return false;
  FromUnicodeSettings settings(converter, options);
  const bool converted =
      ConvertInto(bytes, units.size() * bytesPerUnit, [&](char* out, int32_t capacity, UErrorCode* status) {
        return ucnv_fromUChars(converter, out, capacity, units.data(), static_cast<int32_t>(units.size()), status);
      });
  if (converted && options.usedDefaultCharacter != nullptr) {
    *options.usedDefaultCharacter = settings.SubstitutionUsed();
  }
  return converted;
}

}  // namespace standin
