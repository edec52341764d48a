// The reader follows the document's events through its fixed shape (the document, its
// threads, an entry, its reported posts) and skips members it does not know, so that a
// file of any size is read in one pass without a tree of it in memory. Anything that does
// not fit is refused rather than overwritten, so that a mistyped --state never destroys
// somebody's file.
#include "watch/state_document.h"

#include <climits>
#include <iterator>
#include <string_view>
#include <utility>
#include <nlohmann/json.hpp>

#include "watch/shown_address.h"

namespace velthorn::watch {

namespace {

constexpr int kFirstVersion = 1;  // posts kept by their four cells
using Json = nlohmann::json;

// The parser's events come down to three moves, Scalar, Open and Close, which take where_ from one
// state to the next. An event first leaves its payload in number_, boolean_ or string_, and the
// move then decides by where_ and the last key what to do with it. A handler that returns false
// stops the parse, with the reason in problem_.
class StateReader final : public nlohmann::json_sax<Json> {
 public:
  explicit StateReader(WatchState& state) : state_(state) {}

  // After a whole document was read: why it is not a state, or the empty text.
  std::string Verdict() const {
    // The version is judged only after the whole document because JSON members come in any order,
    // so "threads" may be read before it. An empty versionText_ with no version_ means that the
    // naming member never came, which makes it a foreign file rather than one of another version.
    if (!version_ && versionText_.empty()) return "it is not a velthorn-cli watch state file";
    // A version that is no usable number leaves version_ unset but its text filled, so -1 or "3"
    // in quotes is reported as another version, with that text in the brackets.
    if (!version_ || *version_ < kFirstVersion || *version_ > kStateVersion) {
      return "it is a watch state of another version (" + versionText_ + ")";
    }
    if (!threadsRead_) return "it has no threads";
    // The first version knew posts only by their cells.
    if (*version_ == kFirstVersion && !firstWithIds_.empty()) return Damaged(firstWithIds_);
    return {};
  }
  const std::string& Problem() const { return problem_; }

  bool null() override {
    if (where_ == Where::TopValue && topKey_ == TopKey::Version) versionText_ = "null";
    return Scalar(Value::Null);
  }
  bool boolean(bool value) override {
    if (where_ == Where::TopValue && topKey_ == TopKey::Version) versionText_ = value ? "true" : "false";
    boolean_ = value;
    return Scalar(Value::Boolean);
  }
  // The parser hands over non-negative integers as unsigned, so only negative ones arrive here.
  // Value::Other makes them unfit for the known members, which take a number only as
  // Value::Number.
  bool number_integer(number_integer_t value) override {
    if (where_ == Where::TopValue && topKey_ == TopKey::Version) versionText_ = std::to_string(value);
    return Scalar(Value::Other);
  }
  bool number_unsigned(number_unsigned_t value) override {
    number_ = value;
    if (where_ == Where::TopValue && topKey_ == TopKey::Version) {
      versionText_ = std::to_string(value);
      // Without the limit the cast would wrap: 4294967297 would become 1 and pass for the first
      // version. Above INT_MAX only the text is kept, and Verdict reports it.
      if (value <= INT_MAX) version_ = static_cast<int>(value);
    }
    return Scalar(Value::Number);
  }
  // Numbers with a fraction or exponent come here, and so do integers too large for 64 bits. The
  // text is kept as it stands in the file, so the message shows it unrounded.
  bool number_float(number_float_t, const string_t& text) override {
    if (where_ == Where::TopValue && topKey_ == TopKey::Version) versionText_ = text;
    return Scalar(Value::Other);
  }
  bool string(string_t& text) override {
    // Dumped as JSON, the text keeps its quotes, which tells the string "3" from the number 3 in
    // the message.
    if (where_ == Where::TopValue && topKey_ == TopKey::Version) versionText_ = Json(text).dump();
    // The pointer is good only during this event, so Scalar must use the text or move it out
    // before returning.
    string_ = &text;
    return Scalar(Value::String);
  }
  // JSON text has no binary values; the parser's interface demands the handler all the same.
  bool binary(binary_t&) override { return Scalar(Value::Other); }

  bool start_object(std::size_t) override { return Open(Value::Object); }
  bool start_array(std::size_t) override { return Open(Value::Array); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& name) override {
    // Keys inside a value being passed over must not touch topKey_, address_ or entryKey_, which
    // belong to the level outside it.
    if (skipping_ > 0) return true;
    switch (where_) {
      case Where::Top:
        topKey_ = name == kStateFormatKey ? TopKey::Version : name == "threads" ? TopKey::Threads : TopKey::Other;
        where_ = Where::TopValue;
        return true;
      case Where::Threads:
        address_ = AddressWithoutPassword(name);
        where_ = Where::EntryStart;
        return true;
      case Where::Entry:
        entryKey_ = EntryKeyOf(name);
        where_ = Where::EntryValue;
        return true;
      default: return Fail("it is not a velthorn-cli watch state file");
    }
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    // A reason already given by a handler is more exact than this one, so it stays.
    if (problem_.empty()) problem_ = "it is not valid JSON";
    return false;
  }

 private:
  // Each state says what may come next. TopValue and EntryValue follow a key and wait for its
  // value, EntryStart waits for the object of an entry, and Cells and UnnotifiedPost are inside
  // the array of one post.
  enum class Where {
    Start, Top, TopValue, Threads, EntryStart, Entry, EntryValue, Reported, Cells, Unnotified, UnnotifiedPost, Done
  };
  enum class TopKey { Version, Threads, Other };
  enum class EntryKey {
    LastPage, LastPageAddress, Reported, FailedRounds, FailureAlerted, Layout, Unnotified, Warned, LastRound,
    ETag, LastModified, PagerThere, RetryAt, LimitedRounds, Other
  };
  enum class Value { Null, Number, Boolean, String, Object, Array, Other };

  // The members of an entry by their names; any other is passed over.
  static EntryKey EntryKeyOf(std::string_view name) {
    // These are the names StateDocument writes. A name changed on one side only would be read as
    // Other and its value dropped without a message, or, for a required member, the entry refused
    // as damaged.
    static constexpr std::pair<std::string_view, EntryKey> kKeys[] = {
        {"lastPage", EntryKey::LastPage},         {"lastPageAddress", EntryKey::LastPageAddress},
        {"reported", EntryKey::Reported},         {"failedRounds", EntryKey::FailedRounds},
        {"failureAlerted", EntryKey::FailureAlerted}, {"layout", EntryKey::Layout},
        {"unnotified", EntryKey::Unnotified},     {"warned", EntryKey::Warned},
        {"lastRound", EntryKey::LastRound},       {"etag", EntryKey::ETag},
        {"lastModified", EntryKey::LastModified}, {"pagerThere", EntryKey::PagerThere},
        {"retryAt", EntryKey::RetryAt},           {"limitedRounds", EntryKey::LimitedRounds},
    };
    for (const auto& [known, key] : kKeys) {
      if (name == known) return key;
    }
    return EntryKey::Other;
  }

  static std::string Damaged(const std::string& address) { return "the entry of " + address + " is damaged"; }

  bool Fail(std::string problem) {
    problem_ = std::move(problem);
    return false;
  }
  bool FailEntry() { return Fail(Damaged(address_)); }

  // A member this reader does not know: its value is passed over, however deep.
  bool Skip(Value value, Where then) {
    // Open adds one for each nested value and Close takes one off, while where_ already holds the
    // state to go on from. For [1, {"y": 2}] skipping_ goes 1, 2, 1, 0, and the next key is then
    // read as usual.
    if (value == Value::Object || value == Value::Array) skipping_ = 1;
    where_ = then;
    return true;
  }

  bool Scalar(Value value) {
    if (skipping_ > 0) return true;
    switch (where_) {
      case Where::Start: return Fail("it is not a velthorn-cli watch state file");
      case Where::TopValue:
        // Only an object counts as the threads, so a null or a number here ends in "it has no
        // threads".
        if (topKey_ == TopKey::Threads) threadsRead_ = false;
        where_ = Where::Top;
        return true;
      case Where::EntryValue: return EntryScalar(value);
      case Where::Reported:
        if (value != Value::String) return FailEntry();
        // A string directly in the list is a post known by its id; one known by its cells is an
        // array and goes through Open instead. The address is noted for Verdict, as the version
        // may not be known yet.
        entry_.Reported.Add(*string_);
        if (firstWithIds_.empty()) firstWithIds_ = address_;
        return true;
      case Where::Cells:
        // The check comes before the write, so a cell too many is refused and never stored past
        // the end of cells_. Too few are caught in Close.
        if (value != Value::String || cellCount_ == cells_.size()) return FailEntry();
        cells_[cellCount_++] = std::move(*string_);
        return true;
      // A post the notification was not told: its id, then its four cells.
      case Where::UnnotifiedPost:
        // cellCount_ counts the id as well: at 0 the string is the id, and at n it is cell n - 1.
        // With four cells the counts 0 to 4 are accepted, and a sixth string is refused.
        if (value != Value::String || cellCount_ > cells_.size()) return FailEntry();
        if (cellCount_ == 0) {
          pendingId_ = KeptId(*string_);
        } else {
          cells_[cellCount_ - 1] = std::move(*string_);
        }
        ++cellCount_;
        return true;
      case Where::EntryStart: return FailEntry();
      default: return Fail("it is not a velthorn-cli watch state file");
    }
  }

  bool EntryScalar(Value value) {
    // A scalar is a whole value, so the entry's next key may follow whichever member this was.
    where_ = Where::Entry;
    switch (entryKey_) {
      case EntryKey::LastPage:
        // Pages count from 1, so 0 is refused, while null says that no last page is known. The
        // upper limit keeps the cast to a signed number from turning negative.
        if (value == Value::Number && number_ >= 1 && number_ <= static_cast<number_unsigned_t>(LLONG_MAX)) {
          entry_.LastPage = static_cast<long long>(number_);
        } else if (value == Value::Null) {
          entry_.LastPage.reset();
        } else {
          return FailEntry();
        }
        // The bit says that the member was there, even as null; Close needs it to tell a null page
        // from a missing one.
        seen_ |= kSeenLastPage;
        return true;
      case EntryKey::LastPageAddress:
        if (value != Value::String) return FailEntry();
        entry_.LastPageAddress = std::move(*string_);
        seen_ |= kSeenLastPageAddress;
        return true;
      case EntryKey::FailedRounds: return TakeCount(value, entry_.FailedRounds);
      case EntryKey::RetryAt: return TakeCount(value, entry_.Terms.Edit().RetryAt);
      case EntryKey::LimitedRounds: return TakeCount(value, entry_.Terms.Edit().LimitedRounds);
      case EntryKey::ETag: return TakeValidator(value, entry_.Terms.Edit().ETag);
      case EntryKey::LastModified: return TakeValidator(value, entry_.Terms.Edit().LastModified);
      case EntryKey::PagerThere:
        if (value != Value::Boolean) return FailEntry();
        entry_.Terms.Edit().PagerThere = boolean_;
        return true;
      case EntryKey::FailureAlerted:
        if (value != Value::Boolean) return FailEntry();
        entry_.FailureAlerted = boolean_;
        return true;
      case EntryKey::Layout:
        if (value != Value::String) return FailEntry();
        entry_.Layout = posts::NumberOfBuiltInLayout(*string_);
        return true;
      case EntryKey::LastRound:
        if (value != Value::Number || number_ > static_cast<number_unsigned_t>(LLONG_MAX)) return FailEntry();
        entry_.LastRound = static_cast<long long>(number_);
        return true;
      case EntryKey::Warned:
        if (value != Value::String) return FailEntry();
        // An empty text leaves the member as a new entry has it, which matches the writer, who
        // leaves an empty one out.
        if (!string_->empty()) entry_.Warned.Edit() = std::move(*string_);
        return true;
      case EntryKey::Reported:
      // These two are lists, so a scalar, null included, damages the entry. An empty list has to
      // be written as [].
      case EntryKey::Unnotified: return FailEntry();
      case EntryKey::Other: return true;
    }
    return true;
  }

  bool TakeCount(Value value, long long& count) {
    // Zero is allowed, unlike for a page. Negative and fractional numbers arrive as Value::Other
    // and are refused by the first test.
    if (value != Value::Number || number_ > static_cast<number_unsigned_t>(LLONG_MAX)) return FailEntry();
    count = static_cast<long long>(number_);
    return true;
  }

  bool TakeValidator(Value value, std::string& validator) {
    // A validator that is too long is refused with its entry, and so with the whole document; it
    // is not cut, since a shortened one would no longer be the value the server gave.
    if (value != Value::String || string_->size() > kMaxValidatorBytes) return FailEntry();
    validator = std::move(*string_);
    return true;
  }

  bool Open(Value value) {
    if (skipping_ > 0) {
      ++skipping_;
      return true;
    }
    switch (where_) {
      case Where::Start:
        if (value != Value::Object) return Fail("it is not a velthorn-cli watch state file");
        where_ = Where::Top;
        return true;
      case Where::TopValue:
        if (topKey_ == TopKey::Threads && value == Value::Object) {
          threadsRead_ = true;
          where_ = Where::Threads;
          return true;
        }
        // Threads given as an array are passed over like an unknown member, and Verdict then
        // reports that there are none.
        if (topKey_ == TopKey::Threads) threadsRead_ = false;
        if (topKey_ == TopKey::Version) versionText_ = value == Value::Object ? "an object" : "an array";
        return Skip(value, Where::Top);
      case Where::EntryStart:
        if (value != Value::Object) return FailEntry();
        // Close moved the previous entry out, so a new one is needed here: members absent from
        // this entry must have their defaults, not leftovers, and seen_ must not count the last
        // entry's members.
        entry_ = ThreadEntry();
        seen_ = 0;
        where_ = Where::Entry;
        return true;
      case Where::EntryValue:
        // Unknown members are passed over before the array test, so an object is fine for them and
        // not for a known member.
        if (entryKey_ == EntryKey::Other) return Skip(value, Where::Entry);
        if (value != Value::Array) return FailEntry();
        if (entryKey_ == EntryKey::Unnotified) {
          where_ = Where::Unnotified;
          return true;
        }
        // An array is left only for the reported posts here; a known scalar member such as
        // "lastPage" given as an array is refused.
        if (entryKey_ != EntryKey::Reported) return FailEntry();
        seen_ |= kSeenReported;
        where_ = Where::Reported;
        return true;
      case Where::Unnotified:
        if (value != Value::Array) return FailEntry();
        cellCount_ = 0;
        where_ = Where::UnnotifiedPost;
        return true;
      case Where::UnnotifiedPost: return FailEntry();
      case Where::Reported:
        if (value != Value::Array) return FailEntry();
        cellCount_ = 0;
        where_ = Where::Cells;
        return true;
      case Where::Cells: return FailEntry();
      default: return Fail("it is not a velthorn-cli watch state file");
    }
  }

  bool Close() {
    if (skipping_ > 0) {
      --skipping_;
      return true;
    }
    switch (where_) {
      case Where::Top: where_ = Where::Done; return true;
      case Where::Threads: where_ = Where::Top; return true;
      case Where::Entry:
        // All three bits must be set, 1 + 2 + 4 = 7. An entry without "reported" reaches only 3
        // and is refused, while the other members may be missing.
        if (seen_ != (kSeenLastPage | kSeenLastPageAddress | kSeenReported)) return FailEntry();
        // The writer puts addresses in order, so the entries of our own files go in at the end.
        state_.insert_or_assign(state_.end(), std::move(address_), std::move(entry_));
        where_ = Where::Threads;
        return true;
      case Where::Reported:
        entry_.Reported.ShrinkToFit();
        where_ = Where::Entry;
        return true;
      case Where::Unnotified: where_ = Where::Entry; return true;
      case Where::UnnotifiedPost:
        // The id and all the cells must have come, so with four cells the count is 5. An empty
        // array, with a count of 0, is refused too.
        if (cellCount_ != cells_.size() + 1) return FailEntry();
        entry_.Unnotified.push_back({std::move(cells_), std::move(pendingId_)});
        // The cells were moved into the post, so the next one starts from fresh ones.
        cells_ = posts::PostCells();
        where_ = Where::Unnotified;
        return true;
      case Where::Cells:
        if (cellCount_ != cells_.size()) return FailEntry();
        entry_.ReportedCells.push_back(std::move(cells_));
        cells_ = posts::PostCells();
        where_ = Where::Reported;
        return true;
      default: return Fail("it is not a velthorn-cli watch state file");
    }
  }

  static constexpr unsigned kSeenLastPage = 1;
  static constexpr unsigned kSeenLastPageAddress = 2;
  static constexpr unsigned kSeenReported = 4;

  // The state being filled entry by entry. ReadStateDocument gives a local one here, since a
  // refusal halfway leaves the entries read so far in it.
  WatchState& state_;
  std::string problem_;
  Where where_ = Where::Start;
  TopKey topKey_ = TopKey::Other;
  EntryKey entryKey_ = EntryKey::Other;
  std::size_t skipping_ = 0;  // depth of the unknown value being passed over
  std::optional<int> version_;
  std::string versionText_;
  bool threadsRead_ = false;
  std::string address_;
  ThreadEntry entry_;
  unsigned seen_ = 0;
  posts::PostCells cells_;
  std::string pendingId_;
  std::size_t cellCount_ = 0;
  number_unsigned_t number_ = 0;
  bool boolean_ = false;
  string_t* string_ = nullptr;  // the text of the string event being handled
  std::string firstWithIds_;    // the first entry with a post known by its id
};

// The characters of the pieces one after another, as the JSON reader takes its input.
class PieceIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The position is kept outside the iterator because the parser copies its iterators: the copies
  // share it through a pointer, so it must outlive the parse. Current is a view, so a piece's text
  // must last until Next is called again.
  struct Pieces {
    const std::function<std::string_view()>* Next;
    std::string_view Current;
    std::size_t At = 0;
  };

  PieceIterator() = default;  // the end
  // The first piece is fetched at once, so that the iterator can be read, or is known to be at the
  // end, from the start.
  explicit PieceIterator(Pieces* pieces) : pieces_(pieces) { Skip(); }
  const char& operator*() const { return pieces_->Current[pieces_->At]; }
  PieceIterator& operator++() {
    ++pieces_->At;
    Skip();
    return *this;
  }
  // Two iterators are equal when both or neither are at the end. That is enough for the parser,
  // which compares only with the end, but it does not tell two positions apart.
  bool operator==(const PieceIterator& other) const { return AtEnd() == other.AtEnd(); }

 private:
  bool AtEnd() const { return pieces_ == nullptr || pieces_->At >= pieces_->Current.size(); }
  void Skip() {
    // One call and no loop: an empty piece is the end, so a source must not give one in the
    // middle. For "ab" then "c", stepping past b fetches "c", and stepping past c fetches the
    // empty piece.
    if (pieces_ != nullptr && pieces_->At >= pieces_->Current.size()) {
      pieces_->Current = (*pieces_->Next)();
      pieces_->At = 0;
    }
  }
  Pieces* pieces_ = nullptr;
};

}  // namespace

std::string ReadStateDocument(const std::function<std::string_view()>& nextPiece, WatchState& state) {
  // Read into a state of its own, which is moved to the caller's only once the verdict is empty.
  // After a refusal the caller's state is as it was.
  WatchState read;
  StateReader reader(read);
  PieceIterator::Pieces pieces{&nextPiece, {}, 0};
  // The parse also fails on text after the document's closing brace. A true result says only that
  // the JSON and its shape were right; the version and the threads are still to be judged by
  // Verdict.
  if (!Json::sax_parse(PieceIterator(&pieces), PieceIterator(), &reader)) {
    return reader.Problem().empty() ? "it is not valid JSON" : reader.Problem();
  }
  std::string verdict = reader.Verdict();
  if (verdict.empty()) state = std::move(read);
  return verdict;
}

// The whole text is given as one piece and an empty one after it. An empty text is the end at once
// and so is refused as not valid JSON.
std::string ReadStateDocument(std::string_view text, WatchState& state) {
  bool given = false;
  return ReadStateDocument(
      [&]() -> std::string_view {
        if (given) return {};
        given = true;
        return text;
      },
      state);
}

}  // namespace velthorn::watch
