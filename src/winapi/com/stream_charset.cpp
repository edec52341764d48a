// Charset names and decoders of the stream class over ICU converters: the label table first,
// then ICU's own aliases. ICU is opened by the first name or text that needs a converter.
#include "winapi/com/stream_charset.h"

#include <memory>

#include "winapi/codepage/icu_library.h"
#include "winapi/com/charset_labels.h"

namespace com {

namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { standin::Icu().close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(standin::Icu().open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

}  // namespace

std::string ResolveCharset(std::u16string_view label) {
  const std::string name = NormalizeCharsetLabel(label);
  if (name.empty()) return {};
  if (const CharsetLabelGroup* group = FindCharsetLabelGroup(name)) return group->Converter;
  return OpenConverter(name) ? name : std::string();
}

std::u16string Decode(const std::string& converterName, std::string_view bytes) {
  Converter converter = OpenConverter(converterName);
  if (!converter || bytes.empty()) return {};
  std::u16string text(bytes.size() + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = standin::Icu().toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                 static_cast<int32_t>(text.size()), bytes.data(), static_cast<int32_t>(bytes.size()),
                                 &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    text.assign(static_cast<std::size_t>(length) + 1, u'\0');
    status = U_ZERO_ERROR;
    length = standin::Icu().toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()),
                           bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  }
  if (U_FAILURE(status)) return {};
  text.resize(static_cast<std::size_t>(length));
  if (!text.empty() && text.front() == u'\uFEFF') text.erase(0, 1);  // a byte-order mark is not text
  return text;
}

}  // namespace com
