// In-memory list and stderr message boxes for velthorn-cli.
#include "cli/console/console_window.h"

#include <cstdio>

#include "text/utf8.h"

namespace velthorn::cli {

namespace {
constexpr std::size_t kListColumns = 4;
}

Text ConsoleWindow::ReadControlText(ControlId control) {
  auto found = ControlTexts.find(control);
  return found == ControlTexts.end() ? Text() : found->second;
}

void ConsoleWindow::WriteControlText(ControlId control, const Text& text) { ControlTexts[control] = text; }

void ConsoleWindow::ListDeleteAllRows(ControlId) { Rows.clear(); }

int ConsoleWindow::ListInsertRow(ControlId) {
  Rows.emplace_back(kListColumns);
  return static_cast<int>(Rows.size()) - 1;
}

void ConsoleWindow::ListSetCellText(ControlId, int row, int column, const Text& text) {
  if (row < 0 || static_cast<std::size_t>(row) >= Rows.size() || column < 0) return;
  auto& cells = Rows[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = text;
}

void ConsoleWindow::ShowMessageBox(const Text& text, int) {
  const std::string message = TextToUtf8(text);
  std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace velthorn::cli
