// The window one fetching thread works over: the list's rows and the message boxes are
// kept for the thread's report, the runtime operations are the platform's.
#pragma once

#include <vector>

#include "runtime/platform_runtime.h"

namespace velthorn::watch {

class FetchWindow final : public PlatformRuntimeOperations {
 public:
  // Its plain GET keeps to these limits.
  explicit FetchWindow(const HttpGetLimits& httpGetLimits = {}) : PlatformRuntimeOperations(httpGetLimits) {}

  std::vector<std::vector<Text>> Rows;  // the rows of 超级列表框1, four cells each
  std::vector<Text> Messages;           // the texts of the message boxes, in order

  Text ReadControlText(ControlId) override { return {}; }
  void WriteControlText(ControlId, const Text&) override {}
  void ListDeleteAllRows(ControlId) override { Rows.clear(); }
  int ListInsertRow(ControlId) override {
    Rows.emplace_back(4);
    return static_cast<int>(Rows.size()) - 1;
  }
  void ListSetCellText(ControlId, int row, int column, const Text& text) override {
    if (row >= 0 && static_cast<std::size_t>(row) < Rows.size() && column >= 0 && column < 4) {
      Rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    }
  }
  void ShowMessageBox(const Text& text, int) override { Messages.push_back(text); }
  void ProcessPendingMessages() override {}
};

}  // namespace velthorn::watch
