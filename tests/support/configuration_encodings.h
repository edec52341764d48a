// 配置.ini as the editors people use save it, for the tests of every reader of the file (the
// window's INI values, watch --config): the same two threads in each encoding, and files that
// say they are in an encoding and are not.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velthorn::testing {

struct EncodedConfiguration {
  const char* Name;
  std::string Bytes;
  // Empty for a file that reads; otherwise the problem the reader names.
  std::string Problem;
};

inline void PrintTo(const EncodedConfiguration& configuration, std::ostream* out) { *out << configuration.Name; }

namespace detail {

inline std::u16string Widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

inline std::string LittleEndian(const std::u16string& units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

inline std::string BigEndian(const std::u16string& units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

inline std::string Utf8(const std::u8string& text) { return std::string(text.begin(), text.end()); }

}  // namespace detail

// [帖子1] 网址1=address1 and [帖子2] 网址2=address2 (ASCII addresses), with CR LF line ends.
inline std::vector<EncodedConfiguration> ConfigurationInEachEncoding(const std::string& address1,
                                                                     const std::string& address2) {
  using namespace detail;
  const std::string gbk = "[\xCC\xFB\xD7\xD3\x31]\r\n\xCD\xF8\xD6\xB7\x31=" + address1 +
                          "\r\n[\xCC\xFB\xD7\xD3\x32]\r\n" + "\xCD\xF8\xD6\xB7\x32=" + address2 + "\r\n";
  const std::string utf8 = Utf8(u8"[帖子1]\r\n网址1=") + address1 + Utf8(u8"\r\n[帖子2]\r\n网址2=") + address2 + "\r\n";
  const std::u16string utf16 =
      u"[帖子1]\r\n网址1=" + Widened(address1) + u"\r\n[帖子2]\r\n网址2=" + Widened(address2) + u"\r\n";
  return {
      {"CodePage936", gbk, ""},
      {"Utf8", utf8, ""},
      {"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + utf8, ""},
      {"Utf16LittleEndian", "\xFF\xFE" + LittleEndian(utf16), ""},
      {"Utf16BigEndian", "\xFE\xFF" + BigEndian(utf16), ""},
  };
}

// Files whose byte-order mark promises an encoding that the rest does not keep to.
inline std::vector<EncodedConfiguration> ConfigurationsThatCannotBeDecoded(const std::string& address) {
  using namespace detail;
  const std::u16string utf16 = u"[帖子1]\r\n网址1=" + Widened(address) + u"\r\n";
  // A high surrogate followed by an ordinary character: the fourth unit, byte 8 with the mark.
  const std::u16string unpaired = u"[帖子" + std::u16string(1, char16_t(0xD83D)) + u"1]\r\n网址1=" + Widened(address);
  return {
      {"Utf16WithAnOddNumberOfBytes", "\xFF\xFE" + LittleEndian(utf16) + "\n",
       "UTF-16 text with an odd number of bytes"},
      {"Utf16WithAnUnpairedSurrogate", "\xFE\xFF" + BigEndian(unpaired),
       "UTF-16 text with an unpaired surrogate at byte 8"},
      {"Utf8MarkBeforeCodePage936", "\xEF\xBB\xBF[\xCC\xFB\xD7\xD3\x31]\r\n\xCD\xF8\xD6\xB7\x31=" + address + "\r\n",
       "UTF-8 text (it begins with a UTF-8 byte-order mark) with bytes that are not UTF-8"},
  };
}

}  // namespace velthorn::testing
