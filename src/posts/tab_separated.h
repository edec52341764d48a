// How a cell is written in the command line's tab-separated output (posts, watch --format
// tsv): a tab, line break or backslash inside it is escaped, so that each post stays one line,
// and so is every other control character, so that none reaches the terminal (safe_text.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velthorn::posts {

// The escape of a byte of a UTF-8 cell below 0x80 ("\\t", "\\n", "\\r", "\\\\", "\\x1b" for
// ESC and the other controls), or null for a byte that stands for itself. In UTF-8 no byte of
// a multi-byte character is below 0x80, so every such byte can be looked at on its own.
const char* TabSeparatedEscape(char byte);

// Appends the cell with its escapes; a C1 control (U+0080 to U+009F) becomes "\\u009b".
void AppendTabSeparatedCell(std::string& out, std::string_view utf8Cell);

// The most bytes one unit of a cell takes once written: "\\u009b" for a C1 control.
inline constexpr std::size_t kMostCellBytesPerUnit = 6;

// Writes the cell of UTF-16 units at `to` in UTF-8 with the same escapes (a lone surrogate as
// U+FFFD), with room for kMostCellBytesPerUnit bytes a unit; gives the end of what it wrote.
char* WriteTabSeparatedUnits(char* to, std::u16string_view units);

// Appends the cell of UTF-16 units in UTF-8 with the same escapes, in one pass (a lone
// surrogate becomes U+FFFD, as the engine's UTF conversion shows it).
void AppendTabSeparatedUnits(std::string& out, std::u16string_view units);

// The same where `keeps` holds for every unit other than printable ASCII (which is asked
// nothing), giving true; otherwise it appends nothing and gives false: for a caller that
// writes such cells as they are and the others some other way.
bool AppendTabSeparatedUnitsIf(std::string& out, std::u16string_view units, bool (*keeps)(char16_t unit));

// Appends a cell of the engine's units as their text shows them (com::AnsiFromString, then
// UTF-8: a euro sign, a replaced byte, ...), with the same escapes: in one pass from the units
// where code page 936 keeps every one of them, as it does for most cells.
void AppendTabSeparatedUnitsAsText(std::string& out, std::u16string_view units);

}  // namespace velthorn::posts
