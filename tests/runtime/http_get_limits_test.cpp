// The start-up GET's limits: the defaults, and the shorter ones a program is told
// (--first-page-limits).
#include "runtime/http_get_limits.h"

#include <gtest/gtest.h>

namespace velthorn {
namespace {

using std::chrono::milliseconds;

TEST(HttpGetLimits, AShorterValueOnlyEverShortensThem) {
  const HttpGetLimits defaults;
  EXPECT_EQ(defaults.Connect, milliseconds(60000));
  EXPECT_EQ(defaults.Receive, milliseconds(30000));
  EXPECT_EQ(defaults.Total, milliseconds(120000));
  struct Case {
    const char* Value;
    bool Taken;
    milliseconds Connect{}, Receive{}, Total{};
  };
  const Case cases[] = {
      {"2000,1000,3000", true, milliseconds(2000), milliseconds(1000), milliseconds(3000)},
      // Longer than the default: the default stays.
      {"90000,1000,500000", true, milliseconds(60000), milliseconds(1000), milliseconds(120000)},
      // Not three positive numbers: no limits at all.
      {"", false},
      {"1000,1000", false},
      {"1000,1000,1000,", false},
      {"1000,0,1000", false},
      {"1000,-5,1000", false},
      {"1s,1000,1000", false},
  };
  for (const Case& test : cases) {
    const std::optional<HttpGetLimits> limits = ShortenedHttpGetLimits(test.Value);
    ASSERT_EQ(limits.has_value(), test.Taken) << test.Value;
    if (!limits) continue;
    EXPECT_EQ(limits->Connect, test.Connect) << test.Value;
    EXPECT_EQ(limits->Receive, test.Receive) << test.Value;
    EXPECT_EQ(limits->Total, test.Total) << test.Value;
  }
}

}  // namespace
}  // namespace velthorn
