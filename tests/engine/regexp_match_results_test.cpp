// The matches of a run kept as offsets: appended one at a time, and joined from the parts of
// a line-parallel run by taking their storage over, whatever their sizes against the blocks
// the offsets lie in; read in order (with the place of the last read kept) and at random.
#include "engine/regexp_match_results.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <vector>

namespace engine {
namespace {

// Match `match` of the joined run: the whole match from 10 * match to 10 * match + 5, its one
// group from 10 * match + 1 to 10 * match + 3, or unset for every third match.
void AppendMatch(MatchResults& results, std::size_t match) {
  const std::size_t offsets[4] = {10 * match, 10 * match + 5, match % 3 == 0 ? MatchResults::kUnset : 10 * match + 1,
                                  match % 3 == 0 ? MatchResults::kUnset : 10 * match + 3};
  results.Append(offsets);
}

void ExpectMatch(const MatchResults::Match& found, std::size_t match) {
  ASSERT_EQ(found.Start(0), 10 * match);
  ASSERT_EQ(found.End(0), 10 * match + 5);
  ASSERT_EQ(found.Participated(1), match % 3 != 0);
  if (match % 3 != 0) ASSERT_EQ(found.Start(1), 10 * match + 1);
}

TEST(MatchResults, PartsJoinedByTakingTheirStorageOverReadAsOneRun) {
  auto subject = std::make_shared<const UnitString>(std::u16string(100000, u'x'));
  // Parts of sizes below, at and beyond a block of offsets, an empty one among them.
  const std::vector<std::size_t> sizes = {1500, 0, 1024, 7, 3000, 1};
  MatchResults joined(subject, 1);
  std::size_t total = 0;
  for (std::size_t size : sizes) {
    MatchResults part(subject, 1);
    for (std::size_t match = total; match < total + size; ++match) AppendMatch(part, match);
    part.LinearSearches = 1;
    joined.AppendAll(std::move(part));
    total += size;
  }
  // Matches appended after the join follow the parts.
  for (std::size_t match = total; match < total + 2000; ++match) AppendMatch(joined, match);
  total += 2000;
  ASSERT_EQ(joined.MatchCount(), total);
  EXPECT_EQ(joined.LinearSearches, sizes.size() - 1);  // the empty part is not taken over
  std::size_t block = 0;
  for (std::size_t match = 0; match < total; ++match) ExpectMatch(joined.At(match, block), match);
  std::mt19937 random(936);
  for (int read = 0; read < 5000; ++read) {
    const std::size_t match = random() % total;
    ExpectMatch(joined.At(match, block), match);
    ExpectMatch(joined.At(match), match);
  }
  EXPECT_EQ(joined.Text(4, 0), std::u16string(5, u'x'));
  EXPECT_EQ(joined.Text(3, 1), u"");
}

}  // namespace
}  // namespace engine
