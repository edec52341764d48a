// velthorn-cli watch: the window's start-up discovery and one fetch per thread, printed as
// a table aligned for Chinese text or as JSON, with the window's own no-post messages.
#include "cli/commands.h"


#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "cli/console/console_window.h"
#include "text/utf8.h"
#include "winapi/profile/private_profile.h"

namespace velthorn::cli {

namespace {

constexpr const char* kWatchUsage =
    "usage: velthorn-cli watch [--config FILE] [1|2] [--json]\n"
    "  Reads the two thread addresses from FILE (default: 配置.ini beside velthorn-cli),\n"
    "  works out each thread's last page as the window does at start, fetches it (both\n"
    "  threads, or only the one given) and prints its posts. Exit status 1 when a page\n"
    "  yields no posts (the window's message goes to stderr), 2 for bad arguments.\n";

const char* const kColumnCaptions[] = {"经脉", "Kestal", "Vombri", "发 帖 时 间"};

// The console window, except that the configuration comes from the file --config names
// instead of the name the handler builds beside the program.
class ConfigFileWindow final : public WindowOperations {
 public:
  ConfigFileWindow(WindowOperations& window, std::string configFile)
      : window_(window), configFile_(std::move(configFile)) {}

  Text ReadIniValue(const Text&, const Text& section, const Text& key) override {
    // The name arrives in UTF-8 on every platform; a path from a plain string would be
    // read in the machine's ANSI code page on Windows.
    const std::u8string name(configFile_.begin(), configFile_.end());
    return profile::ReadProfileValue(std::filesystem::path(name), section, key);
  }
  Text ReadControlText(ControlId control) override { return window_.ReadControlText(control); }
  void WriteControlText(ControlId control, const Text& text) override { window_.WriteControlText(control, text); }
  void ListDeleteAllRows(ControlId list) override { window_.ListDeleteAllRows(list); }
  int ListInsertRow(ControlId list) override { return window_.ListInsertRow(list); }
  void ListSetCellText(ControlId list, int row, int column, const Text& text) override {
    window_.ListSetCellText(list, row, column, text);
  }
  void ShowMessageBox(const Text& text, int style) override { window_.ShowMessageBox(text, style); }
  Text ProgramDirectory() override { return window_.ProgramDirectory(); }
  DateTime CurrentDateTime() override { return window_.CurrentDateTime(); }
  ByteBuffer HttpGet(const Text& address) override { return window_.HttpGet(address); }
  void ProcessPendingMessages() override { window_.ProcessPendingMessages(); }

 private:
  WindowOperations& window_;
  std::string configFile_;
};

struct ThreadReport {
  int Thread = 0;
  std::string Address;          // UTF-8
  std::string LastPageAddress;  // UTF-8
  std::vector<std::vector<std::string>> Rows;
};

// Terminal columns of a cell: in code page 936 a two-byte character is a wide one, so the
// width is the length of the text there.
int DisplayWidth(const std::string& utf8) { return static_cast<int>(TextFromUtf8(utf8).size()); }

void PrintRows(const ThreadReport& report) {
  if (report.Rows.empty()) return;
  std::vector<std::vector<std::string>> lines = {{std::begin(kColumnCaptions), std::end(kColumnCaptions)}};
  lines.insert(lines.end(), report.Rows.begin(), report.Rows.end());
  std::vector<int> widths(std::size(kColumnCaptions), 0);
  for (const auto& line : lines) {
    for (std::size_t column = 0; column < widths.size(); ++column) {
      widths[column] = std::max(widths[column], DisplayWidth(line[column]));
    }
  }
  for (std::size_t index = 0; index < lines.size(); ++index) {
    std::string out = "  ";
    for (std::size_t column = 0; column < widths.size(); ++column) {
      const std::string& cell = lines[index][column];
      out += cell;
      if (column + 1 < widths.size()) out += std::string(static_cast<std::size_t>(widths[column] - DisplayWidth(cell) + 2), ' ');
    }
    std::printf("%s\n", out.c_str());
    if (index == 0) {
      std::string rule = "  ";
      for (std::size_t column = 0; column < widths.size(); ++column) {
        rule += std::string(static_cast<std::size_t>(widths[column]), '-');
        if (column + 1 < widths.size()) rule += "  ";
      }
      std::printf("%s\n", rule.c_str());
    }
  }
}

nlohmann::json ToJson(const std::vector<ThreadReport>& reports) {
  nlohmann::json threads = nlohmann::json::array();
  for (const ThreadReport& report : reports) {
    threads.push_back({{"thread", report.Thread},
                       {"address", report.Address},
                       {"lastPageAddress", report.LastPageAddress},
                       {"posts", report.Rows}});
  }
  return {{"columns", kColumnCaptions}, {"threads", threads}};
}

}  // namespace

int RunWatchCommand(const Arguments& arguments) {
  std::optional<std::string> configFile;
  std::vector<int> threads;
  bool json = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kWatchUsage, stdout);
      return 0;
    }
    if (argument == "--config" && i + 1 < arguments.size()) {
      configFile = arguments[++i];
    } else if (argument == "--json") {
      json = true;
    } else if ((argument == "1" || argument == "2") && threads.empty()) {
      threads.push_back(argument[0] - '0');
    } else {
      std::fprintf(stderr, "velthorn-cli watch: unexpected argument '%s'\n%s", argument.c_str(), kWatchUsage);
      return 2;
    }
  }
  if (threads.empty()) threads = {1, 2};

  ConsoleWindow console;
  std::optional<ConfigFileWindow> configured;
  if (configFile) configured.emplace(console, *configFile);
  ScopedWindowOperations current(configured ? static_cast<WindowOperations&>(*configured) : console);
  OnMainWindowCreated();

  std::vector<ThreadReport> reports;
  bool anyPageWithoutPosts = false;
  for (int thread : threads) {
    ThreadReport report;
    report.Thread = thread;
    report.Address = TextToUtf8(console.ReadControlText(thread == 1 ? ControlId::编辑框1 : ControlId::编辑框2));
    report.LastPageAddress = TextToUtf8(console.ReadControlText(thread == 1 ? ControlId::编辑框4 : ControlId::编辑框6));
    if (!json) {
      // Before the fetch, so that the window's message (on stderr) follows its thread.
      std::printf("%sthread %d: %s\n", reports.empty() ? "" : "\n", thread, report.LastPageAddress.c_str());
      std::fflush(stdout);
    }
    // The console prints the window's message on stderr when the page yields no posts.
    thread == 1 ? OnFetchButton1Click() : OnFetchButton2Click();
    for (const auto& row : console.Rows) {
      std::vector<std::string> cells;
      for (std::size_t column = 0; column < std::size(kColumnCaptions); ++column) {
        cells.push_back(column < row.size() ? TextToUtf8(row[column]) : std::string());
      }
      report.Rows.push_back(std::move(cells));
    }
    anyPageWithoutPosts = anyPageWithoutPosts || report.Rows.empty();
    if (!json) PrintRows(report);
    reports.push_back(std::move(report));
  }

  if (json) std::printf("%s\n", ToJson(reports).dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  return anyPageWithoutPosts ? 1 : 0;
}

}  // namespace velthorn::cli

