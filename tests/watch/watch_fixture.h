// What the watch tests share: the local forum server's watched threads (pages that grow and
// roll over on request), their addresses, and temporary state files.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/test_server.h"

class WatchFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Ready()); }
  // Removes what FreshPath named, and the locks beside.
  void TearDown() override;

  // Shapes watched thread `id` (no id starts with 1): "pages=2&posts=3" and the other
  // settings of the server's /watch/set.
  void SetThread(int id, const std::string& settings);
  // How many requests for pages of watched thread `id` the server had since it was last set.
  int Requests(int id);
  // The first page's address of watched thread `id`, with "-1" where the page number stands.
  std::string ThreadUrl(int id) const;
  std::string PageUrl(int id, int page) const;
  // A fresh path in the test's temporary folder (nothing there yet), removed after the test.
  std::string FreshPath(const std::string& name) const;

  velthorn::testing::TestServer& server_ = velthorn::testing::TestServer::Shared();

 private:
  mutable std::vector<std::string> freshPaths_;
};

// The TSV line of post `index` (from 0) of page `page` of watched thread `id`, printed as
// thread `number`: the cells the forum server gives that post, its id, page and address.
std::string PostLine(int number, int id, int page, int index);

// Each thread is printed as soon as it is done: the round's output in the order the threads
// were given, for the tests that look at more than one. The document's threads by number, or
// by their place in `names`; tab-separated lines likewise by their first field, each
// thread's lines in their order.
nlohmann::json InGivenOrder(nlohmann::json report, const std::vector<std::string>& names = {});
std::string InGivenOrder(const std::string& tsv, const std::vector<std::string>& names = {});

// The whole content of a file; empty when there is none.
std::string FileContent(const std::string& path);

// The entry of the thread of first-page address `address` in a state file, as JSON; null
// when the file or the entry is not there.
nlohmann::json StateEntry(const std::string& stateFile, const std::string& address);

// The lines of a text, without their line breaks.
std::vector<std::string> Lines(const std::string& text);

// The floor cells of watch's tab-separated lines (the field after the thread's number), in order.
std::vector<std::string> Floors(const std::string& tsv);

// What the server's Discuz! board shows as floors `from` to `to`: 楼主, 沙发, 板凳, 地板, then "N#".
std::vector<std::string> FloorRange(int from, int to);
