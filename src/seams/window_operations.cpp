// The current operations of each thread and the platform-independent operations.
#include "seams/window_operations.h"

#include <cstdio>

#include "winapi/com/ansi_string.h"

namespace velthorn {

namespace {

// Used where no platform has installed its operations: nothing is shown, nothing is fetched.
class QuietOperations final : public WindowOperations {
 public:
  Text ReadControlText(ControlId) override { return {}; }
  void WriteControlText(ControlId, const Text&) override {}
  void ListDeleteAllRows(ControlId) override {}
  int ListInsertRow(ControlId) override { return -1; }
  void ListSetCellText(ControlId, int, int, const Text&) override {}
  void ShowMessageBox(const Text&, int) override {}
  Text ProgramDirectory() override { return {}; }
  Text ReadIniValue(const Text&, const Text&, const Text&) override { return {}; }
  DateTime CurrentDateTime() override { return {}; }
  ByteBuffer HttpGet(const Text&) override { return {}; }
  void ProcessPendingMessages() override {}
};

QuietOperations quietOperations;
// Each thread has its own, so that threads fetching side by side each fill their own list.
thread_local WindowOperations* currentOperations = &quietOperations;

}  // namespace

void WindowOperations::ListSetCellUnits(ControlId list, int row, int column, std::u16string_view units) {
  ListSetCellText(list, row, column, com::AnsiFromString(units));
}

std::size_t WindowOperations::ListAppendRows(ControlId list, const ListRows& rows) {
  const std::size_t count = rows.Count();
  for (std::size_t taken = 0; taken < count; ++taken) {
    const int row = ListInsertRow(list);
    if (row < 0) return taken;
    for (std::size_t column = 0; column < rows.Columns; ++column) {
      ListSetCellUnits(list, row, static_cast<int>(column), rows.Cells[taken * rows.Columns + column]);
    }
  }
  return count;
}

Text WindowOperations::RunPageRequest(const PageRequest& request, const PageUnwanted&) { return request(); }

WindowOperations& Window() { return *currentOperations; }

ScopedWindowOperations::ScopedWindowOperations(WindowOperations& operations) : previous_(currentOperations) {
  currentOperations = &operations;
}

ScopedWindowOperations::~ScopedWindowOperations() { currentOperations = previous_; }

const char* ControlName(ControlId control) {
  switch (control) {
    case ControlId::超级列表框1: return "超级列表框1";
    case ControlId::按钮1: return "按钮1";
    case ControlId::标签1: return "标签1";
    case ControlId::标签2: return "标签2";
    case ControlId::编辑框1: return "编辑框1";
    case ControlId::编辑框3: return "编辑框3";
    case ControlId::编辑框4: return "编辑框4";
    case ControlId::时钟1: return "时钟1";
    case ControlId::编辑框2: return "编辑框2";
    case ControlId::按钮2: return "按钮2";
    case ControlId::编辑框5: return "编辑框5";
    case ControlId::编辑框6: return "编辑框6";
    case ControlId::标签3: return "标签3";
  }
  return "?";
}

Text DateTimeToText(const DateTime& moment) {
  // The digits and the characters 年月日时分秒 are all in code page 936.
  char buffer[128];
  int length = std::snprintf(buffer, sizeof buffer, "%d\xC4\xEA%d\xD4\xC2%d\xC8\xD5", moment.Year, moment.Month,
                             moment.Day);
  Text text(buffer, static_cast<std::size_t>(length));
  if (moment.Second != 0) {
    length = std::snprintf(buffer, sizeof buffer, "%d\xCA\xB1%d\xB7\xD6%d\xC3\xEB", moment.Hour, moment.Minute,
                           moment.Second);
  } else if (moment.Minute != 0) {
    length = std::snprintf(buffer, sizeof buffer, "%d\xCA\xB1%d\xB7\xD6", moment.Hour, moment.Minute);
  } else if (moment.Hour != 0) {
    length = std::snprintf(buffer, sizeof buffer, "%d\xCA\xB1", moment.Hour);
  } else {
    length = 0;
  }
  text.append(buffer, static_cast<std::size_t>(length));
  return text;
}

Text BytesToText(const ByteBuffer& bytes) {
  const std::size_t zero = bytes.find('\0');
  return zero == ByteBuffer::npos ? bytes : bytes.substr(0, zero);
}

}  // namespace velthorn
