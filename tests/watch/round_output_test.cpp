// The round's output as it is written out piece by piece: the JSON is the round's document
// to the byte, in both layouts, the table cuts a long cell at a whole character with an
// ellipsis, and a write that fails is said.
#include "watch/round_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/scratch_file.h"

namespace velthorn::watch {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// What WriteRound writes, and what it gave.
std::pair<std::string, int> Written(OutputFormat format, const std::vector<ThreadReport>& reports,
                                    JsonLayout layout = JsonLayout::Document) {
  const velthorn::testing::ScratchFile file;
  if (file.get() == nullptr) return {"no scratch file", -1};
  const int error = WriteRound(file.get(), format, reports, layout);
  return {file.Written(), error};
}

// The round's document as nlohmann::json holds it, which the writer must give to the byte.
nlohmann::ordered_json Document(const std::vector<ThreadReport>& reports) {
  nlohmann::ordered_json threads = nlohmann::ordered_json::array();
  for (const ThreadReport& report : reports) {
    nlohmann::ordered_json posts = nlohmann::ordered_json::array();
    for (std::size_t index = 0; index < report.Posts.size(); ++index) {
      const posts::Post& post = report.Posts[index];
      const PostPage page = index < report.Pages.size() ? report.Pages[index] : PostPage();
      posts.push_back({{"id", post.Id},
                       {"floor", post.Cells[0]},
                       {"author", post.Cells[1]},
                       {"text", post.Cells[2]},
                       {"time", post.Cells[3]},
                       {"datetime", post.DateTime.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(post.DateTime)},
                       {"page", page.Number ? nlohmann::ordered_json(*page.Number) : nlohmann::ordered_json(nullptr)},
                       {"address", page.Address.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(page.Address)}});
    }
    const nlohmann::ordered_json name =
        report.Name.empty() ? nlohmann::ordered_json(report.Number) : nlohmann::ordered_json(report.Name);
    threads.push_back({{"thread", name},
                       {"address", report.Address},
                       {"lastPageAddress", report.LastPageAddress},
                       {"columns", report.Columns},
                       {"posts", posts},
                       {"error", report.Error.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(report.Error)}});
  }
  return {{"threads", threads}};
}

posts::Post P(const std::string& first, const std::string& time = "2024-05-01 10:00:00") {
  return {{first, "作者", "进度 \"1\"\t\\", time}, first};
}

TEST(RoundOutput, JsonIsTheRoundsDocumentInBothLayouts) {
  const std::vector<std::vector<ThreadReport>> rounds{
      {},
      {{1, "http://forum/t-1.html", "http://forum/t-3.html", {P("第一楼"), P("b")}, "", "", ""}},
      {{1, "http://forum/t-1.html", "", {}, "first page http://forum/t-1.html: connection refused", "", ""},
       {2, "http://forum/\xff-1.html", "http://forum/t-2.html", {P("c")}, "", "", ""}},
      // Many posts, and cells of every kind of character, across the pieces the writer gathers.
      {{3, "http://forum/t-1.html", "http://forum/t-9.html", std::vector<posts::Post>(5000, P("\x01\"\\\n\xe4\xb8")), "",
        "", ""},
       {4, "", "", {P(std::string(200000, 'x'))}, "e\t", "", ""}},
      // A named thread of another layout, its posts with the pages they stand on.
      {{5, "http://forum/t-1.html", "http://forum/t-3.html", {P("1楼"), P("2楼"), P("3楼")}, "", "", "", "修炼",
        {"floor", "author", "text", "time"}, {{2, "http://forum/t-2.html"}, {3, "http://forum/t-3.html"}, {}}}}};
  for (const std::vector<ThreadReport>& reports : rounds) {
    const nlohmann::ordered_json document = Document(reports);
    const auto replace = nlohmann::ordered_json::error_handler_t::replace;
    EXPECT_EQ(Written(OutputFormat::Json, reports), std::make_pair(document.dump(2, ' ', false, replace) + "\n", 0));
    EXPECT_EQ(Written(OutputFormat::Json, reports, JsonLayout::Line),
              std::make_pair(document.dump(-1, ' ', false, replace) + "\n", 0));
    EXPECT_EQ(RoundJson(reports), document.dump(2, ' ', false, replace) + "\n");
  }
}

TEST(RoundOutput, TheTableCutsALongCellAtAWholeCharacterWithAnEllipsis) {
  struct Case {
    std::string Cell;
    std::string Shown;
  };
  std::string chinese;
  for (int character = 0; character < 31; ++character) chinese += "字";
  const std::string fitting = chinese.substr(0, 30 * 3);
  // Appended rather than added to a literal, which GCC 12 warns of falsely (-Wrestrict).
  const std::string aFitting = std::string("a").append(fitting);
  const std::string aCut = std::string("a").append(chinese.substr(0, 28 * 3)).append("…");
  for (const Case& c : std::vector<Case>{{std::string(60, 'a'), std::string(60, 'a')},
                                         {std::string(61, 'a'), std::string(58, 'a') + "…"},
                                         {fitting, fitting},
                                         {chinese, chinese.substr(0, 29 * 3) + "…"},
                                         {aFitting, aCut},
                                         {std::string(10'000'000, 'k'), std::string(58, 'k') + "…"}}) {
    const auto [table, error] = Written(OutputFormat::Table, {{1, "http://forum/t-1.html", "http://forum/t-1.html",
                                                               {P("a", c.Cell), P("b")}, "", "", ""}});
    EXPECT_EQ(error, 0);
    const std::size_t row = table.find("  a  ");
    ASSERT_NE(row, std::string::npos) << table.substr(0, 500);
    const std::size_t end = table.find('\n', row);
    EXPECT_EQ(table.substr(end - c.Shown.size(), c.Shown.size() + 1), c.Shown + "\n") << c.Shown;
    EXPECT_LT(table.size(), 1000u);
  }
}

// A line break or a tab in a cell is shown escaped: each post stays one row of the table, its
// columns in line.
TEST(RoundOutput, ATableRowStaysOneLineWhateverItsCellsHold) {
  const auto [table, error] =
      Written(OutputFormat::Table, {{1, "http://forum/t-1.html", "http://forum/t-1.html",
                                     {{{"1楼", "作者", "第一行\n第二行\r\n\t三", "10:00"}, "a"}, P("2楼")}, "", "", ""}});
  EXPECT_EQ(error, 0);
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> split;
    for (std::size_t start = 0; start < table.size();) {
      const std::size_t end = table.find('\n', start);
      split.push_back(table.substr(start, end - start));
      start = end + 1;
    }
    return split;
  }();
  ASSERT_EQ(lines.size(), 5U) << table;  // the thread's line, the header and its underline, two rows
  EXPECT_EQ(lines[3].find("1楼"), 2U);
  EXPECT_NE(lines[3].find("第一行\\n第二行\\r\\n\\t三"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[4].find("2楼"), 2U);
}

#ifndef _WIN32
TEST(RoundOutput, AWriteThatFailsIsSaid) {
  const std::unique_ptr<std::FILE, FileCloser> full(std::fopen("/dev/full", "w"));
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(WriteRound(full.get(), OutputFormat::Tsv, {{1, "", "", {P("a")}, "", "", ""}}), ENOSPC);
}
#endif

}  // namespace
}  // namespace velthorn::watch
