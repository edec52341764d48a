// Automation strings to and from the system's texts: the texts are code page 936 whatever
// the machine's own ANSI code page is. UTF-16 units are wchar_t on Windows.
#include "winapi/com/ansi_string.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "winapi/system/code_page_win.h"

namespace com {

namespace {
constexpr unsigned kTextCodePage = 936;
}

std::u16string StringFromAnsi(std::string_view text) {
  const std::wstring wide = velthorn::WideFromCodePage(kTextCodePage, text);
  return std::u16string(wide.begin(), wide.end());
}

std::shared_ptr<const engine::UnitString> SharedStringFromAnsi(std::string_view text) {
  return std::make_shared<const engine::UnitString>(StringFromAnsi(text));
}

std::ptrdiff_t DecodeAnsiInto(std::string_view text, char16_t* units) {
  return velthorn::WideFromCodePageInto(kTextCodePage, text, reinterpret_cast<wchar_t*>(units), text.size());
}

std::string AnsiFromString(std::u16string_view units) {
  return velthorn::CodePageFromWide(kTextCodePage,
                                    std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()), units.size()));
}

namespace {

// Whether a byte starts a character of two bytes in code page 936, from the system's own
// description of the code page.
class LeadBytes {
 public:
  static const LeadBytes& Get() {
    static const LeadBytes lead;
    return lead;
  }
  bool Leads(unsigned char byte) const { return leads_[byte]; }

 private:
  LeadBytes() {
    CPINFO info{};
    if (!GetCPInfo(kTextCodePage, &info)) return;
    for (std::size_t range = 0; range + 1 < MAX_LEADBYTES && info.LeadByte[range] != 0; range += 2) {
      for (unsigned byte = info.LeadByte[range]; byte <= info.LeadByte[range + 1]; ++byte) leads_[byte] = true;
    }
  }
  bool leads_[256] = {};
};

// The units of the plane above ASCII that the system's code page 936 keeps: encoded as two
// bytes that decode to the unit itself (a lead byte always takes the byte after it, so such a
// pair decodes alike in any context). Learnt from the system's own conversions a block of 64
// units at a time, when a unit of the block is first asked about: a page's cells hold few
// blocks, and the whole plane took 2 ms under Wine, which every thread making rows waited for.
// Any thread may learn a block; all learn the same, so each word is simply stored.
class KeptUnits {
 public:
  static KeptUnits& Get() {
    static KeptUnits kept;
    return kept;
  }
  bool Keeps(char16_t unit) {
    const std::size_t block = unit / 64;
    if ((learnt_[block / 64].load(std::memory_order_acquire) >> (block % 64) & 1) == 0) Learn(block);
    return (bits_[block].load(std::memory_order_relaxed) >> (unit % 64) & 1) != 0;
  }

 private:
  void Learn(std::size_t block) {
    std::wstring units;
    for (std::size_t unit = block * 64; unit < block * 64 + 64; ++unit) {
      if (unit >= 0x80 && (unit < 0xD800 || unit > 0xDFFF)) units += static_cast<wchar_t>(unit);
    }
    const std::string bytes = velthorn::CodePageFromWide(kTextCodePage, units);
    const std::wstring decoded = velthorn::WideFromCodePage(kTextCodePage, bytes);
    std::uint64_t kept = 0;
    std::size_t at = 0;
    std::size_t character = 0;
    for (const wchar_t unit : units) {
      if (at >= bytes.size() || character >= decoded.size()) break;  // not as expected: keeps no more
      const bool pair = LeadBytes::Get().Leads(static_cast<unsigned char>(bytes[at])) && at + 1 < bytes.size();
      if (pair && decoded[character] == unit) kept |= std::uint64_t{1} << (unit % 64);
      at += pair ? 2 : 1;
      ++character;
    }
    bits_[block].store(kept, std::memory_order_relaxed);
    learnt_[block / 64].fetch_or(std::uint64_t{1} << (block % 64), std::memory_order_release);
  }

  std::atomic<std::uint64_t> bits_[0x10000 / 64] = {};
  std::atomic<std::uint64_t> learnt_[0x10000 / 64 / 64] = {};
};

}  // namespace

// ASCII other than zero is the same in both; above it, what the system's conversions keep.
bool AnsiKeepsUnit(char16_t unit) {
  if (unit < 0x80) return unit != 0;
  return KeptUnits::Get().Keeps(unit);
}

bool AnsiKeepsString(std::u16string_view units) {
  for (char16_t unit : units) {
    if (!AnsiKeepsUnit(unit)) return false;
  }
  return true;
}

}  // namespace com
