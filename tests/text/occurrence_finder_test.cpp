// The fast search behind TextFind, TextReplace and TextSplit against the plain
// character-by-character scan, on random texts over bytes that make characters collide:
// second bytes equal to ASCII letters and to 0xA1, lone lead bytes, full-width spaces.
#include "text/occurrence_finder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "text/text_operations.h"

namespace velthorn {
namespace {

// The scan as the text rules state it, one character at a time.
class CharacterByCharacter {
 public:
  CharacterByCharacter(const Text& text, const Text& sought, bool caseInsensitive)
      : text_(text), sought_(sought), caseInsensitive_(caseInsensitive), oneByteCharacter_(text.size(), false) {
    // Stepping by whole characters keeps second bytes out of starts_ and leaves both bytes of a
    // two-byte character marked false. For B0 5B 5B the starts are 0 and 2, and only offset 2 is
    // marked true.
    for (std::size_t offset = 0; offset < text.size(); offset += Length(offset)) {
      starts_.push_back(offset);
      oneByteCharacter_[offset] = Length(offset) == 1;
    }
  }

  // Any byte from 0x80 up takes the next byte with it, whatever that is; a lead byte at the very
  // end counts as one. The answer means something only when offset is the start of a character.
  std::size_t Length(std::size_t offset) const {
    return static_cast<unsigned char>(text_[offset]) >= 0x80 && offset + 1 < text_.size() ? 2 : 1;
  }

  // Start of the character that holds the byte at offset.
  std::size_t CharacterStart(std::size_t offset) const {
    std::size_t start = 0;
    for (std::size_t candidate : starts_) {
      // starts_ is ascending, so the last start not past offset is the answer.
      if (candidate > offset) break;
      start = candidate;
    }
    return start;
  }

  bool MatchesAt(std::size_t offset) const {
    // Callers pass an offset inside the text, so this subtraction cannot wrap around.
    if (text_.size() - offset < sought_.size()) return false;
    for (std::size_t i = 0; i < sought_.size(); ++i) {
      char have = text_[offset + i], want = sought_[i];
      // Only a text byte that is a whole character is folded, so the second byte 0x41 of B0 41
      // never equals 0x61.
      if (caseInsensitive_ && oneByteCharacter_[offset + i]) have = Lower(have), want = Lower(want);
      if (have != want) return false;
    }
    // The match must not end inside a character.
    const std::size_t end = offset + sought_.size();
    // The end of the text is tested by itself because CharacterStart never returns text_.size(),
    // and a match at the very end would be refused.
    return end == text_.size() || CharacterStart(end) == end;
  }

  int Find(int start) const {
    const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
    if (from >= text_.size()) return -1;
    if (sought_.empty()) return 1;
    // A start inside a character moves back to its first byte, so the result can be smaller than
    // start: in "a" D6 D0 with start 3 it is 2.
    for (std::size_t offset = CharacterStart(from); offset < text_.size(); offset += Length(offset)) {
      if (MatchesAt(offset)) return static_cast<int>(offset + 1);
    }
    return -1;
  }

  Text Replace(const Text& replacement, int start, int count) const {
    const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
    if (text_.empty() || sought_.empty() || count == 0 || from >= text_.size()) return text_;
    std::size_t offset = CharacterStart(from);
    Text out = text_.substr(0, offset);
    while (offset < text_.size()) {
      if (count != 0 && MatchesAt(offset)) {
        out += replacement;
        offset += sought_.size();
        // A negative count is never lowered and so never reaches zero, which replaces every
        // occurrence.
        if (count > 0) --count;
      } else {
        out += text_.substr(offset, Length(offset));
        offset += Length(offset);
      }
    }
    return out;
  }

  // sought_ must not be empty, as an empty match would leave offset where it is. A separator at
  // the end adds no empty item, while one at the front does.
  TextList Split() const {
    TextList items;
    std::size_t itemStart = 0, offset = 0;
    while (offset < text_.size()) {
      if (MatchesAt(offset)) {
        items.push_back(text_.substr(itemStart, offset - itemStart));
        offset += sought_.size();
        itemStart = offset;
      } else {
        offset += Length(offset);
      }
    }
    if (itemStart < text_.size()) items.push_back(text_.substr(itemStart));
    return items;
  }

 private:
  static char Lower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte; }

  // Held by reference: both texts must outlive this object.
  const Text& text_;
  const Text& sought_;
  bool caseInsensitive_;
  std::vector<std::size_t> starts_;
  std::vector<bool> oneByteCharacter_;
};

class RandomTexts {
 public:
  explicit RandomTexts(std::string alphabet) : alphabet_(std::move(alphabet)) {}
  Text Make(std::size_t length) {
    Text text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet_[Pick(alphabet_.size())];
    return text;
  }
  // count must be at least 1, since count - 1 is unsigned and would wrap at zero.
  std::size_t Pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

 private:
  std::string alphabet_;
  // The fixed seed makes a failing round come up again on the next run with the same standard
  // library.
  std::mt19937 random_{20261231};
};

TEST(OccurrenceFinder, AgreesWithTheCharacterScanOnShortTexts) {
  RandomTexts random("aA \xA1\xB0[\xD6");
  for (int round = 0; round < 20000; ++round) {
    const Text text = random.Make(random.Pick(12));
    const Text sought = random.Make(1 + random.Pick(3));
    const bool caseInsensitive = random.Pick(2) == 1;
    const CharacterByCharacter reference(text, sought, caseInsensitive);
    // Runs from below 1 to one past the last byte, so both out-of-range sides are met.
    const int start = random.Between(-1, static_cast<int>(text.size()) + 1);
    const int count = random.Between(-2, 3);
    ASSERT_EQ(TextFind(text, sought, start, caseInsensitive), reference.Find(start))
        << testing::PrintToString(text) << " " << testing::PrintToString(sought) << " " << start;
    // TextReplace asks whether case matters and TextFind whether to ignore it, hence the negation.
    ASSERT_EQ(TextReplace(text, sought, "<>", start, count, !caseInsensitive), reference.Replace("<>", start, count))
        << testing::PrintToString(text) << " " << testing::PrintToString(sought) << " " << start << " " << count;
    if (!caseInsensitive) {
      ASSERT_EQ(TextSplit(text, sought), reference.Split())
          << testing::PrintToString(text) << " " << testing::PrintToString(sought);
    }
  }
}

// Long texts over two or three bytes make the quick scan give way to the prefix-table scan.
TEST(OccurrenceFinder, AgreesWithTheCharacterScanAfterManyFalseStarts) {
  // The last literal is in two pieces because a hexadecimal escape would take the letter a as
  // another digit.
  for (const char* alphabet : {"a\xA1", "\xB0\xA1", "aab", "\xA1\xA1" "a"}) {
    RandomTexts random(alphabet);
    for (int round = 0; round < 20; ++round) {
      const Text text = random.Make(20000);
      const Text sought = random.Make(6 + random.Pick(10));
      const CharacterByCharacter reference(text, sought, false);
      ASSERT_EQ(TextFind(text, sought), reference.Find(1)) << alphabet << " " << round;
      ASSERT_EQ(TextReplace(text, sought, "#"), reference.Replace("#", 1, -1)) << alphabet << " " << round;
      ASSERT_EQ(TextSplit(text, sought), reference.Split()) << alphabet << " " << round;
    }
  }
}

TEST(OccurrenceFinder, SuccessiveOccurrencesFromTheEndOfTheLast) {
  const Text text = "ab\xB0" "abab";  // the first "ab" after 0xB0 is its second byte and a 'b'
  OccurrenceFinder finder(text, "ab", false);
  // FindFrom takes and gives zero-based offsets, unlike TextFind. From 2 it passes B0 61 as one
  // character and the lone b at 4, then matches at 5.
  EXPECT_EQ(finder.FindFrom(0), 0u);
  EXPECT_EQ(finder.FindFrom(2), 5u);
  EXPECT_EQ(finder.FindFrom(7), OccurrenceFinder::kNone);
  EXPECT_EQ(finder.FindFrom(99), OccurrenceFinder::kNone);
}

}  // namespace
}  // namespace velthorn
