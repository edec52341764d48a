// The cookies of one watch: those the user gave are sent and never written, the jar keeps
// only what the forums set (and what the jar file held), and a cookie a forum sets in place of
// one the user gave is the one sent.
#include "watch/watch_cookies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/scratch_path.h"

namespace velthorn::watch {
namespace {

std::string Response(const std::string& lines) { return "HTTP/1.1 200 OK\r\n" + lines + "Content-Length: 0\r\n\r\n"; }

std::string Saved(WatchCookies& cookies) {
  const std::filesystem::path file = velthorn::testing::ScratchPath(u8"watch-cookies-test.txt");
  std::filesystem::remove(file);
  std::string problem;
  EXPECT_TRUE(cookies.Save(file.string(), problem)) << problem;
  std::string text;
  {
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(file);
  std::filesystem::remove(file.string() + ".lock");
  return text;
}

TEST(WatchCookies, TheJarKeepsOnlyWhatForumsSet) {
  WatchCookies cookies;
  std::string problem;
  ASSERT_TRUE(cookies.AddFile("bbs.example\tFALSE\t/\tFALSE\t0\tauth\tgiven\n"
                              "bbs.example\tFALSE\t/\tFALSE\t0\tsid\told\n",
                              CookieSource::Given, problem))
      << problem;
  ASSERT_TRUE(cookies.AddFile("bbs.example\tFALSE\t/\tFALSE\t0\tkept\t1\n", CookieSource::Kept, problem)) << problem;
  EXPECT_EQ(cookies.LineFor("http://bbs.example/t.html"), "auth=given; sid=old; kept=1");
  // The forum renews the session: its cookie is sent in place of the one given.
  cookies.TakeResponse("http://bbs.example/t.html", Response("Set-Cookie: sid=new; path=/\r\n"));
  EXPECT_EQ(cookies.LineFor("http://bbs.example/t.html"), "auth=given; kept=1; sid=new");
  const std::string jar = Saved(cookies);
  EXPECT_NE(jar.find("\tkept\t1\n"), std::string::npos) << jar;
  EXPECT_NE(jar.find("\tsid\tnew\n"), std::string::npos) << jar;
  EXPECT_EQ(jar.find("given"), std::string::npos) << jar;
  EXPECT_EQ(jar.find("old"), std::string::npos) << jar;
}

TEST(WatchCookies, AGivenCookieLineGoesFirstToEveryAddressAndIsNeverWritten) {
  WatchCookies cookies;
  std::string problem;
  ASSERT_TRUE(cookies.AddFile("Cookie: mine=1; also=2\n", CookieSource::Given, problem)) << problem;
  cookies.TakeResponse("http://bbs.example/", Response("Set-Cookie: set=1\r\n"));
  EXPECT_EQ(cookies.LineFor("http://bbs.example/"), "mine=1; also=2; set=1");
  EXPECT_EQ(cookies.LineFor("http://elsewhere.example/"), "mine=1; also=2");
  EXPECT_EQ(Saved(cookies).find("mine"), std::string::npos);
}

}  // namespace
}  // namespace velthorn::watch
