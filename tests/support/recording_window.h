// A recording test double of the window operations: controls, list and message boxes live
// in plain containers, every call is logged in order, and the network, INI file, clock and
// message pump are scripted by the test.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "seams/window_operations.h"

namespace velthorn {

class RecordingWindow : public WindowOperations {
 public:
  struct MessageBoxCall {
    Text Message;
    int Style = 0;
  };

  // Calls in order, each as a short line such as "WriteControlText 编辑框1 <text>",
  // "ListInsertRow", "ShowMessageBox <text> 16", "HttpGet <address>", "ProcessPendingMessages".
  std::vector<std::string> Calls;

  std::map<ControlId, Text> ControlTexts;
  std::vector<std::vector<Text>> Rows;  // rows of 超级列表框1, four cells each
  // ListInsertRow gives -1 once the list holds this many rows, as a full list does.
  std::size_t RowLimit = SIZE_MAX;
  std::vector<MessageBoxCall> MessageBoxes;

  // Set by a test to close the window (for example from OnPendingMessages): as in the
  // product, the controls, the list and message boxes are then gone; calls are still logged.
  bool Closed = false;

  Text Directory = "C:\\velthorn";
  // (file name, section, key) -> value; a missing entry reads as the empty text.
  std::map<std::tuple<Text, Text, Text>, Text> IniValues;
  // address -> body; a missing address gives the empty buffer.
  std::map<Text, ByteBuffer> Pages;
  DateTime Now;

  // Runs inside ProcessPendingMessages, as the messages waiting at that moment would.
  std::function<void()> OnPendingMessages;
  int PendingMessageCalls = 0;

  Text ReadControlText(ControlId control) override;
  void WriteControlText(ControlId control, const Text& text) override;
  void ListDeleteAllRows(ControlId list) override;
  int ListInsertRow(ControlId list) override;
  void ListSetCellText(ControlId list, int row, int column, const Text& text) override;
  void ShowMessageBox(const Text& text, int style) override;
  Text ProgramDirectory() override;
  Text ReadIniValue(const Text& fileName, const Text& section, const Text& key) override;
  DateTime CurrentDateTime() override;
  ByteBuffer HttpGet(const Text& address) override;
  void ProcessPendingMessages() override;
};

}  // namespace velthorn
