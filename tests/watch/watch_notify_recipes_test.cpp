// What --notify hands on, as the README's recipes take it: a round a line of JSON (JSON Lines),
// however often a scheduler appends it to one file; or one line a post for people; and the
// recipes for mail, Apprise and an ntfy server, each run with a stand-in command of our own
// that records its arguments and its input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/cli_process.h"
#include "watch/watch_fixture.h"

namespace {

using ::testing::HasSubstr;

class WatchNotifyRecipes : public WatchFixture {
 protected:
  CliResult Watch(const std::string& state, const std::vector<std::string>& more) {
    std::vector<std::string> arguments{"watch", "--format", "tsv", "--state", state, "--url", ThreadUrl(791)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunCli(arguments);
  }
};

TEST_F(WatchNotifyRecipes, RunsAppendingToOneFileLeaveOneJsonDocumentALine) {
  const std::string state = FreshPath("lines.json");
  const std::string news = FreshPath("news.jsonl");
  for (int posts = 1; posts <= 3; ++posts) {
    SetThread(791, "pages=1&posts=" + std::to_string(posts));
    EXPECT_EQ(Watch(state, {"--notify", "cat >> '" + news + "'"}).ExitStatus, 0);
  }
  const std::vector<std::string> lines = Lines(FileContent(news));
  ASSERT_EQ(lines.size(), 3U) << FileContent(news);
  for (const std::string& line : lines) {
    const nlohmann::json round = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(round.is_object()) << line;
    EXPECT_EQ(round["threads"][0]["posts"].size(), 1U);
  }
}

TEST_F(WatchNotifyRecipes, TheTextFormatIsOneLineAPostThreadFirst) {
  SetThread(792, "pages=1&posts=2&odd=1");
  const std::string told = FreshPath("told.txt");
  const CliResult result = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(792), "--notify-format", "text",
                                   "--notify", "cat > '" + told + "'"});
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(FileContent(told), "thread 1: 王思源 (第1页第1楼, 2024-05-02 10:00:12): 进度\\t1\\\\0 " + ThreadUrl(792) +
                                   "\n"
                                   "thread 1: 赵雨桐 (第1页第2楼, 2024-05-02 10:01:12): 进度\\t1\\\\1 " + ThreadUrl(792) +
                                   "\n");
  EXPECT_EQ(RunCli({"watch", "--url", ThreadUrl(792), "--notify-format", "xml"}).ExitStatus, 2);
}

// The recipes as the README gives them, each with a stand-in of the program it runs.
TEST_F(WatchNotifyRecipes, MailAppriseAndNtfyRecipesHandOnTheNews) {
  struct Recipe {
    const char* Program;
    const char* Command;
    std::vector<std::string> Arguments;  // as the stand-in gets them
  };
  const Recipe recipes[] = {
      {"mailx", "mailx -s \"Velthorn: $VELTHORN_NEW_COUNT new posts\" me@example.org",
       {"-s", "Velthorn: 1 new posts", "me@example.org"}},
      {"apprise", "apprise -t \"Velthorn: $VELTHORN_NEW_COUNT new posts\" mailto://me@example.org",
       {"-t", "Velthorn: 1 new posts", "mailto://me@example.org"}},
      {"curl", "curl -fsS -H \"Title: Velthorn: $VELTHORN_NEW_COUNT new posts\" --data-binary @- "
               "https://ntfy.example.org/velthorn",
       {"-fsS", "-H", "Title: Velthorn: 1 new posts", "--data-binary", "@-", "https://ntfy.example.org/velthorn"}},
  };
  const std::string bin = FreshPath("bin");
  std::filesystem::create_directories(bin);
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
  for (const Recipe& recipe : recipes) {
    SCOPED_TRACE(recipe.Program);
    const std::string program = bin + "/" + recipe.Program;
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << program
                           << ".args'\ncat > '" << program << ".in'\n";
    ::chmod(program.c_str(), 0755);
    SetThread(793, "pages=1&posts=1");
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    const CliResult result = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(793), "--notify-format", "text",
                                     "--notify", recipe.Command});
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(Lines(FileContent(program + ".args")), recipe.Arguments);
    EXPECT_THAT(FileContent(program + ".in"), HasSubstr("thread 1: 赵雨桐 (第1页第1楼, "));
  }
}

}  // namespace
