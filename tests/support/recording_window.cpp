// Plain-container implementation of the window operations for tests.
#include "support/recording_window.h"

namespace velthorn {

// Every operation appends its line to Calls before doing anything else, then acts on plain
// containers that a test fills beforehand or inspects afterwards. Once Closed is set, the control,
// list and message box operations still log but change nothing, and reading a control gives empty
// text. The directory, INI, clock and HTTP answers ignore Closed and come from what the test
// scripted.
Text RecordingWindow::ReadControlText(ControlId control) {
  Calls.push_back(std::string("ReadControlText ") + ControlName(control));
  auto found = ControlTexts.find(control);
  return Closed || found == ControlTexts.end() ? Text() : found->second;
}

void RecordingWindow::WriteControlText(ControlId control, const Text& text) {
  Calls.push_back(std::string("WriteControlText ") + ControlName(control) + " " + text);
  if (Closed) return;
  ControlTexts[control] = text;
}

void RecordingWindow::ListDeleteAllRows(ControlId) {
  Calls.push_back("ListDeleteAllRows");
  if (Closed) return;
  Rows.clear();
}

// Gives the new row's zero-based index, the number ListSetCellText takes. With RowLimit 2 the
// calls give 0, 1 and then -1, and the refused call leaves Rows as it was.
int RecordingWindow::ListInsertRow(ControlId) {
  Calls.push_back("ListInsertRow");
  if (Closed || Rows.size() >= RowLimit) return -1;
  Rows.emplace_back(4);
  return static_cast<int>(Rows.size()) - 1;
}

void RecordingWindow::ListSetCellText(ControlId, int row, int column, const Text& text) {
  Calls.push_back("ListSetCellText " + std::to_string(row) + " " + std::to_string(column) + " " + text);
  // Negative numbers must be refused before the casts below, which would turn them into huge
  // indexes.
  if (Closed || row < 0 || row >= static_cast<int>(Rows.size()) || column < 0) return;
  auto& cells = Rows[static_cast<std::size_t>(row)];
  // A row starts with four cells and grows on demand: writing column 5 makes it six cells long,
  // with column 4 empty.
  if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = text;
}

void RecordingWindow::ShowMessageBox(const Text& text, int style) {
  Calls.push_back("ShowMessageBox " + text + " " + std::to_string(style));
  if (Closed) return;
  MessageBoxes.push_back({text, style});
}

Text RecordingWindow::ProgramDirectory() {
  Calls.push_back("ProgramDirectory");
  return Directory;
}

Text RecordingWindow::ReadIniValue(const Text& fileName, const Text& section, const Text& key) {
  Calls.push_back("ReadIniValue " + fileName + " " + section + " " + key);
  auto found = IniValues.find({fileName, section, key});
  return found == IniValues.end() ? Text() : found->second;
}

DateTime RecordingWindow::CurrentDateTime() {
  Calls.push_back("CurrentDateTime");
  return Now;
}

ByteBuffer RecordingWindow::HttpGet(const Text& address) {
  Calls.push_back("HttpGet " + address);
  auto found = Pages.find(address);
  return found == Pages.end() ? ByteBuffer() : found->second;
}

void RecordingWindow::ProcessPendingMessages() {
  Calls.push_back("ProcessPendingMessages");
  ++PendingMessageCalls;
  if (OnPendingMessages) {
    // A handler run from here may itself pump messages; it must not re-enter this hook.
    auto hook = std::move(OnPendingMessages);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; a nested
    // pump then counts its call and runs nothing.
    OnPendingMessages = nullptr;
    hook();
    // The hook goes back for the next pump unless it installed a successor while running, which is
    // kept instead.
    if (!OnPendingMessages) OnPendingMessages = std::move(hook);
  }
}

}  // namespace velthorn
