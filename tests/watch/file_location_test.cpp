// Where a name finally leads: through the user's own links, relative and absolute, up and
// down folders, to a file or folders that do not exist yet; and never round a loop.
#include "watch/file_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_path.h"

namespace velthorn::watch {
namespace {

namespace fs = std::filesystem;

class FileLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::weakly_canonical(velthorn::testing::ScratchPath(u8"file-location"));
    fs::remove_all(root_);
    fs::create_directories(root_ / "real" / "inner");
    std::ofstream(root_ / "real" / "file.json") << "{}";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Target(const fs::path& name) {
    std::string problem;
    const std::optional<fs::path> target = FinalTargetOf(name, problem);
    EXPECT_TRUE(target) << problem;
    return target.value_or(fs::path());
  }

  fs::path root_;
};

TEST_F(FileLocation, FollowsTheUsersLinksToWhereTheNameFinallyLeads) {
  fs::create_symlink("real/file.json", root_ / "relative.json");
  fs::create_symlink(root_ / "relative.json", root_ / "chain.json");
  fs::create_directory_symlink(root_ / "real" / "inner", root_ / "folder");
  fs::create_symlink("../file.json", root_ / "real" / "inner" / "up.json");
  fs::create_symlink("real/missing.json", root_ / "dangling.json");
  EXPECT_EQ(Target(root_ / "real" / "file.json"), root_ / "real" / "file.json");
  EXPECT_EQ(Target(root_ / "relative.json"), root_ / "real" / "file.json");
  EXPECT_EQ(Target(root_ / "chain.json"), root_ / "real" / "file.json");
  EXPECT_EQ(Target(root_ / "folder" / "up.json"), root_ / "real" / "file.json");
  EXPECT_EQ(Target(root_ / "folder" / ".." / "file.json"), root_ / "real" / "file.json") << "the real folder's parent";
  EXPECT_EQ(Target(root_ / "dangling.json"), root_ / "real" / "missing.json");
  EXPECT_EQ(Target(root_ / "new" / "deeper" / "state.json"), root_ / "new" / "deeper" / "state.json");
  const fs::path before = fs::current_path();
  fs::current_path(root_);
  EXPECT_EQ(Target("relative.json"), root_ / "real" / "file.json");
  fs::current_path(before);
}

TEST_F(FileLocation, LinksRoundALoopAreRefused) {
  fs::create_symlink(root_ / "b.json", root_ / "a.json");
  fs::create_symlink(root_ / "a.json", root_ / "b.json");
  std::string problem;
  EXPECT_FALSE(FinalTargetOf(root_ / "a.json", problem));
  EXPECT_EQ(problem, "its links lead round in a loop");
}

}  // namespace
}  // namespace velthorn::watch
