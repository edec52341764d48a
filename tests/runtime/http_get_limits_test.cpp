// The start-up GET's limits: the defaults, and the shorter ones that tests name.
#include "runtime/http_get_limits.h"

#include <gtest/gtest.h>

namespace velthorn {
namespace {

using std::chrono::milliseconds;

TEST(HttpGetLimits, TheTestVariableOnlyEverShortensThem) {
  struct Case {
    const char* Value;
    milliseconds Connect, Receive, Total;
  };
  const Case cases[] = {
      {nullptr, milliseconds(60000), milliseconds(30000), milliseconds(120000)},
      {"2000,1000,3000", milliseconds(2000), milliseconds(1000), milliseconds(3000)},
      // Longer than the default: the default stays.
      {"90000,1000,500000", milliseconds(60000), milliseconds(1000), milliseconds(120000)},
      // Not three positive numbers: as if unset.
      {"", milliseconds(60000), milliseconds(30000), milliseconds(120000)},
      {"1000,1000", milliseconds(60000), milliseconds(30000), milliseconds(120000)},
      {"1000,1000,1000,", milliseconds(60000), milliseconds(30000), milliseconds(120000)},
      {"1000,0,1000", milliseconds(60000), milliseconds(30000), milliseconds(120000)},
      {"1000,-5,1000", milliseconds(60000), milliseconds(30000), milliseconds(120000)},
      {"1s,1000,1000", milliseconds(60000), milliseconds(30000), milliseconds(120000)},
  };
  for (const Case& test : cases) {
    const HttpGetLimits limits = HttpGetLimitsFrom(test.Value);
    const char* shown = test.Value == nullptr ? "(unset)" : test.Value;
    EXPECT_EQ(limits.Connect, test.Connect) << shown;
    EXPECT_EQ(limits.Receive, test.Receive) << shown;
    EXPECT_EQ(limits.Total, test.Total) << shown;
  }
}

}  // namespace
}  // namespace velthorn
