// OnMainWindowCreated with the recording double: what the six edit boxes hold for a table
// of configurations and first pages, and that the start-up goes on with what the boxes hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "support/recording_window.h"

namespace velthorn {
namespace {

const Text kDirectory = "/opt/velthorn";
const Text kConfigFile = kDirectory + "\\\xC5\xE4\xD6\xC3.ini";  // \配置.ini
const Text kSection1 = "\xCC\xFB\xD7\xD3\x31";                   // 帖子1
const Text kKey1 = "\xCD\xF8\xD6\xB7\x31";                       // 网址1
const Text kSection2 = "\xCC\xFB\xD7\xD3\x32";                   // 帖子2
const Text kKey2 = "\xCD\xF8\xD6\xB7\x32";                       // 网址2

struct DiscoveryCase {
  const char* Name;
  Text Address1;  // empty: the key is missing
  ByteBuffer Page1;
  Text Address2;
  ByteBuffer Page2;
  std::vector<Text> Boxes;  // 编辑框1 to 编辑框6 afterwards
};

void PrintTo(const DiscoveryCase& c, std::ostream* out) { *out << c.Name; }

class ThreadDiscovery : public testing::TestWithParam<DiscoveryCase> {};

TEST_P(ThreadDiscovery, LeavesAddressesMarkersAndLastPagesInTheEditBoxes) {
  const DiscoveryCase& c = GetParam();
  RecordingWindow window;
  window.Directory = kDirectory;
  if (!c.Address1.empty()) window.IniValues[{kConfigFile, kSection1, kKey1}] = c.Address1;
  if (!c.Address2.empty()) window.IniValues[{kConfigFile, kSection2, kKey2}] = c.Address2;
  if (!c.Address1.empty()) window.Pages[c.Address1] = c.Page1;
  if (!c.Address2.empty()) window.Pages[c.Address2] = c.Page2;
  ScopedWindowOperations current(window);

  OnMainWindowCreated();

  const ControlId boxes[] = {ControlId::编辑框1, ControlId::编辑框2, ControlId::编辑框3,
                             ControlId::编辑框4, ControlId::编辑框5, ControlId::编辑框6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(window.ControlTexts[boxes[i]], c.Boxes[i]) << ControlName(boxes[i]);
  EXPECT_TRUE(window.Rows.empty());
  EXPECT_TRUE(window.MessageBoxes.empty());  // nothing is reported at start
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadDiscovery,
    testing::Values(
        DiscoveryCase{"WorkedExample", "page-1.html", "<p>< 23){</p>", "", "",
                      {"page-1.html", "", "-23", "page-23.html", "-", ""}},
        DiscoveryCase{"MissingConfiguration", "", "", "", "", {"", "", "-", "", "-", ""}},
        DiscoveryCase{"ThePageFieldNotAThreadNumberThatStartsWithOne", "t-17-1.html", "< 23){", "a-1/b-1.html",
                      "< 5){", {"t-17-1.html", "a-1/b-1.html", "-23", "t-17-23.html", "-5", "a-5/b-1.html"}},
        DiscoveryCase{"RightMarkerOnlyBeforeTheLeftOne", "page-1.html", "x){ y < 3 z", "", "",
                      {"page-1.html", "", "-", "page-1.html", "-", ""}},
        DiscoveryCase{"PageNumberTakenAsItStands", "page-1.html", "< 1 2 ){ < 9){", "", "",
                      {"page-1.html", "", "-1 2 ", "page-1 2 .html", "-", ""}},
        DiscoveryCase{"AddressWithoutMinusOneUnchanged", "page.html", "< 4){", "", "",
                      {"page.html", "", "-4", "page.html", "-", ""}},
        DiscoveryCase{"DownloadFailed", "http://127.0.0.1:9/t-1.html", "", "", "",
                      {"http://127.0.0.1:9/t-1.html", "", "-", "http://127.0.0.1:9/t-1.html", "-", ""}},
        DiscoveryCase{"ZeroByteEndsThePage", "t-1.html", ByteBuffer("<b>\0< 4){", 10), "", "",
                      {"t-1.html", "", "-", "t-1.html", "-", ""}},
        DiscoveryCase{"ThreadsAreIndependent", "", "", "/forum/thread-202-1.html", "<i>\xB9\xB2< 4){</i>",
                      {"", "/forum/thread-202-1.html", "-", "", "-4", "/forum/thread-202-4.html"}}),
    [](const testing::TestParamInfo<DiscoveryCase>& info) { return std::string(info.param.Name); });

// A window whose edit boxes keep at most `Room` bytes of what is written into them.
class NarrowBoxes : public RecordingWindow {
 public:
  static constexpr std::size_t Room = 25;
  void WriteControlText(ControlId control, const Text& text) override {
    RecordingWindow::WriteControlText(control, text.substr(0, Room));
  }
};

// What the boxes show is what the start-up goes on with: each thread's page is the one of the
// address its box holds, and the last page's address is made from the boxes' texts.
TEST(ThreadDiscoveryThroughTheBoxes, GoesOnWithWhatTheBoxesHold) {
  NarrowBoxes window;
  window.Directory = kDirectory;
  window.IniValues[{kConfigFile, kSection1, kKey1}] = "/f/thread-202-1.html?from=a-very-long-link";
  window.IniValues[{kConfigFile, kSection2, kKey2}] = "/f/t-305-1.html";
  window.Pages["/f/thread-202-1.html?from"] = "< 4){";  // what box 1 holds: its first 25 bytes
  window.Pages["/f/t-305-1.html"] = "< 12){";
  ScopedWindowOperations current(window);

  OnMainWindowCreated();

  EXPECT_EQ(window.ControlTexts[ControlId::编辑框1], "/f/thread-202-1.html?from");
  EXPECT_EQ(window.ControlTexts[ControlId::编辑框3], "-4");
  EXPECT_EQ(window.ControlTexts[ControlId::编辑框4], "/f/thread-202-4.html?from");
  EXPECT_EQ(window.ControlTexts[ControlId::编辑框5], "-12");
  EXPECT_EQ(window.ControlTexts[ControlId::编辑框6], "/f/t-305-12.html");
  std::vector<std::string> downloads;
  for (const std::string& call : window.Calls) {
    if (call.rfind("HttpGet ", 0) == 0) downloads.push_back(call);
  }
  EXPECT_THAT(downloads, testing::UnorderedElementsAre("HttpGet /f/thread-202-1.html?from", "HttpGet /f/t-305-1.html"));
  EXPECT_TRUE(window.MessageBoxes.empty());
}

}  // namespace
}  // namespace velthorn
