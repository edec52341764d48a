// Match collection, match and SubMatches objects over shared match offsets. A text they give
// is a stretch of the shared subject, never a copy. A match (or SubMatches) object that its
// caller has let go of is used again for the next one asked for: nobody can tell it from a
// new one, and a run over many matches then makes two objects in all.
//
// The objects may be read from several threads at once (the rows of a large page are read
// side by side). Nothing they share changes after the run, and what one reader reuses or
// counts references to is its own: each thread keeps its own spare objects (a thread reuses
// only spares it keeps), and each object refers to the subject through a reference of its
// own, so that the readers of one page never count on the same counter. No thread-local
// object with a destructor is used: MinGW's thread-local storage may be gone when such a
// destructor runs at a thread's end.
#include "winapi/com/regexp_results.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>

#include "winapi/com/member_name.h"

namespace com {

namespace {

Variant CountVariant(std::size_t count) {
  return static_cast<std::int32_t>(std::min<std::size_t>(count, std::numeric_limits<std::int32_t>::max()));
}

// A 0-based index argument within [0, count); false when missing or out of range.
bool TakeIndex(std::span<const Variant> arguments, std::size_t count, std::size_t& index) {
  if (arguments.size() != 1) return false;
  const Variant::Kind kind = arguments[0].kind();
  if (kind != Variant::Kind::Int && kind != Variant::Kind::Double && kind != Variant::Kind::Bool) return false;
  const std::int32_t value = arguments[0].AsInt();
  if (value < 0 || static_cast<std::size_t>(value) >= count) return false;
  index = static_cast<std::size_t>(value);
  return true;
}

// Who is asking: distinct for every thread alive (a thread started later may be given the
// identity of one that has ended, and then takes over what that one kept); never the identity
// of no thread, which marks a free place.
std::thread::id ThisThread() { return std::this_thread::get_id(); }

// A reference of its own to the subject: the same units, kept alive through the shared one,
// counted apart from every other reader's.
std::shared_ptr<const engine::UnitString> OwnReference(const std::shared_ptr<const engine::UnitString>& subject) {
  return std::shared_ptr<const engine::UnitString>(subject.get(), [keep = subject](const engine::UnitString*) {});
}

// One match of a run as a result object sees it: the match's offsets, found once each time
// the object is set to a match, and the subject through a reference of the object's own.
class OneMatch {
 public:
  OneMatch(std::shared_ptr<const engine::MatchResults> results, std::size_t match)
      : results_(std::move(results)), subject_(OwnReference(results_->SharedSubject())), match_(Find(match)) {}
  void Set(std::size_t match) { match_ = Find(match); }

  const engine::MatchResults& Results() const { return *results_; }
  const std::shared_ptr<const engine::MatchResults>& SharedResults() const { return results_; }
  std::size_t Number() const { return number_; }
  const engine::MatchResults::Match& Offsets() const { return match_; }

  // The text of a group (0: the whole match) as a stretch of the subject; the empty Variant
  // for a group that took no part.
  Variant Text(int group) const {
    if (!match_.Participated(group)) return Variant();
    const std::size_t start = match_.Start(group);
    return Variant::Slice(subject_, start, match_.End(group) - start);
  }

 private:
  engine::MatchResults::Match Find(std::size_t match) {
    number_ = match;
    return results_->At(match, block_);
  }

  std::shared_ptr<const engine::MatchResults> results_;
  std::shared_ptr<const engine::UnitString> subject_;
  std::size_t block_ = 0;  // where the last match was found: the next one is near
  std::size_t number_ = 0;
  engine::MatchResults::Match match_;
};

// The object in `spare` again when only the spare holds it, else a new one kept as the spare;
// either way set to `match`. Only the thread that keeps the spare calls it.
template <typename Object>
std::shared_ptr<Object> ObjectFor(std::shared_ptr<Object>& spare, const std::shared_ptr<const engine::MatchResults>& results,
                                  std::size_t match) {
  if (spare && spare.use_count() == 1) {
    spare->SetMatch(match);
  } else {
    spare = std::make_shared<Object>(results, match);
  }
  return spare;
}

constexpr std::size_t kCacheLine = 64;

// Spare objects kept for the threads that read a collection, one a thread, each on a cache
// line of its own: a thread takes a free place on its first read and keeps it (it looks for
// its place from one its address picks, past the places other threads hold); a thread that
// finds every place held makes new objects.
template <typename Object>
class PerThreadSpares {
 public:
  // The object for `match`: the calling thread's spare again where it can be, else a new one.
  std::shared_ptr<Object> For(const std::shared_ptr<const engine::MatchResults>& results, std::size_t match) {
    const std::thread::id me = ThisThread();
    // The identity's bits mixed, since the threads' identities may lie far apart at round
    // distances.
    const std::size_t first =
        static_cast<std::size_t>((static_cast<std::uint64_t>(std::hash<std::thread::id>{}(me)) * 0x9E3779B97F4A7C15ull) >> 58);
    for (std::size_t probe = 0; probe < kPlaces; ++probe) {
      Spare& spare = spares_[(first + probe) % kPlaces];
      std::thread::id holder = spare.Holder.load(std::memory_order_acquire);
      if (holder == me || (holder == std::thread::id() && spare.Holder.compare_exchange_strong(holder, me))) {
        return ObjectFor(spare.Kept, results, match);
      }
    }
    return std::make_shared<Object>(results, match);
  }

 private:
  static constexpr std::size_t kPlaces = 64;  // the shift above keeps 6 bits
  struct alignas(kCacheLine) Spare {
    std::atomic<std::thread::id> Holder{};
    std::shared_ptr<Object> Kept;
  };
  std::array<Spare, kPlaces> spares_;
};

// The numbers of the result objects' members (see MemberId).
enum ResultMember : MemberId { kCount = 1, kItem, kValue, kFirstIndex, kLength, kSubMatches };

struct NamedNumber {
  std::string_view Name;
  ResultMember Number;
};

// The dispatch of the read-only result objects: only property reads exist, each by the
// number of its name.
class ReadOnlyObject : public DispatchObject {
 public:
  bool PutProperty(std::string_view, const Variant&) override { return false; }
  bool CallMethod(std::string_view member, std::span<const Variant> arguments, Variant& result) override {
    return GetProperty(member, arguments, result);
  }
  bool GetProperty(std::string_view member, std::span<const Variant> arguments, Variant& result) final {
    const MemberId id = IdOfName(member);
    return id != kNoMemberId && GetPropertyById(id, arguments, result);
  }
  MemberId IdOfName(std::string_view member) final {
    for (const NamedNumber& named : Members()) {
      if (SameName(member, named.Name)) return named.Number;
    }
    return kNoMemberId;
  }
  bool ReadableSideBySide() const final { return true; }

 protected:
  virtual std::span<const NamedNumber> Members() const = 0;
};

// The members of a collection: "Count", and "Item"(index from 0).
class CollectionObject : public ReadOnlyObject {
 public:
  bool GetPropertyById(MemberId id, std::span<const Variant> arguments, Variant& result) final {
    if (id == kCount && arguments.empty()) {
      result = CountVariant(ItemCount());
      return true;
    }
    std::size_t index = 0;
    if (id == kItem && TakeIndex(arguments, ItemCount(), index)) {
      result = ItemAt(index);
      return true;
    }
    return false;
  }

 protected:
  std::span<const NamedNumber> Members() const final {
    static constexpr NamedNumber kMembers[] = {{"Count", kCount}, {"Item", kItem}};
    return kMembers;
  }
  virtual std::size_t ItemCount() const = 0;
  virtual Variant ItemAt(std::size_t index) = 0;
};

class SubMatchesObject final : public CollectionObject {
 public:
  SubMatchesObject(std::shared_ptr<const engine::MatchResults> results, std::size_t match)
      : match_(std::move(results), match) {}
  void SetMatch(std::size_t match) { match_.Set(match); }

 protected:
  std::size_t ItemCount() const override { return static_cast<std::size_t>(match_.Results().GroupCount()); }
  // A group that took no part in the match gives the empty Variant.
  Variant ItemAt(std::size_t index) override { return match_.Text(static_cast<int>(index) + 1); }

 private:
  OneMatch match_;
};

class MatchObject final : public ReadOnlyObject {
 public:
  MatchObject(std::shared_ptr<const engine::MatchResults> results, std::size_t match)
      : match_(std::move(results), match), maker_(ThisThread()) {}
  void SetMatch(std::size_t match) { match_.Set(match); }

  bool GetPropertyById(MemberId id, std::span<const Variant> arguments, Variant& result) override {
    if (!arguments.empty()) return false;
    const engine::MatchResults::Match& offsets = match_.Offsets();
    switch (id) {
      case kValue: result = match_.Text(0); return true;
      case kFirstIndex: result = CountVariant(offsets.Start(0)); return true;
      case kLength: result = CountVariant(offsets.End(0) - offsets.Start(0)); return true;
      case kSubMatches:
        // The spare is the making thread's; a match read on another thread gives new ones.
        result = Variant(std::shared_ptr<DispatchObject>(
            maker_ == ThisThread() ? ObjectFor(groups_, match_.SharedResults(), match_.Number())
                                   : std::make_shared<SubMatchesObject>(match_.SharedResults(), match_.Number())));
        return true;
      default: return false;
    }
  }

 protected:
  std::span<const NamedNumber> Members() const override {
    static constexpr NamedNumber kMembers[] = {
        {"Value", kValue}, {"FirstIndex", kFirstIndex}, {"Length", kLength}, {"SubMatches", kSubMatches}};
    return kMembers;
  }

 private:
  OneMatch match_;
  std::thread::id maker_;  // the thread that made it, the one that keeps its spare
  std::shared_ptr<SubMatchesObject> groups_;
};

class MatchCollectionObject final : public CollectionObject {
 public:
  explicit MatchCollectionObject(std::shared_ptr<const engine::MatchResults> results) : results_(std::move(results)) {}

 protected:
  std::size_t ItemCount() const override { return results_->MatchCount(); }
  Variant ItemAt(std::size_t index) override {
    return Variant(std::shared_ptr<DispatchObject>(spares_.For(results_, index)));
  }

 private:
  std::shared_ptr<const engine::MatchResults> results_;
  PerThreadSpares<MatchObject> spares_;
};

}  // namespace

std::shared_ptr<DispatchObject> CreateMatchCollection(std::shared_ptr<const engine::MatchResults> results) {
  return std::make_shared<MatchCollectionObject>(std::move(results));
}

}  // namespace com
