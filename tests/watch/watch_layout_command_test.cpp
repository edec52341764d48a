// velthorn-cli watch --layout against Discuz! X3.4 threads of the local forum server
// (tests/fixtures/discuz_forum.py): the real last page from the board's pager, new pages
// followed in either address form, a members' thread failing with the login named, and the
// window's way telling which layout to try.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/cli_process.h"
#include "watch/watch_fixture.h"
#include "http/web_request.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the command-line program as a child process against boards whose size and behaviour a test
// sets first through the server, then judges the exit status, the printed posts and the files left
// behind. A status of 0 means new posts were told, 1 that a round failed, 2 that the arguments or
// configuration were refused, and 3 that nothing new was told. Rounds are linked only by the state
// file: a test that passes the same path again continues the watch, and a fresh path starts over.
// Thread numbers differ from test to test, so the settings of one do not reach another.
class WatchLayout : public WatchFixture {
 protected:
  // The settings are a ready-made query string. The assertion is fatal only for this helper: on a
  // refused setting it returns here, the test is marked failed, and its remaining lines still run.
  void SetDiscuzThread(int id, const std::string& settings) {
    ASSERT_EQ(velthorn::WebRequest(server_.HttpUrl("/discuz/set/" + std::to_string(id) + "?" + settings)), "ok");
  }
  std::string DiscuzUrl(const std::string& path) const { return server_.HttpUrl("/discuz/" + path); }
  // Always asks for tab-separated output, which the floor checks read, and always names a state
  // file. No layout is added here, so a caller that needs one passes it in `more`, which is placed
  // after the address.
  CliResult Watch(const std::string& url, const std::string& stateFile, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"watch", "--format", "tsv", "--state", stateFile, "--url", url};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunCli(arguments);
  }
};

TEST_F(WatchLayout, DiscuzFollowsTheThreadToItsRealLastPageAndOntoNewPages) {
  struct Form {
    int Thread;
    const char* FirstPage;
  };
  // Each address form gets its own thread number and so its own state file. Otherwise the second
  // form would find the posts already remembered from the first and report nothing.
  for (const Form form : {Form{901, "thread-901-1-1.html"}, Form{902, "forum.php?mod=viewthread&tid=902"}}) {
    SCOPED_TRACE(form.FirstPage);
    SetDiscuzThread(form.Thread, "pages=12&posts=4");
    const std::string state = FreshPath("discuz-" + std::to_string(form.Thread) + ".json");
    const CliResult first = Watch(DiscuzUrl(form.FirstPage), state, {"--layout", "discuz"});
    EXPECT_EQ(first.ExitStatus, 0) << first.Err;
    // The board puts ten floors on a page, so page 12 starts at 11 * 10 + 1 = 111, and its 4 posts
    // end at 114.
    EXPECT_EQ(Floors(first.Out), FloorRange(111, 114));  // page 12 of 12, not page 1
    EXPECT_EQ(first.Err, "");

    // The thread grows onto page 13: the rest of page 12 and the new page, once each.
    SetDiscuzThread(form.Thread, "pages=13&posts=2");
    // The address is still that of the first page; only the state tells this round where the last
    // one stopped. Page 12 is now full and gives 115 to 120, and the 2 posts of page 13 give 121
    // and 122.
    const CliResult grown = Watch(DiscuzUrl(form.FirstPage), state, {"--layout", "discuz"});
    EXPECT_EQ(grown.ExitStatus, 0) << grown.Err;
    EXPECT_EQ(Floors(grown.Out), FloorRange(115, 122));
    // With the board unchanged, a third round must find every post in the state and end with 3.
    EXPECT_EQ(Watch(DiscuzUrl(form.FirstPage), state, {"--layout", "discuz"}).ExitStatus, 3);
  }
}

TEST_F(WatchLayout, TheWindowsWayOnADiscuzBoardNamesTheLayoutToTry) {
  SetDiscuzThread(903, "pages=12&posts=4");
  const CliResult result =
      Watch(DiscuzUrl("thread-903-1-1.html"), FreshPath("discuz-903.json"), {"--layout", "velthorn"});
  EXPECT_EQ(result.ExitStatus, 1);
  // Its script's "if (postminchars < 10){" reads as the window's page marker: page 10 is fetched,
  // finds no post, and the message says why.
  EXPECT_THAT(result.Err, HasSubstr("thread-903-10-1.html: no posts: 获取失败，请检查网址是否有误！数量：0; the page "
                                    "looks like a Discuz! page: try --layout discuz"));
}

TEST_F(WatchLayout, AMembersThreadFailsWithTheLoginNamed) {
  // The board can turn a guest away in two ways: by redirecting to its login form, or by answering
  // with a page that holds a message. Each is detected differently and has its own wording, so
  // both are set up.
  SetDiscuzThread(904, "pages=2&posts=3&login=redirect");
  SetDiscuzThread(905, "pages=2&posts=3&login=message");
  const CliResult redirected = Watch(DiscuzUrl("thread-904-1-1.html"), FreshPath("discuz-904.json"), {"--layout", "discuz"});
  EXPECT_EQ(redirected.ExitStatus, 1);
  // A thread given by address has no name, so the message calls it by its position, thread 1,
  // followed by the address that failed.
  EXPECT_THAT(redirected.Err, HasSubstr("thread 1: first page " + DiscuzUrl("thread-904-1-1.html") +
                                        ": login required: the forum sends the request to its login form"));
  const CliResult told = Watch(DiscuzUrl("thread-905-1-1.html"), FreshPath("discuz-905.json"), {"--layout", "discuz"});
  EXPECT_EQ(told.ExitStatus, 1);
  EXPECT_THAT(told.Err, HasSubstr("login required: the page says \"请先登录\""));
}

TEST_F(WatchLayout, FiltersTellOnlyTheMatchingNewPostsAndEveryPostIsStillRemembered) {
  SetDiscuzThread(906, "pages=12&posts=4");
  const std::string url = DiscuzUrl("thread-906-1-1.html");
  const std::string byAuthor = FreshPath("discuz-906.json");
  const CliResult one = Watch(url, byAuthor, {"--layout", "discuz", "--author", "陈子墨"});
  EXPECT_EQ(one.ExitStatus, 0) << one.Err;
  // Page 12 holds floors 111 to 114, and only 112 is by this author. The other three are filtered
  // from the output but still go into the state, as the next run shows by ending with 3.
  EXPECT_EQ(Floors(one.Out), std::vector<std::string>{"112#"});
  // Without the filter the other posts of that round are not new.
  EXPECT_EQ(Watch(url, byAuthor, {"--layout", "discuz"}).ExitStatus, 3);

  // A fresh state is needed, since the one used above already remembers all four posts and would
  // leave nothing for the pattern to match. The bracket expression must take 113 and 114 and leave
  // out 111 and 112.
  const CliResult grep = Watch(url, FreshPath("discuz-906-grep.json"), {"--layout", "discuz", "--grep", "第 11[34] 楼"});
  EXPECT_EQ(grep.ExitStatus, 0) << grep.Err;
  EXPECT_EQ(Floors(grep.Out), (std::vector<std::string>{"113#", "114#"}));
  // New posts that all fail the filter count as nothing new: status 3 and empty output, not an
  // error.
  const CliResult none = Watch(url, FreshPath("discuz-906-none.json"), {"--layout", "discuz", "--author", "nobody"});
  EXPECT_EQ(none.ExitStatus, 3);
  EXPECT_EQ(none.Out, "");

  // A pattern that cannot be compiled is a usage error, so the status is 2 and the message ends by
  // pointing to the help.
  const CliResult bad = Watch(url, FreshPath("discuz-906-bad.json"), {"--grep", "(unclosed"});
  EXPECT_EQ(bad.ExitStatus, 2);
  EXPECT_THAT(bad.Err, StartsWith("velthorn-cli watch: --grep: the pattern does not run"));
  EXPECT_THAT(bad.Err, EndsWith("\nTry 'velthorn-cli watch --help'.\n"));
  const CliResult wide = Watch(url, FreshPath("discuz-906-wide.json"), {"--grep", "\U0001F600"});
  EXPECT_EQ(wide.ExitStatus, 2);
  EXPECT_EQ(wide.Err, "velthorn-cli watch: --grep holds a character that code page 936 cannot represent\n"
                      "Try 'velthorn-cli watch --help'.\n");
}

TEST_F(WatchLayout, AMembersThreadWorksWithTheCookiesOfALoggedInBrowserThatAreNeverShownOrStored) {
  // The value is distinctive enough that finding it in any output or file can only mean the cookie
  // was copied there.
  const std::string secret = "c2WebcV8TABlz5Tnp16omO2vPT1";
  for (const char* login : {"redirect", "message"}) {
    SCOPED_TRACE(login);
    const int id = std::string(login) == "redirect" ? 907 : 908;
    SetDiscuzThread(id, "pages=12&posts=4&login=" + std::string(login));
    // One cookie in the tab-separated Netscape format: host, subdomain flag, path, secure flag,
    // expiry, name and value. An expiry of 0 marks a session cookie.
    const std::string cookies = WriteTemporaryFile(
        "cookies-" + std::to_string(id) + ".txt",
        "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\txxxx_2132_auth\t" + secret + "\n");
    const std::string state = FreshPath("discuz-members-" + std::to_string(id) + ".json");
    const std::string jar = FreshPath("jar-" + std::to_string(id) + ".txt");
    const std::string url = DiscuzUrl("thread-" + std::to_string(id) + "-1-1.html");
    const CliResult first =
        Watch(url, state, {"--layout", "discuz", "--cookies-file", cookies, "--cookie-jar", jar});
    EXPECT_EQ(first.ExitStatus, 0) << first.Err;
    EXPECT_EQ(Floors(first.Out), FloorRange(111, 114));
    // The state and the jar are searched as well as both output streams, because a cookie read
    // from the user's file must not be written to either of them.
    for (const std::string& shown : {first.Out, first.Err, FileContent(state), FileContent(jar)}) {
      EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
    }
    // The jar holds the cookies the board set, for the owner alone, and the next round sends them.
    EXPECT_THAT(FileContent(jar), HasSubstr("xxxx_2132_lastvisit\t1550884500"));
    // Masking with `all` leaves just the nine read, write and execute bits, so the comparison
    // demands exactly 0600: one bit more for the group or others fails it.
    EXPECT_EQ(std::filesystem::status(jar).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // One more post, floor 115, gives the second round something to report, so its success also
    // shows that it got past the login again.
    SetDiscuzThread(id, "pages=12&posts=5&login=" + std::string(login));
    // The two cookie options come in the opposite order from the first round; the result must not
    // depend on it.
    const CliResult second = Watch(url, state, {"--layout", "discuz", "--cookie-jar", jar, "--cookies-file", cookies});
    EXPECT_EQ(second.ExitStatus, 0) << second.Err;
    EXPECT_EQ(Floors(second.Out), std::vector<std::string>{"115#"});
    // The server reports the cookies it received for this thread. This one is not in the user's
    // cookie file, so it can only have come back by way of the jar.
    const std::string seen = velthorn::WebRequest(DiscuzUrl("_cookies?tid=" + std::to_string(id)));
    EXPECT_THAT(seen, HasSubstr("xxxx_2132_lastvisit=1550884500"));
  }
}

// A redirect to another host: the cookies that host's answer sets are that host's, never the
// first host's (which the next round would then send them to).
TEST_F(WatchLayout, TheCookiesAnotherHostSetsAfterARedirectStayThatHosts) {
  // This file uses the other accepted form, a `Cookie:` header line, which names no host of its
  // own.
  const std::string cookies = WriteTemporaryFile("cookies-redirect.txt", "Cookie: mine=1\n");
  const std::string jar = FreshPath("jar-redirect.txt");
  // The same server and port under a second host name. Cookies are kept by host name, so to the
  // client this is a different host.
  const std::string elsewhere = "http://localhost:" + std::to_string(server_.HttpPort()) + "/cookies";
  const CliResult result = Watch(server_.HttpUrl("/redirect/302?to=" + elsewhere), FreshPath("redirect.json"),
                                 {"--layout", "discuz", "--cookies-file", cookies, "--cookie-jar", jar});
  EXPECT_EQ(result.ExitStatus, 1);  // the page has no posts
  const std::string kept = FileContent(jar);
  // The line breaks on both sides make this match a whole jar line, so the host field must be
  // exactly the redirect's target.
  EXPECT_THAT(kept, HasSubstr("\nlocalhost\tFALSE\t/\tFALSE\t0\ta\t1\n"));
  EXPECT_EQ(kept.find("127.0.0.1"), std::string::npos) << kept;
}

TEST_F(WatchLayout, ABadLayoutIsAUsageError) {
  const CliResult result = RunCli({"watch", "--url", DiscuzUrl("thread-1-1-1.html"), "--layout", "ipb"});
  EXPECT_EQ(result.ExitStatus, 2);
  // The whole message is compared, including the list of built-in layouts, so adding or renaming
  // one means changing this text too.
  EXPECT_EQ(result.Err, "velthorn-cli watch: no layout ipb: neither a built-in layout (velthorn, discuz, phpbb, "
                        "vbulletin, xenforo, mybb, smf, discourse, nodebb) nor a file\n");
}

}  // namespace

namespace {

TEST_F(WatchLayout, TheFeedHoldsOneValidAtomEntryPerNewPostAcrossRounds) {
  SetDiscuzThread(909, "pages=12&posts=3");
  const std::string url = DiscuzUrl("thread-909-1-1.html");
  const std::string state = FreshPath("discuz-909.json");
  const std::string feed = FreshPath("feed-909.xml");
  ASSERT_EQ(Watch(url, state, {"--layout", "discuz", "--feed", feed}).ExitStatus, 0);
  // The first round told floors 111 to 113. This one adds 114 to 120 from the filled page 12 and
  // 121 from page 13, which makes 11 entries in all.
  SetDiscuzThread(909, "pages=13&posts=1");
  ASSERT_EQ(Watch(url, state, {"--layout", "discuz", "--feed", feed}).ExitStatus, 0);
  ASSERT_EQ(Watch(url, state, {"--layout", "discuz", "--feed", feed}).ExitStatus, 3);
  // Python's XML parser reads it as Atom (../watch/check_atom_feed.py): 3 + 7 + 1 posts.
  const std::string checked = FreshPath("feed-909.json");
  // The script's path is relative, so the test depends on the directory it is started from, and on
  // `python3` being installed. The script's output goes to a file, which is shown if it fails.
  ASSERT_EQ(std::system(("python3 ../watch/check_atom_feed.py '" + feed + "' > '" + checked + "'").c_str()), 0)
      << FileContent(checked);
  const nlohmann::json entries = nlohmann::json::parse(FileContent(checked));
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_THAT(entries[0]["title"].get<std::string>(), HasSubstr("【经验分享】X3.4 升级后附件无法显示的解决办法"));
  EXPECT_EQ(entries[0]["link"], DiscuzUrl("thread-909-13-1.html"));
  // Entries run from newest to oldest, so the first is floor 121: 909 * 1000 + 121 * 7 = 909847.
  // The id is built on the watched address, while the link names the page the post was read from.
  EXPECT_EQ(entries[0]["id"], url + "#post-" + std::to_string(909 * 1000 + 121 * 7));  // floor 121's pid
  EXPECT_EQ(entries[10]["id"], url + "#post-" + std::to_string(909 * 1000 + 111 * 7));
  // Each entry links to the page its post stands on: the second round read the rest of page
  // 12 (floors 114 to 120) before page 13.
  EXPECT_EQ(entries[1]["link"], DiscuzUrl("thread-909-12-1.html"));
  EXPECT_EQ(entries[10]["link"], DiscuzUrl("thread-909-12-1.html"));
}

// A feed that cannot be brought up to date leaves the round's posts for the next round, as
// output that cannot be written does: none of them is missing from the feed once it works.
TEST_F(WatchLayout, PostsTheFeedCouldNotTakeComeAgainNextRound) {
  SetDiscuzThread(911, "pages=12&posts=2");
  const std::string url = DiscuzUrl("thread-911-1-1.html");
  const std::string state = FreshPath("discuz-911.json");
  // Well-formed XML, but RSS and not Atom, so the program has a file it cannot add entries to and
  // must not overwrite.
  const std::string feed = WriteTemporaryFile("feed-911.xml", "<rss version=\"2.0\"></rss>\n");
  const CliResult refused = Watch(url, state, {"--layout", "discuz", "--feed", feed});
  EXPECT_EQ(refused.ExitStatus, 1);
  // The posts are printed even though the round fails. They are not remembered as told, which is
  // why the same two floors come again below.
  EXPECT_EQ(Floors(refused.Out), FloorRange(111, 112));
  EXPECT_THAT(refused.Err, HasSubstr("is left as it is"));
  EXPECT_THAT(refused.Err, HasSubstr("reported again next round"));
  EXPECT_EQ(FileContent(feed), "<rss version=\"2.0\"></rss>\n");

  // With the file gone the next round can start a new feed. The state is kept, so the floors it
  // prints show what the failed round left unrecorded.
  std::filesystem::remove(feed);
  const CliResult again = Watch(url, state, {"--layout", "discuz", "--feed", feed});
  EXPECT_EQ(again.ExitStatus, 0) << again.Err;
  EXPECT_EQ(Floors(again.Out), FloorRange(111, 112));
  EXPECT_THAT(FileContent(feed), HasSubstr("#post-" + std::to_string(911 * 1000 + 112 * 7)));
}

}  // namespace

namespace {

TEST_F(WatchLayout, FailureAlertsComeOnceAfterThreeFailedRoundsAndOnceOnRecovery) {
  SetThread(931, "pages=1&posts=2&fail=first");
  const std::string state = FreshPath("alerts.json");
  const std::string told = FreshPath("alerts.txt");
  // The alert reaches the command on its standard input. Appending, not overwriting, keeps each
  // alert, so the file shows how many were sent.
  const std::vector<std::string> alert = {"--notify-failure", "cat >> '" + told + "'"};
  for (int round = 1; round <= 4; ++round) {
    const CliResult failed = Watch(ThreadUrl(931), state, alert);
    EXPECT_EQ(failed.ExitStatus, 1) << round;
    // Rounds 1 and 2 must leave no alert, and round 3 sends it. Each round is a separate process,
    // so the count has to be carried by the state file.
    EXPECT_EQ(FileContent(told).empty(), round < 3) << round;  // the count survives from run to run
  }
  // Parsing the file as a single document also proves that round 4 sent nothing: a second document
  // after the first would be a parse error.
  const nlohmann::json outage = nlohmann::json::parse(FileContent(told));
  ASSERT_EQ(outage["alerts"].size(), 1u);
  EXPECT_EQ(outage["alerts"][0]["state"], "failing");
  EXPECT_EQ(outage["alerts"][0]["failedRounds"], 3);
  EXPECT_EQ(outage["alerts"][0]["thread"], 1);
  EXPECT_THAT(outage["alerts"][0]["error"].get<std::string>(), HasSubstr("first page"));

  SetThread(931, "pages=1&posts=2");
  EXPECT_EQ(Watch(ThreadUrl(931), state, alert).ExitStatus, 0);
  // A further working round has no new posts and must not announce the recovery again.
  EXPECT_EQ(Watch(ThreadUrl(931), state, alert).ExitStatus, 3);
  // A document a line, as appended.
  std::vector<nlohmann::json> all;
  for (const std::string& line : Lines(FileContent(told))) all.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(all.size(), 2u);  // the outage, then the recovery: nothing more
  EXPECT_EQ(all[1]["alerts"][0]["state"], "working");
  EXPECT_TRUE(all[1]["alerts"][0]["error"].is_null());
  // Recovery removes the count from the state entirely instead of setting it to 0, so a later
  // outage starts counting afresh.
  EXPECT_EQ(nlohmann::json::parse(FileContent(state))["threads"][ThreadUrl(931)].count("failedRounds"), 0u);
}

// A count at the top of its range (a state file edited by hand) stays there, alerted once.
TEST_F(WatchLayout, TheFailureCountStopsAtTheTopOfItsRange) {
  SetThread(933, "pages=1&posts=2&fail=first");
  // The count is the largest signed 64-bit value, so adding one for the next failure would
  // overflow. The entry is also marked as alerted already, so this failure must send nothing.
  const std::string state = WriteTemporaryFile(
      "alerts-top.json", "{\"velthornWatchState\": 2, \"threads\": {\n\t\"" + ThreadUrl(933) +
                             "\": {\"lastPage\": 1, \"lastPageAddress\": \"" + ThreadUrl(933) +
                             "\", \"reported\": [], \"failedRounds\": 9223372036854775807, \"failureAlerted\": true}\n}}\n");
  const std::string told = FreshPath("alerts-top.txt");
  const CliResult failed = Watch(ThreadUrl(933), state, {"--notify-failure", "cat >> '" + told + "'"});
  EXPECT_EQ(failed.ExitStatus, 1) << failed.Err;
  EXPECT_EQ(FileContent(told), "");
  const nlohmann::json entry = nlohmann::json::parse(FileContent(state))["threads"][ThreadUrl(933)];
  // Checks that the key is there before its value is read, since a missing key on a const JSON
  // object is not a case `operator[]` handles.
  ASSERT_EQ(entry.count("failedRounds"), 1u) << entry;
  EXPECT_EQ(entry["failedRounds"], 9223372036854775807LL);
  EXPECT_EQ(entry["failureAlerted"], true);
}

}  // namespace

namespace {

TEST_F(WatchLayout, EachThreadOfTheConfigurationCanNameItsLayout) {
  SetDiscuzThread(910, "pages=12&posts=2");
  SetThread(932, "pages=1&posts=2");
  // Keys carry the number of their thread. The second section names no layout and is read with the
  // default one, so one run has to use two layouts side by side.
  const std::string config = WriteTemporaryFile(
      "layouts.ini", "[帖子1]\n网址1=" + DiscuzUrl("thread-910-1-1.html") + "\n布局1=discuz\n[帖子2]\n网址2=" +
                         ThreadUrl(932) + "\n");
  const CliResult result = RunCli({"watch", "--config", config, "--format", "tsv"});
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  // Output is put into the order of the configuration before comparing, because the threads may
  // finish in any order.
  EXPECT_EQ(Floors(InGivenOrder(result.Out)), (std::vector<std::string>{"111#", "112#", "第1页第1楼", "第1页第2楼"}));

  const std::string wrong = WriteTemporaryFile(
      "wrong-layout.ini", "[帖子1]\n网址1=" + DiscuzUrl("thread-910-1-1.html") + "\n布局1=nosuch\n");
  const CliResult refused = RunCli({"watch", "--config", wrong});
  EXPECT_EQ(refused.ExitStatus, 2);
  // A layout file's name is taken from the configuration's own folder.
  const std::string beside = (std::filesystem::path(wrong).parent_path() / "nosuch").string();
  // A name that is no built-in layout is taken as a file, looked for next to the configuration and
  // not in the working directory, and the message gives that full path.
  EXPECT_THAT(refused.Err, HasSubstr("velthorn-cli watch: thread 1: no layout " + beside + ": "));
}

}  // namespace
