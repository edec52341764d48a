// Fuzz target: the code page conversions both ways. The MultiByteToWideChar and
// WideCharToMultiByte stand-ins get random code pages, flags, lengths and exactly sized
// output buffers (a write past the capacity is a finding), and TextToUtf16 / Utf16ToText run
// through the bindings table. Input: the bytes to convert, switches from the back.
#include <algorithm>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "text/charset.h"
#include "winapi/codepage/code_page_functions.h"
#include "winapi/win_functions.h"

namespace {

using namespace velthorn;

constexpr UINT kCodePages[] = {936, CP_ACP, CP_OEMCP, CP_THREAD_ACP, CP_UTF8, 1252, 950};
constexpr DWORD kFlagChoices[] = {0, MB_PRECOMPOSED, MB_ERR_INVALID_CHARS, MB_USEGLYPHCHARS, WC_COMPOSITECHECK,
                                  WC_NO_BEST_FIT_CHARS, WC_ERR_INVALID_CHARS, WC_DISCARDNS, WC_SEPCHARS, 0x12345};

// The conversion measured, then done into a buffer of exactly the given capacity.
void CheckToWide(UINT codePage, DWORD flags, const std::string& bytes, bool terminated, int extraCapacity) {
  const int length = terminated ? -1 : static_cast<int>(bytes.size());
  const int needed = standin::MultiByteToWideChar(codePage, flags, bytes.c_str(), length, nullptr, 0);
  FUZZ_CHECK(needed >= 0);
  const int capacity = std::max(0, needed + extraCapacity);
  auto out = std::make_unique<char16_t[]>(static_cast<std::size_t>(capacity) + 1);
  const int written = standin::MultiByteToWideChar(codePage, flags, bytes.c_str(), length, out.get(), capacity);
  if (capacity == 0) {
    FUZZ_CHECK(written == needed);  // a capacity of 0 measures again
    return;
  }
  FUZZ_CHECK(written >= 0 && written <= capacity);
  if (capacity >= needed) FUZZ_CHECK(written == needed);
  if (capacity < needed) FUZZ_CHECK(written == 0);
}

void CheckToMultiByte(UINT codePage, DWORD flags, const std::u16string& units, bool terminated, int extraCapacity,
                      bool askDefaultUsed, const char* defaultChar) {
  const int length = terminated ? -1 : static_cast<int>(units.size());
  BOOL usedDefault = FALSE;
  BOOL* usedPointer = askDefaultUsed ? &usedDefault : nullptr;
  const int needed = standin::WideCharToMultiByte(codePage, flags, units.c_str(), length, nullptr, 0, defaultChar,
                                                  usedPointer);
  FUZZ_CHECK(needed >= 0);
  const int capacity = std::max(0, needed + extraCapacity);
  auto out = std::make_unique<char[]>(static_cast<std::size_t>(capacity) + 1);
  const int written = standin::WideCharToMultiByte(codePage, flags, units.c_str(), length, out.get(), capacity,
                                                   defaultChar, usedPointer);
  if (capacity == 0) {
    FUZZ_CHECK(written == needed);
    return;
  }
  FUZZ_CHECK(written >= 0 && written <= capacity);
  if (capacity >= needed) FUZZ_CHECK(written == needed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const UINT codePage = kCodePages[input.TakeInt(0, std::size(kCodePages) - 1)];
  const DWORD flags = kFlagChoices[input.TakeInt(0, std::size(kFlagChoices) - 1)];
  const bool terminated = input.TakeBool();
  const int extraCapacity = input.TakeInt(-4, 4);
  const bool askDefaultUsed = input.TakeBool();
  const char* defaultChar = input.TakeBool() ? "*" : nullptr;
  const std::string bytes = input.TakeRest();

  // Bytes as code page text, and the same bytes as UTF-16 units (an odd last byte dropped).
  const std::string text = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
  std::u16string units(bytes.size() / 2, u'\0');
  std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
  const std::u16string unitsText = units.substr(0, std::min(units.find(u'\0'), units.size()));

  CheckToWide(codePage, flags, terminated ? text : bytes, terminated, extraCapacity);
  CheckToMultiByte(codePage, flags, terminated ? unitsText : units, terminated, extraCapacity, askDefaultUsed,
                   defaultChar);

  // The routines WebRequest uses, through the bindings table.
  const ByteBuffer wide = TextToUtf16(text);
  FUZZ_CHECK(wide.size() % 2 == 0);
  FUZZ_CHECK(text.empty() ? wide.empty() : (wide.size() >= 2 && wide.compare(wide.size() - 2, 2, "\0\0", 2) == 0));
  FUZZ_CHECK(TextToUtf16(text, true).size() == (wide.empty() ? 0 : wide.size() - 2));
  const Text back = Utf16ToText(bytes);
  FUZZ_CHECK(back.find('\0') == Text::npos);
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) FUZZ_CHECK(Utf16ToText(wide) == text);
  return 0;
}
