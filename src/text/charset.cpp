// TextToUtf16 / Utf16ToText: each a measuring call and a converting call through entries
// 17 (MultiByteToWideChar) and 18 / 19 (WideCharToMultiByte) of the bindings table.
#include "text/charset.h"

#include <bit>
#include <climits>
#include <cstring>
#include <vector>

#include "seams/system_bindings.h"
#include "text/text_operations.h"

namespace velthorn {
namespace {

// Converts code page 936 texts to UTF-16LE byte buffers and back. Each direction measures first,
// allocates exactly that much and then converts; a measured size of zero or less gives an empty
// result.
static_assert(std::endian::native == std::endian::little, "UTF-16LE buffers are copied unit by unit");

constexpr UINT kCodePage936 = 936;

}  // namespace

ByteBuffer TextToUtf16(const Text& text, bool DropTerminator) {
  if (text.empty()) return ByteBuffer();
  // The length -1 makes the call read up to the zero byte and count the terminator, so "A" needs 2
  // units.
  const int unitsNeeded = bound::MultiByteToWideChar(kCodePage936, 0, text.c_str(), -1, nullptr, 0);
  if (unitsNeeded <= 0) return ByteBuffer();
  std::vector<WCHAR> units(static_cast<std::size_t>(unitsNeeded), 0);
  bound::MultiByteToWideChar(kCodePage936, 0, text.c_str(), -1, units.data(), unitsNeeded);
  ByteBuffer buffer(units.size() * sizeof(WCHAR), '\0');
  std::memcpy(buffer.data(), units.data(), buffer.size());
  // The terminator is the last unit, so "A" shrinks from 4 bytes to 2.
  if (DropTerminator) buffer.resize(buffer.size() - sizeof(WCHAR));
  return buffer;
}

Text Utf16ToText(const ByteBuffer& utf16le) {
  // Halving drops an odd last byte: 5 bytes give 2.5, hence 2 units.
  const int unitCount = TruncateToInteger(static_cast<double>(utf16le.size()) / 2);
  if (unitCount == INT_MAX) return Text();
  std::vector<WCHAR> units(static_cast<std::size_t>(unitCount) + 1, 0);
  std::memcpy(units.data(), utf16le.data(), static_cast<std::size_t>(unitCount) * sizeof(WCHAR));
  const int bytesNeeded =
      bound::WideCharToMultiByteMeasure(kCodePage936, WC_COMPOSITECHECK, units.data(), unitCount, nullptr, 0,
                                        nullptr, nullptr);
  if (bytesNeeded <= 0) return Text();
  Text out(static_cast<std::size_t>(bytesNeeded), '\0');
  bound::WideCharToMultiByteConvert(kCodePage936, WC_COMPOSITECHECK, units.data(), unitCount, out.data(),
                                    bytesNeeded, nullptr, nullptr);
  // With an explicit unit count the conversion runs past zero units, so the text is cut at the
  // first zero byte here.
  const std::size_t zeroAt = out.find('\0');
  if (zeroAt != Text::npos) out.resize(zeroAt);
  return out;
}

}  // namespace velthorn
