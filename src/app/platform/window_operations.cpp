// The process-wide current operations and the platform-independent operations.
#include "app/platform/window_operations.h"

#include <cstdio>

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
WindowOperations* currentOperations = &quietOperations;

}  // namespace

WindowOperations& Window() { return *currentOperations; }

ScopedWindowOperations::ScopedWindowOperations(WindowOperations& operations) : previous_(currentOperations) {
  currentOperations = &operations;
}

ScopedWindowOperations::~ScopedWindowOperations() { currentOperations = previous_; }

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
