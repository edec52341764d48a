// The class of the run, registered from before the first case of the program to after its
// last.
#include <gtest/gtest.h>

#include <memory>

#include "support/regexp_engine_of_the_run.h"

namespace {

class RegExpClassEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { class_ = std::make_unique<velthorn::testing::RegExpClassOfTheRun>(); }
  void TearDown() override { class_.reset(); }

 private:
  std::unique_ptr<velthorn::testing::RegExpClassOfTheRun> class_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new RegExpClassEnvironment);

}  // namespace
