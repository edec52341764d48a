// velthorn-cli watch against pages a hostile or careless forum serves: a page whose declared
// charset is one no page is written in, and ids too long to remember.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
