// The Atom feed file across rounds: valid Atom by an XML parser's reading (check_atom_feed.py),
// one entry per post however often it is offered, the newest kept, texts that XML cannot hold
// left out, and a file that is not our feed left alone.
#include "watch/atom_feed.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "support/scratch_path.h"

namespace velthorn::watch {
namespace {

std::string FileContent(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The entries as Python's XML parser reads the file; null when the checker refuses it.
nlohmann::json CheckedEntries(const std::filesystem::path& feed, std::string* refusal = nullptr) {
  const std::filesystem::path out = feed.string() + ".checked";
  const std::string command = "python3 check_atom_feed.py '" + feed.string() + "' > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string printed = FileContent(out);
  if (status != 0) {
    if (refusal != nullptr) *refusal = printed;
    return nullptr;
  }
  return nlohmann::json::parse(printed);
}

std::u8string Utf8(const std::string& name) { return std::u8string(name.begin(), name.end()); }

FeedEntry Entry(const std::string& id, const std::string& content) {
  return {FeedEntryId("http://bbs.example/thread-9-1-1.html", id), "标题 - 论坛", "http://bbs.example/thread-9-2-1.html",
          "2024-05-01T12:00:00Z", "作者", content};
}

class AtomFeedTest : public ::testing::Test {
 protected:
  // Of this process alone: the suites of other builds and checkouts run the same cases at once.
  std::filesystem::path dir_ = velthorn::testing::ScratchPath(
      u8"atom-" + Utf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  std::string file_ = (dir_ / "feed.xml").string();
  void SetUp() override {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
};

TEST_F(AtomFeedTest, RoundsAddTheirNewPostsInFrontOnceEachAsValidAtom) {
  std::string problem;
  ASSERT_TRUE(AddToFeedFile(file_, {Entry("1", "一"), Entry("2", "二")}, kDefaultFeedEntries, "2024-05-01T12:00:00Z",
                            problem)) << problem;
  // The second round offers post 2 again (a lost state, say) and a new post 3.
  ASSERT_TRUE(AddToFeedFile(file_, {Entry("2", "二"), Entry("3", "三 & <b>\n第二行")}, kDefaultFeedEntries,
                            "2024-05-01T12:10:00Z", problem)) << problem;
  std::string refusal;
  const nlohmann::json entries = CheckedEntries(file_, &refusal);
  ASSERT_FALSE(entries.is_null()) << refusal;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["content"], "三 & <b>\n第二行");  // the newest first
  EXPECT_EQ(entries[1]["content"], "二");
  EXPECT_EQ(entries[2]["content"], "一");
  EXPECT_EQ(entries[0]["id"], "http://bbs.example/thread-9-1-1.html#post-3");
  EXPECT_EQ(entries[0]["title"], "标题 - 论坛");
  EXPECT_EQ(entries[0]["link"], "http://bbs.example/thread-9-2-1.html");
  EXPECT_EQ(entries[0]["author"], "作者");
  // The feed keeps its id from round to round.
  Feed feed;
  ASSERT_TRUE(ParseFeed(FileContent(file_), feed, problem)) << problem;
  EXPECT_EQ(feed.Id.rfind("urn:uuid:", 0), 0u);
  EXPECT_EQ(feed.Updated, "2024-05-01T12:10:00Z");
  const std::string id = feed.Id;
  ASSERT_TRUE(AddToFeedFile(file_, {Entry("4", "四")}, kDefaultFeedEntries, "2024-05-01T12:20:00Z", problem));
  ASSERT_TRUE(ParseFeed(FileContent(file_), feed, problem));
  EXPECT_EQ(feed.Id, id);
}

TEST_F(AtomFeedTest, KeepsTheNewestEntriesOnly) {
  std::string problem;
  std::vector<FeedEntry> posts;
  for (int i = 1; i <= 5; ++i) posts.push_back(Entry(std::to_string(i), "帖" + std::to_string(i)));
  ASSERT_TRUE(AddToFeedFile(file_, posts, 3, "2024-05-01T12:00:00Z", problem));
  ASSERT_TRUE(AddToFeedFile(file_, {Entry("6", "帖6")}, 3, "2024-05-01T12:00:00Z", problem));
  const nlohmann::json entries = CheckedEntries(file_);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["content"], "帖6");
  EXPECT_EQ(entries[2]["content"], "帖4");
}

TEST_F(AtomFeedTest, CharactersXmlForbidsAreLeftOutAndIdsAreIris) {
  std::string problem;
  FeedEntry odd = Entry("pid 7/\"x\"", std::string("响铃\x07 转义\x1B[31m 零\x01 替\xEF\xBF\xBE 坏\xFF 留\t"));
  odd.Title = "标题\x0C";
  odd.Link = "http://bbs.example/thread-9-1-1.html?a=1&b=\"2\"";
  ASSERT_TRUE(AddToFeedFile(file_, {odd}, kDefaultFeedEntries, "2024-05-01T12:00:00Z", problem));
  std::string refusal;
  const nlohmann::json entries = CheckedEntries(file_, &refusal);
  ASSERT_FALSE(entries.is_null()) << refusal;
  EXPECT_EQ(entries[0]["content"], "响铃 转义[31m 零 替 坏 留\t");
  EXPECT_EQ(entries[0]["title"], "标题");
  EXPECT_EQ(entries[0]["link"], "http://bbs.example/thread-9-1-1.html?a=1&b=\"2\"");
  EXPECT_EQ(entries[0]["id"], "http://bbs.example/thread-9-1-1.html#post-pid%207%2F%22x%22");
  // Read back exactly as written.
  Feed feed;
  ASSERT_TRUE(ParseFeed(FileContent(file_), feed, problem)) << problem;
  EXPECT_EQ(feed.Entries[0].Content, "响铃 转义[31m 零 替 坏 留\t");
}

TEST_F(AtomFeedTest, AFileThatIsNotOurFeedIsLeftAsItIs) {
  const std::string theirs = "<?xml version=\"1.0\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>x</title></feed>\n";
  std::ofstream(file_, std::ios::binary) << theirs;
  std::string problem;
  EXPECT_FALSE(AddToFeedFile(file_, {Entry("1", "一")}, kDefaultFeedEntries, "2024-05-01T12:00:00Z", problem));
  EXPECT_NE(problem.find("is left as it is: it is not a feed that velthorn-cli watch wrote"), std::string::npos) << problem;
  EXPECT_EQ(FileContent(file_), theirs);
  // An empty file, as `touch` makes it, is a new feed.
  std::ofstream(file_, std::ios::binary | std::ios::trunc);
  EXPECT_TRUE(AddToFeedFile(file_, {Entry("1", "一")}, kDefaultFeedEntries, "2024-05-01T12:00:00Z", problem)) << problem;
}

// A page is not ours: its title stands in every entry of its posts, and its posts may be
// long. The feed stays a file the next round reads back, with the newest posts in it.
TEST_F(AtomFeedTest, AHugeTitleOrTextIsCutAndTheFeedStaysReadable) {
  const std::string title(64 << 10, 'T');
  std::vector<FeedEntry> posts;
  for (int i = 1; i <= 70; ++i) {
    FeedEntry post = Entry(std::to_string(i), std::string((1 << 20) + 16, 'x'));
    post.Title = title;
    post.Author = title;
    posts.push_back(std::move(post));
  }
  std::string problem;
  ASSERT_TRUE(AddToFeedFile(file_, posts, kDefaultFeedEntries, "2024-05-01T12:00:00Z", problem)) << problem;
  EXPECT_LE(std::filesystem::file_size(file_), std::size_t{64} << 20);
  // A cut never splits a character.
  const std::string longChinese = "x" + [] {
    std::string text;
    for (int i = 0; i < 400'000; ++i) text += "帖";
    return text;
  }();
  ASSERT_TRUE(AddToFeedFile(file_, {Entry("71", longChinese)}, kDefaultFeedEntries, "2024-05-01T12:10:00Z", problem))
      << problem;
  Feed feed;
  ASSERT_TRUE(ParseFeed(FileContent(file_), feed, problem)) << problem;
  ASSERT_GE(feed.Entries.size(), 60u);
  ASSERT_LT(feed.Entries.size(), 71u);  // the oldest went
  EXPECT_EQ(feed.Entries[0].Content, longChinese.substr(0, 1 + ((1 << 20) - 4) / 3 * 3) + "…");
  const FeedEntry& longPost = feed.Entries[1];
  EXPECT_EQ(longPost.Id, FeedEntryId("http://bbs.example/thread-9-1-1.html", "70"));
  EXPECT_EQ(longPost.Title, std::string(1024 - 3, 'T') + "…");
  EXPECT_EQ(longPost.Author, longPost.Title);
  EXPECT_EQ(longPost.Content, std::string((1 << 20) - 3, 'x') + "…");
}

// A feed is made to be read by a feed reader or served by a web server, which runs as a user
// of its own: a new one gets the mode the user's umask gives new files; one that is there
// keeps its mode.
TEST_F(AtomFeedTest, ANewFeedHasTheUsualModeAndAFeedKeepsItsOwn) {
  const mode_t before = ::umask(022);
  std::string problem;
  ASSERT_TRUE(AddToFeedFile(file_, {Entry("1", "一")}, kDefaultFeedEntries, "2024-05-01T12:00:00Z", problem)) << problem;
  ::umask(before);
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(file_).permissions() & perms::all,
            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  std::filesystem::permissions(file_, perms::owner_read | perms::owner_write, std::filesystem::perm_options::replace);
  ASSERT_TRUE(AddToFeedFile(file_, {Entry("2", "二")}, kDefaultFeedEntries, "2024-05-01T12:10:00Z", problem)) << problem;
  EXPECT_EQ(std::filesystem::status(file_).permissions() & perms::all, perms::owner_read | perms::owner_write);
}

TEST(FeedTime, IsUtcInRfc3339) {
  EXPECT_EQ(FeedTime(std::chrono::system_clock::from_time_t(1714564810)), "2024-05-01T12:00:10Z");
}

}  // namespace
}  // namespace velthorn::watch
