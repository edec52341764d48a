// RE2 over the UTF-8 copy. Offsets move between the copy and the UTF-16 subject by walking
// whole characters from a cursor that only moves forward, as the searches of a run do.
#include "engine/regexp_linear_search.h"

#include <re2/re2.h>

#include <algorithm>
#include <numeric>

#include "engine/utf_conversion.h"

namespace engine {

namespace {

// Each of the four terminators is a single UTF-16 unit and none is a surrogate, so testing one
// unit at a time is enough.
bool IsLineTerminator(char16_t unit) { return unit == 0x0A || unit == 0x0D || unit == 0x2028 || unit == 0x2029; }

// The pattern's text is ASCII: the translation writes every other character as \x{...}.
std::string AsciiOf(std::u16string_view pattern) { return std::string(pattern.begin(), pattern.end()); }

// One character of the copy, whole: any character, or a framed terminator.
constexpr const char* kAnyCharacter = "(?s:.)";
// The first alternative refuses "\n", so a frame can only be taken by the second, all three
// characters at once. The scan therefore cannot stop inside a frame.
constexpr const char* kAnyFramedCharacter = "(?:[^\\n]|\\n[\\n\\r\\x{2028}\\x{2029}]\\n)";

}  // namespace

std::unique_ptr<LinearSearch> LinearSearch::Create(const TranslatedPattern& translated, bool ignoreCase) {
  if (!translated.LinearFindsMatches) return nullptr;
  // Both cases need control over where a match may begin: the empty text could match between the
  // bytes of a character, and a framed pattern could start inside a frame.
  const bool withLeadingScan = translated.FramedLines || translated.MatchesEmpty;
  std::string pattern = AsciiOf(translated.LinearPattern);
  if (withLeadingScan) {
    // The lazy scan tries the fewest skipped characters first, so the leftmost match still wins.
    // The added parentheses become group 1 and push the pattern's own groups up by one.
    pattern = std::string(translated.FramedLines ? kAnyFramedCharacter : kAnyCharacter) + "*?(" + pattern + ")";
  }
  return std::unique_ptr<LinearSearch>(new LinearSearch(std::move(pattern), ignoreCase, translated.GroupCount,
                                                        translated.FramedLines, withLeadingScan,
                                                        translated.LinearUsable));
}

LinearSearch::LinearSearch(std::string pattern, bool ignoreCase, int groupCount, bool framedLines, bool withLeadingScan,
                           bool groupsExact)
    : pattern_(std::move(pattern)),
      ignoreCase_(ignoreCase),
      groupCount_(groupCount),
      framedLines_(framedLines),
      withLeadingScan_(withLeadingScan),
      groupsExact_(groupsExact) {}

// The compile is tried once and a refusal is remembered, so later calls return kUnavailable at
// once. kFound here means only that a search can run.
LinearSearch::Outcome LinearSearch::Prepare(std::u16string_view subject) {
  if (!engineTried_) {
    engineTried_ = true;
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingUTF8);
    options.set_case_sensitive(!ignoreCase_);
    options.set_log_errors(false);
    auto engine = std::make_unique<RE2>(pattern_, options);
    // Submatches are read by number, so a different group count would give offsets to the wrong
    // groups; such a pattern counts as refused. With 2 groups and a leading scan, 3 are expected.
    const int expectedGroups = groupCount_ + (withLeadingScan_ ? 1 : 0);
    if (engine->ok() && engine->NumberOfCapturingGroups() == expectedGroups) engine_ = std::move(engine);
  }
  if (!engine_) return Outcome::kUnavailable;
  return PrepareText(subject) ? Outcome::kFound : Outcome::kInvalidSubject;
}

// Defined here, where RE2 is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
LinearSearch::~LinearSearch() = default;

bool LinearSearch::PrepareText(std::u16string_view subject) {
  if (textReady_) return textValid_;
  // Set before converting: a conversion that fails leaves textValid_ false, and every later call
  // returns that without appending to text_ again.
  textReady_ = true;
  text_.reserve(subject.size() + subject.size() / 2);
  if (!framedLines_) {
    textValid_ = AppendUtf8(subject, text_, IllFormed::kRefuse);
    return textValid_;
  }
  std::u16string_view rest(subject);
  while (!rest.empty()) {
    const auto terminator = std::find_if(rest.begin(), rest.end(), IsLineTerminator);
    const std::size_t before = static_cast<std::size_t>(terminator - rest.begin());
    // Cutting at terminators never splits a surrogate pair, so a valid subject stays valid piece
    // by piece.
    if (!AppendUtf8(rest.substr(0, before), text_, IllFormed::kRefuse)) return false;
    if (terminator == rest.end()) break;
    text_ += '\n';
    if (!AppendUtf8(rest.substr(before, 1), text_, IllFormed::kRefuse)) return false;
    text_ += '\n';
    rest.remove_prefix(before + 1);
  }
  textValid_ = true;
  return true;
}

// The bytes of the character that starts at `unit` in the copy (a pair of surrogates is one
// character of four bytes, its second unit none).
std::size_t LinearSearch::UnitBytes(std::u16string_view subject, std::size_t unit) const {
  const char16_t c = subject[unit];
  // A frame adds two bytes to its terminator: "\r" takes 1 + 1 + 1 = 3, U+2028 takes 1 + 3 + 1 =
  // 5. Neither is 4, the size UnitOffsets takes for a surrogate pair.
  if (framedLines_ && IsLineTerminator(c)) return c < 0x80 ? 3 : 5;
  return Utf8BytesAt(subject, unit);
}

std::size_t LinearSearch::ByteOffset(std::u16string_view subject, std::size_t units) {
  // A start before the cursor is still answered correctly, but by walking again from the
  // beginning. For framed "a\rb", unit 2 gives 1 + 3 = byte 4.
  if (units < cursorUnits_) {
    cursorUnits_ = 0;
    cursorBytes_ = 0;
  }
  for (; cursorUnits_ < units; ++cursorUnits_) cursorBytes_ += UnitBytes(subject, cursorUnits_);
  return cursorBytes_;
}

std::vector<std::size_t> LinearSearch::UnitOffsets(std::u16string_view subject,
                                                   const std::vector<std::size_t>& bytes) const {
  std::vector<std::size_t> order(bytes.size());
  std::iota(order.begin(), order.end(), 0);
  // Groups can nest or lie in any order, so the offsets are visited by size and one forward walk
  // serves them all. kUnset is the largest value and sorts last, which is why the loop below can
  // stop at the first one.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bytes[a] < bytes[b]; });
  std::vector<std::size_t> units(bytes.size(), kUnset);
  std::size_t unit = cursorUnits_;
  std::size_t walked = cursorBytes_;
  for (std::size_t index : order) {
    if (bytes[index] == kUnset) break;
    while (walked < bytes[index]) {
      const std::size_t characterBytes = UnitBytes(subject, unit);
      walked += characterBytes;
      unit += characterBytes == 4 ? 2 : 1;
    }
    units[index] = unit;
  }
  return units;
}

LinearSearch::Outcome LinearSearch::Search(std::u16string_view subject, std::size_t start,
                                           std::vector<std::size_t>& offsets) {
  if (const Outcome prepared = Prepare(subject); prepared != Outcome::kFound) return prepared;
  const std::size_t startByte = ByteOffset(subject, start);
  const int first = withLeadingScan_ ? 1 : 0;  // the submatch that is the whole match
  // With 2 groups and a leading scan, 4 submatches are asked for: 0 is scan and match together, 1
  // the match, 2 and 3 the groups. Without the scan there are 3, and 0 is the match.
  const int submatches = first + groupCount_ + 1;
  std::vector<re2::StringPiece> found(static_cast<std::size_t>(submatches));
  const re2::StringPiece text(text_.data(), text_.size());
  // The whole text is passed with a start offset, not a cut copy, so that assertions such as "^"
  // and "\b" still see what comes before the start.
  if (!engine_->Match(text, startByte, text_.size(), withLeadingScan_ ? RE2::ANCHOR_START : RE2::UNANCHORED,
                      found.data(), submatches)) {
    return Outcome::kNoMatch;
  }
  const std::size_t pairs = static_cast<std::size_t>(groupCount_) + 1;
  std::vector<std::size_t> bytes(2 * pairs, kUnset);
  for (std::size_t pair = 0; pair < pairs; ++pair) {
    const re2::StringPiece& piece = found[static_cast<std::size_t>(first) + pair];
    // A null pointer marks a group that took no part. A group that matched the empty text has a
    // pointer and size 0, and gets two equal offsets.
    if (piece.data() == nullptr) continue;
    bytes[2 * pair] = static_cast<std::size_t>(piece.data() - text_.data());
    bytes[2 * pair + 1] = bytes[2 * pair] + piece.size();
  }
  offsets = UnitOffsets(subject, bytes);
  return Outcome::kFound;
}

LinearSearch::Outcome LinearSearch::FindBounds(std::u16string_view subject, std::size_t start,
                                               std::size_t& matchStart, std::size_t& matchEnd) {
  if (const Outcome prepared = Prepare(subject); prepared != Outcome::kFound) return prepared;
  const std::size_t startByte = ByteOffset(subject, start);
  re2::StringPiece match;
  if (!engine_->Match(re2::StringPiece(text_.data(), text_.size()), startByte, text_.size(), RE2::UNANCHORED, &match,
                      1)) {
    return Outcome::kNoMatch;
  }
  const std::size_t at = static_cast<std::size_t>(match.data() - text_.data());
  // Results come back in the order of the input, whatever order they were walked in, so the start
  // is first and the end second.
  const std::vector<std::size_t> units = UnitOffsets(subject, {at, at + match.size()});
  matchStart = units[0];
  matchEnd = units[1];
  return Outcome::kFound;
}

}  // namespace engine
