// The platform operations through which the handlers, ShowPosts and WebRequest reach the
// window, the configuration file, the clock and the network. Qt, Win32, the console and
// the recording test double each implement them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "seams/text_types.h"

namespace velthorn {

// The window's controls, by the identifiers the window gives them.
enum class ControlId : std::uint32_t {
  超级列表框1 = 0x16010002,
  按钮1 = 0x16010004,
  标签1 = 0x16017c38,
  标签2 = 0x16017c39,
  编辑框1 = 0x16017c3a,
  编辑框3 = 0x16017c3f,
  编辑框4 = 0x16017c40,
  时钟1 = 0x16017ca5,
  编辑框2 = 0x16017ca8,
  按钮2 = 0x16017ca9,
  编辑框5 = 0x16017caf,
  编辑框6 = 0x16017cb0,
  标签3 = 0x16017cc2,
};

inline constexpr std::uint32_t kMainWindowId = 0x52010001;

// Local date and time in whole seconds.
struct DateTime {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Message-box style: the error icon with a single OK button.
inline constexpr int kMessageBoxErrorStyle = 16;

// Rows for ListAppendRows: `Columns` cells a row, row after row, each cell the engine's
// UTF-16 units as ListSetCellUnits takes them.
struct ListRows {
  std::span<const std::u16string_view> Cells;
  std::size_t Columns = 0;
  std::size_t Count() const { return Columns == 0 ? 0 : Cells.size() / Columns; }
};

// A request that gives a page's text. A window may give up waiting for it and let it end on
// its own thread later, so a request owns (or shares) everything it uses.
using PageRequest = std::function<Text()>;
// Whether the page a request waits for will no longer be shown (a later click has overtaken
// the fetch); asked on the window's thread while it waits.
using PageUnwanted = std::function<bool()>;

class WindowOperations {
 public:
  virtual ~WindowOperations() = default;

  // The edit box's current content (typed text included) or the label's caption.
  virtual Text ReadControlText(ControlId control) = 0;
  virtual void WriteControlText(ControlId control, const Text& text) = 0;

  virtual void ListDeleteAllRows(ControlId list) = 0;
  // Appends an empty row and gives its 0-based index; -1 when the list can take no more rows.
  virtual int ListInsertRow(ControlId list) = 0;
  virtual void ListSetCellText(ControlId list, int row, int column, const Text& text) = 0;
  // The same cell from the engine's UTF-16 units, taken once as the list keeps them: the cell
  // shows what ListSetCellText shows for the units made a text (com::AnsiFromString), which
  // is the units themselves wherever com::AnsiKeepsString says so. By default it is that text.
  virtual void ListSetCellUnits(ControlId list, int row, int column, std::u16string_view units);
  // Appends the rows at the end in order, each as ListInsertRow and then ListSetCellUnits for
  // its cells in column order would (which is what it does by default), and gives how many
  // the list took: fewer than given when it can take no more, the refused row adding nothing.
  virtual std::size_t ListAppendRows(ControlId list, const ListRows& rows);

  // A modal box with caption "信息：", no owner, task-modal; returns when closed.
  virtual void ShowMessageBox(const Text& text, int style) = 0;

  // The directory of the program file, without a trailing backslash.
  virtual Text ProgramDirectory() = 0;
  // The key's value (at most 10239 bytes); empty for a missing file, section or key or an
  // empty name. Leading bytes up to 0x20 of the three names are ignored.
  virtual Text ReadIniValue(const Text& fileName, const Text& section, const Text& key) = 0;
  virtual DateTime CurrentDateTime() = 0;
  // One plain GET; the raw body (empty for an empty address or a failed request, what had
  // arrived when reading breaks off).
  virtual ByteBuffer HttpGet(const Text& address) = 0;
  // Handles every window message already waiting; returns when none is left or a quit
  // request is next.
  virtual void ProcessPendingMessages() = 0;
  // Runs the request to its end and gives its page. A window runs it on a thread of its own
  // and handles its messages meanwhile (the clock ticks, the window repaints, Esc, the close
  // button and a second click work), and gives up waiting, with the empty text, as soon as
  // the page would never be shown: the window is closed, the program is to end or
  // pageUnwanted says so. By default the request simply runs on the calling thread.
  virtual Text RunPageRequest(const PageRequest& request, const PageUnwanted& pageUnwanted);
};

// The operations in force on the calling thread; a quiet stand-in (no window, no list, no
// network) until operations are installed on it. Every thread starts with the stand-in.
WindowOperations& Window();

// Installs operations on the calling thread for the lifetime of this object and restores
// the previous ones; other threads are not affected.
class ScopedWindowOperations {
 public:
  explicit ScopedWindowOperations(WindowOperations& operations);
  ~ScopedWindowOperations();
  ScopedWindowOperations(const ScopedWindowOperations&) = delete;
  ScopedWindowOperations& operator=(const ScopedWindowOperations&) = delete;

 private:
  WindowOperations* previous_;
};

// The control's name as the window calls it ("编辑框4"), in UTF-8, for logs and messages.
const char* ControlName(ControlId control);

// The clock text: "2024年3月5日14时7分9秒", with the trailing zero parts left out.
Text DateTimeToText(const DateTime& moment);

// The bytes before the first zero byte (all of them when there is none) as a text.
Text BytesToText(const ByteBuffer& bytes);

}  // namespace velthorn
