// The stream component is late-bound like every COM class of the system; its property writes
// are not looked at, except the charset, which decides whether the text can be decoded.
#include "http/charset_step.h"

#include "text/charset.h"
#include "text/text_operations.h"
#include "winapi/com/automation.h"

namespace velthorn {

namespace {

constexpr const char* kMetaCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
constexpr std::int32_t kTypeBinary = 1;
constexpr std::int32_t kTypeText = 2;
constexpr std::int32_t kModeReadWrite = 3;

}  // namespace

bool FindDeclaredCharset(RegexObject& regex, const Text& pageHead, Text& charset) {
  if (!regex.Create(kMetaCharsetPattern, pageHead)) return false;
  charset = regex.SubMatchText(1, 1);
  return true;
}

bool NeedsRecoding(const Text& charset) {
  return !charset.empty() && TextCompare(charset, "gbk") != 0 && TextCompare(charset, "gb2312") != 0;
}

namespace {

// What the stream's ReadText gives for the body in the charset: a string, or the empty
// Variant when ReadText fails. None when the component cannot be created or refuses the
// charset.
std::optional<com::Variant> ReadThroughStream(ByteBuffer body, const Text& charset) {
  com::ComObject stream = com::ComObject::Create("Adodb.Stream");
  if (stream.IsEmpty()) return std::nullopt;
  stream.PutProperty("Type", kTypeBinary);
  stream.PutProperty("Mode", kModeReadWrite);
  stream.CallMethod("Open");
  stream.CallMethod("Write", {com::Variant::FromBytes(std::move(body))});  // moved, not copied
  stream.PutProperty("Position", std::int32_t{0});
  stream.PutProperty("Type", kTypeText);
  // The pattern's capture is ASCII only ([-\w]), so each byte is one UTF-16 unit.
  const bool accepted = stream.PutProperty("Charset", std::u16string(charset.begin(), charset.end()));
  std::optional<com::Variant> decoded;
  if (accepted) decoded = stream.CallMethod("ReadText");
  stream.CallMethod("Close");
  stream.Release();
  return decoded;
}

}  // namespace

std::optional<Text> RecodeThroughStream(ByteBuffer body, const Text& charset) {
  const std::optional<com::Variant> decoded = ReadThroughStream(std::move(body), charset);
  if (!decoded) return std::nullopt;
  if (decoded->kind() != com::Variant::Kind::String) return Text();
  const std::u16string_view units = decoded->AsStringView();
  return Utf16ToText(ByteBuffer(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t)));
}

std::optional<std::u16string> DecodeThroughStream(ByteBuffer body, const Text& charset) {
  const std::optional<com::Variant> decoded = ReadThroughStream(std::move(body), charset);
  if (!decoded) return std::nullopt;
  if (decoded->kind() != com::Variant::Kind::String) return std::u16string();
  return std::u16string(decoded->AsStringView());
}

}  // namespace velthorn
