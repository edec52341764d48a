// velthorn-cli watch against what a hostile or careless forum serves, and cookies that would
// smuggle a cookie in: a page whose declared charset is one no page is written in, cookies a
// forum sets (kept byte for byte, an address's its own, the jar holding only them), a
// cookies file whose value would be two cookies, and ids of megabytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "http/web_request.h"
#include "support/cli_process.h"
#include "watch/watch_fixture.h"

namespace {

using ::testing::HasSubstr;

class WatchHostilePages : public WatchFixture {};

// A page that declares UTF-16, UTF-32 or UTF-7 in its meta tag is read as UTF-8, as browsers
// read it: its posts are found.
TEST_F(WatchHostilePages, APageDeclaringAUnicodeFormOfTwoOrFourBytesIsReadAsUtf8) {
  int id = 650;
  for (const char* charset : {"utf-16", "UTF-16LE", "utf-32", "utf-7", "utf-8"}) {
    SetThread(id, std::string("pages=1&posts=2&charset=") + charset);
    const CliResult result = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(id)});
    EXPECT_EQ(result.ExitStatus, 0) << charset << ": " << result.Err;
    EXPECT_EQ(result.Out, PostLine(1, id, 1, 0) + PostLine(1, id, 1, 1)) << charset;
    ++id;
  }
}

// Five posts whose element ids are 10 MiB each: the state keeps a digest of each, stays
// small, and the next run reads it and finds nothing new.
TEST_F(WatchHostilePages, IdsOfMegabytesLeaveASmallStateThatTheNextRunReads) {
  const std::string url = server_.HttpUrl("/hostile/long-ids-670-1.html?posts=5&bytes=10485760");
  const std::string state = FreshPath("long-ids-670.json");
  const CliResult first = RunCli({"watch", "--format", "tsv", "--state", state, "--url", url});
  EXPECT_EQ(first.ExitStatus, 0) << first.Err;
  EXPECT_EQ(Lines(first.Out).size(), 5u);
  EXPECT_LT(FileContent(state).size(), 2048u) << "ids are kept as digests";
  const CliResult next = RunCli({"watch", "--format", "tsv", "--state", state, "--url", url});
  EXPECT_EQ(next.ExitStatus, 3) << next.Err;
  EXPECT_EQ(next.Out, "");
}

// The cookie a forum sets goes back to it as it came, next run too; one set for an address
// by number stays that address's; the jar keeps only the forum's cookies, never the user's.
TEST_F(WatchHostilePages, ForumCookiesAreKeptAsTheyCameAndTheJarHoldsOnlyThem) {
  const std::string url = server_.HttpUrl("/hostile/cookie-thread-660-1.html?set=sp%3Da%20b%20c%3B%20path%3D%2F"
                                          "&set=ip%3D1%3B%20Domain%3D127.0.0.1%3B%20path%3D%2F");
  const std::string given = WriteTemporaryFile("given-660.txt", "127.0.0.1\tFALSE\t/\tFALSE\t0\tmine\tsecret 1\n");
  const std::string jar = FreshPath("jar-660.txt");
  for (int run = 0; run < 2; ++run) {
    const CliResult result =
        RunCli({"watch", "--format", "tsv", "--cookies-file", given, "--cookie-jar", jar, "--url", url});
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  }
  const std::string kept = FileContent(jar);
  EXPECT_THAT(kept, HasSubstr("\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsp\ta b c\n"));
  EXPECT_THAT(kept, HasSubstr("\n127.0.0.1\tFALSE\t/\tFALSE\t0\tip\t1\n"));
  EXPECT_EQ(kept.find("mine"), std::string::npos) << kept;
  const std::vector<std::string> sent = Lines(velthorn::WebRequest(server_.HttpUrl("/hostile/_cookies?thread=660")));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "mine=secret 1");
  EXPECT_EQ(sent.back(), "mine=secret 1; sp=a b c; ip=1");
}

// A ";" in a value of cookies.txt would send the rest as a cookie of its own: the file is
// refused, naming it and the line, before any request.
TEST_F(WatchHostilePages, ACookieValueThatWouldBeTwoCookiesIsRefused) {
  const std::string given =
      WriteTemporaryFile("smuggled-661.txt", "# mine\n127.0.0.1\tFALSE\t/\tFALSE\t0\tv\tx; evil=1\n");
  const CliResult result =
      RunCli({"watch", "--cookies-file", given, "--url", server_.HttpUrl("/hostile/cookie-thread-661-1.html")});
  EXPECT_EQ(result.ExitStatus, 2);
  EXPECT_EQ(result.Err, "velthorn-cli watch: the cookies " + given +
                            ": line 2 is no cookie of a cookies.txt file: its value holds a \";\", which would end "
                            "the cookie there\n");
  EXPECT_EQ(velthorn::WebRequest(server_.HttpUrl("/hostile/_cookies?thread=661")), "") << "nothing was asked for";
}

}  // namespace
