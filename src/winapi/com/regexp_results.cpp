// Match collection, match and SubMatches objects over shared match offsets. A text they give
// is a stretch of the shared subject, never a copy. A match (or SubMatches) object that its
// caller has let go of is used again for the next one asked for: nobody can tell it from a
// new one, and a run over many matches then makes two objects in all.
#include "winapi/com/regexp_results.h"

#include <algorithm>
#include <limits>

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

// The text of one group (0: the whole match) as a stretch of the subject.
Variant GroupText(const std::shared_ptr<const engine::MatchResults>& results, std::size_t match, int group) {
  const std::size_t start = results->Start(match, group);
  return Variant::Slice(results->SharedSubject(), start, results->End(match, group) - start);
}

// The object in `slot` again when only the slot holds it, else a new one; either way set to
// `match`.
template <typename Object>
const std::shared_ptr<Object>& ObjectFor(std::shared_ptr<Object>& slot, const std::shared_ptr<const engine::MatchResults>& results,
                                         std::size_t match) {
  if (slot && slot.use_count() == 1) {
    slot->SetMatch(match);
  } else {
    slot = std::make_shared<Object>(results, match);
  }
  return slot;
}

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
      : results_(std::move(results)), match_(match) {}
  void SetMatch(std::size_t match) { match_ = match; }

 protected:
  std::size_t ItemCount() const override { return static_cast<std::size_t>(results_->GroupCount()); }

  // A group that took no part in the match gives the empty Variant.
  Variant ItemAt(std::size_t index) override {
    const int group = static_cast<int>(index) + 1;
    if (!results_->Participated(match_, group)) return Variant();
    return GroupText(results_, match_, group);
  }

 private:
  std::shared_ptr<const engine::MatchResults> results_;
  std::size_t match_;
};

class MatchObject final : public ReadOnlyObject {
 public:
  MatchObject(std::shared_ptr<const engine::MatchResults> results, std::size_t match)
      : results_(std::move(results)), match_(match) {}
  void SetMatch(std::size_t match) { match_ = match; }

  bool GetPropertyById(MemberId id, std::span<const Variant> arguments, Variant& result) override {
    if (!arguments.empty()) return false;
    switch (id) {
      case kValue: result = GroupText(results_, match_, 0); return true;
      case kFirstIndex: result = CountVariant(results_->Start(match_, 0)); return true;
      case kLength: result = CountVariant(results_->End(match_, 0) - results_->Start(match_, 0)); return true;
      case kSubMatches:
        result = Variant(std::shared_ptr<DispatchObject>(ObjectFor(groups_, results_, match_)));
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
  std::shared_ptr<const engine::MatchResults> results_;
  std::size_t match_;
  std::shared_ptr<SubMatchesObject> groups_;
};

class MatchCollectionObject final : public CollectionObject {
 public:
  explicit MatchCollectionObject(std::shared_ptr<const engine::MatchResults> results) : results_(std::move(results)) {}

 protected:
  std::size_t ItemCount() const override { return results_->MatchCount(); }
  Variant ItemAt(std::size_t index) override {
    return Variant(std::shared_ptr<DispatchObject>(ObjectFor(spare_, results_, index)));
  }

 private:
  std::shared_ptr<const engine::MatchResults> results_;
  std::shared_ptr<MatchObject> spare_;
};

}  // namespace

std::shared_ptr<DispatchObject> CreateMatchCollection(std::shared_ptr<const engine::MatchResults> results) {
  return std::make_shared<MatchCollectionObject>(std::move(results));
}

}  // namespace com
