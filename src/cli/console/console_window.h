// The window operations of the command line: list rows are collected in memory for the
// command to print, a message box is its text on stderr in UTF-8, control texts are kept,
// and the runtime operations are the platform's.
#pragma once

#include <map>
#include <vector>

#include "runtime/platform_runtime.h"

namespace velthorn::cli {

class ConsoleWindow final : public PlatformRuntimeOperations {
 public:
  // The rows of 超级列表框1 in order, each as many cells as were written (at least four).
  std::vector<std::vector<Text>> Rows;
  std::map<ControlId, Text> ControlTexts;

  Text ReadControlText(ControlId control) override;
  void WriteControlText(ControlId control, const Text& text) override;
  void ListDeleteAllRows(ControlId list) override;
  int ListInsertRow(ControlId list) override;
  void ListSetCellText(ControlId list, int row, int column, const Text& text) override;
  void ShowMessageBox(const Text& text, int style) override;
  void ProcessPendingMessages() override {}
};

}  // namespace velthorn::cli
