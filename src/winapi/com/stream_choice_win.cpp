// The stream class check: the system's "Adodb.Stream" must be creatable, late-bindable and
// decode a UTF-8 and a Big5 sample the way the response side uses it. Wine 8's class fails
// (it cannot be late-bound and decodes only "Unicode"), so ours serves there.
#include "winapi/com/stream_choice_win.h"

#include <string>

#include "winapi/com/stream_class.h"
#include "winapi/com/system_object_win.h"

namespace com {

namespace {

constexpr std::int32_t kTypeBinary = 1;
constexpr std::int32_t kTypeText = 2;
constexpr std::int32_t kModeReadWrite = 3;

bool DecodesSample(const char16_t* charset, const char* bytes, const std::u16string& expected) {
  ComObject stream(CreateSystemObject("Adodb.Stream"));
  if (stream.IsEmpty()) return false;
  const bool binary = stream.PutProperty("Type", kTypeBinary) && stream.PutProperty("Mode", kModeReadWrite);
  stream.CallMethod("Open");
  stream.CallMethod("Write", {Variant::FromBytes(bytes)});
  stream.PutProperty("Position", std::int32_t{0});
  stream.PutProperty("Type", kTypeText);
  stream.PutProperty("Charset", charset);
  const Variant text = stream.CallMethod("ReadText");
  stream.CallMethod("Close");
  return binary && text.kind() == Variant::Kind::String && text.AsString() == expected;
}

}  // namespace

bool SystemStreamDecodes() {
  // Decided once for the process, by the first thread that asks; the others wait for it.
  static const bool decodes = DecodesSample(u"utf-8", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587") &&  // 中文
                              DecodesSample(u"big5", "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587");
  return decodes;
}

std::shared_ptr<DispatchObject> CreateSystemOrOwnStreamObject() {
  // As every class: no object on a thread that has not initialised COM.
  if (!ComInitializedOnThisThread()) return nullptr;
  if (SystemStreamDecodes()) return CreateSystemObject("Adodb.Stream");
  return CreateStreamObject();
}

}  // namespace com
