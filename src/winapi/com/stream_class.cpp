// The "Adodb.Stream" class over ICU converters: a byte stream that is written in binary mode
// and read back as text in a named charset. Charset names resolve as Windows and browsers
// resolve them (the WHATWG label table where it differs from ICU's own aliases, so that
// "gb2312" means GBK and "iso-8859-1" means windows-1252); a name no converter knows is
// refused, leaving the previous charset in force.
#include "winapi/com/stream_class.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <string>

#include "winapi/com/member_name.h"

namespace com {

namespace {

constexpr std::int32_t kTypeBinary = 1;
constexpr std::int32_t kTypeText = 2;
constexpr std::int32_t kReadAll = -1;

struct LabelGroup {
  const char* Converter;
  std::array<const char*, 17> Labels;
};

// Labels of the WHATWG Encoding Standard whose meaning differs from ICU's alias of that name.
constexpr LabelGroup kWhatwgLabels[] = {
    {"windows-936",
     {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk"}},
    {"windows-1252",
     {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100",
      "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252",
      "x-cp1252"}},
    {"windows-950", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {"windows-949",
     {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601",
      "ksc_5601", "windows-949"}},
    {"windows-31j", {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
    {"windows-874", {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {"windows-1254",
     {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
      "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
    {"UTF-16LE", {"unicode", "utf-16", "utf-16le", "csunicode", "iso-10646-ucs-2", "ucs-2", "unicodefeff"}},
    {"UTF-16BE", {"unicodefffe", "utf-16be"}},
    {"UTF-8", {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
};

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// The converter name for a charset label, or empty when no converter accepts the label.
std::string ResolveCharset(std::u16string_view label) {
  std::string name;
  for (char16_t unit : label) {
    if (unit > 0x7E) return {};
    name += static_cast<char>(unit >= u'A' && unit <= u'Z' ? unit - u'A' + u'a' : unit);
  }
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!name.empty() && space(name.back())) name.pop_back();
  name.erase(name.begin(), std::find_if_not(name.begin(), name.end(), space));
  if (name.empty()) return {};
  for (const LabelGroup& group : kWhatwgLabels) {
    for (const char* groupLabel : group.Labels) {
      if (groupLabel != nullptr && name == groupLabel) return group.Converter;
    }
  }
  return OpenConverter(name) ? name : std::string();
}

std::u16string Decode(const std::string& converterName, std::string_view bytes) {
  Converter converter = OpenConverter(converterName);
  if (!converter || bytes.empty()) return {};
  std::u16string text(bytes.size() + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                 static_cast<int32_t>(text.size()), bytes.data(), static_cast<int32_t>(bytes.size()),
                                 &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    text.assign(static_cast<std::size_t>(length) + 1, u'\0');
    status = U_ZERO_ERROR;
    length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()),
                           bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  }
  if (U_FAILURE(status)) return {};
  text.resize(static_cast<std::size_t>(length));
  if (!text.empty() && text.front() == u'\uFEFF') text.erase(0, 1);  // a byte-order mark is not text
  return text;
}

class StreamObject final : public DispatchObject {
 public:
  bool GetProperty(std::string_view member, std::span<const Variant> arguments, Variant& result) override {
    if (!arguments.empty()) return false;
    if (SameName(member, "Type")) {
      result = type_;
    } else if (SameName(member, "Mode")) {
      result = mode_;
    } else if (SameName(member, "Charset")) {
      result = charsetLabel_;
    } else if (SameName(member, "State")) {
      result = std::int32_t{open_ ? 1 : 0};
    } else if (SameName(member, "Position") && open_) {
      result = static_cast<std::int32_t>(position_);
    } else if (SameName(member, "Size") && open_) {
      result = static_cast<std::int32_t>(bytes_.size());
    } else if (SameName(member, "EOS") && open_) {
      result = position_ >= bytes_.size();
    } else {
      return false;
    }
    return true;
  }

  bool PutProperty(std::string_view member, const Variant& value) override {
    if (SameName(member, "Type")) {
      const std::int32_t type = value.AsInt();
      if ((type != kTypeBinary && type != kTypeText) || (open_ && position_ != 0)) return false;
      type_ = type;
      return true;
    }
    if (SameName(member, "Mode")) {
      if (open_) return false;
      mode_ = value.AsInt();
      return true;
    }
    if (SameName(member, "Charset")) {
      if (open_ && position_ != 0) return false;
      const std::u16string label = value.AsString();
      std::string converter = ResolveCharset(label);
      if (converter.empty()) return false;
      charsetLabel_ = label;
      converter_ = std::move(converter);
      return true;
    }
    if (SameName(member, "Position")) {
      const std::int32_t position = value.AsInt();
      if (!open_ || position < 0 || static_cast<std::size_t>(position) > bytes_.size()) return false;
      position_ = static_cast<std::size_t>(position);
      return true;
    }
    return false;
  }

  bool CallMethod(std::string_view member, std::span<const Variant> arguments, Variant& result) override {
    if (SameName(member, "Open")) {
      if (open_) return false;
      open_ = true;
      bytes_.clear();
      position_ = 0;
      return true;
    }
    if (SameName(member, "Close")) {
      if (!open_) return false;
      open_ = false;
      bytes_.clear();
      bytes_.shrink_to_fit();
      position_ = 0;
      return true;
    }
    if (SameName(member, "Write")) {
      if (!open_ || type_ != kTypeBinary || arguments.size() != 1 || arguments[0].kind() != Variant::Kind::Bytes) {
        return false;
      }
      const std::string& bytes = arguments[0].AsBytes();
      bytes_.replace(position_, std::min(bytes.size(), bytes_.size() - position_), bytes);
      position_ += bytes.size();
      return true;
    }
    if (SameName(member, "ReadText")) {
      if (!open_ || type_ != kTypeText || arguments.size() > 1) return false;
      if (arguments.size() == 1 && arguments[0].AsInt() != kReadAll) return false;
      result = Decode(converter_, std::string_view(bytes_).substr(position_));
      position_ = bytes_.size();
      return true;
    }
    return false;
  }

 private:
  std::int32_t type_ = kTypeText;
  std::int32_t mode_ = 0;
  std::u16string charsetLabel_ = u"Unicode";
  std::string converter_ = "UTF-16LE";
  bool open_ = false;
  std::string bytes_;
  std::size_t position_ = 0;
};

}  // namespace

std::shared_ptr<DispatchObject> CreateStreamObject() { return std::make_shared<StreamObject>(); }

}  // namespace com
