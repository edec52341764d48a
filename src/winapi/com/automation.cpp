// Variant coercions and the ComObject calls of the POSIX automation layer. An object is
// kept alive by its counted references; the last ComObject or Variant to let go frees it.
#include "winapi/com/automation.h"

#include <algorithm>
#include <cmath>

#include "winapi/com/class_registry.h"
#include "winapi/com/com_apartment.h"

namespace com {

// Variant coercions test which alternative is held and fall back to false, zero or empty. Strings
// are stretches of shared, immutable storage, so copies and slices refer to the same units. A
// ComObject passes member accesses on to its DispatchObject: reads and calls go through Invoke,
// which clears this thread's error text first and turns a failure into the empty Variant, while
// PutProperty clears the text itself and returns false.
bool Variant::AsBool() const {
  if (const bool* value = std::get_if<bool>(&value_)) return *value;
  if (const std::int32_t* value = std::get_if<std::int32_t>(&value_)) return *value != 0;
  if (const double* value = std::get_if<double>(&value_)) return *value != 0.0;
  return false;
}

std::int32_t Variant::AsInt() const {
  if (const std::int32_t* value = std::get_if<std::int32_t>(&value_)) return *value;
  // Automation rounds to the nearest integer, halves to even; out of range gives 0.
  if (const double* value = std::get_if<double>(&value_)) {
    // Halves go to even under the default rounding mode, which nearbyint follows: 2.5 gives 2 and
    // 3.5 gives 4.
    double rounded = std::nearbyint(*value);
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 0;
    // casting it or an out-of-range value would be undefined.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return 0;
    return static_cast<std::int32_t>(rounded);
  }
  // A true bool is -1 in automation (VARIANT_TRUE).
  if (const bool* value = std::get_if<bool>(&value_)) return *value ? -1 : 0;
  return 0;
}

double Variant::AsDouble() const {
  if (const double* value = std::get_if<double>(&value_)) return *value;
  if (const std::int32_t* value = std::get_if<std::int32_t>(&value_)) return *value;
  if (const bool* value = std::get_if<bool>(&value_)) return *value ? -1.0 : 0.0;
  return 0.0;
}

// A null pointer becomes an empty string, so the readers can use Units without a check. The length
// is taken before the pointer is moved away.
Variant::Variant(std::shared_ptr<const engine::UnitString> value) {
  if (!value) value = std::make_shared<const engine::UnitString>();
  const std::size_t length = value->View().size();
  value_ = SharedString{std::move(value), 0, length};
}

// The stretch is clamped to the string: of 10 units, offset 8 with length 5 keeps 2, and offset 12
// gives an empty stretch at 10. Comparing the length with size - offset avoids a sum that could
// overflow.
Variant Variant::Slice(std::shared_ptr<const engine::UnitString> units, std::size_t offset, std::size_t length) {
  Variant slice;
  if (!units) units = std::make_shared<const engine::UnitString>();
  const std::size_t size = units->View().size();
  offset = std::min(offset, size);
  slice.value_ = SharedString{std::move(units), offset, std::min(length, size - offset)};
  return slice;
}

std::u16string Variant::AsString() const { return std::u16string(AsStringView()); }

std::u16string_view Variant::AsStringView() const {
  if (const SharedString* value = std::get_if<SharedString>(&value_)) {
    return value->Units->View().substr(value->Offset, value->Length);
  }
  return {};
}

std::shared_ptr<const engine::UnitString> Variant::AsSharedString() const {
  if (const SharedString* value = std::get_if<SharedString>(&value_)) {
    // Only a stretch that covers the whole storage can share it, since the returned string carries
    // no offset or length.
    if (value->Offset == 0 && value->Length == value->Units->View().size()) return value->Units;
  }
  return std::make_shared<const engine::UnitString>(AsString());
}

const std::string& Variant::AsBytes() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string empty;
  if (const ByteArray* value = std::get_if<ByteArray>(&value_)) return value->bytes;
  return empty;
}

ComObject Variant::AsObject() const& {
  if (const auto* value = std::get_if<std::shared_ptr<DispatchObject>>(&value_)) return ComObject(*value);
  return ComObject();
}

ComObject Variant::AsObject() && {
  // The moved-from Variant still has the kind Object, but its pointer is now null.
  if (auto* value = std::get_if<std::shared_ptr<DispatchObject>>(&value_)) return ComObject(std::move(*value));
  return ComObject();
}

ComObject ComObject::Create(std::string_view programId) {
#ifndef _WIN32
  // The system refuses to create objects on a thread that has not initialised COM.
  if (standin::ComInitializationDepth() == 0) return ComObject();
#endif
  ClassFactory factory = FindClassFactory(programId);
  if (factory == nullptr) return ComObject();
  return ComObject(factory());
}

namespace {

thread_local std::u16string lastErrorDescription;

// The result of one member access; the empty Variant when there is no object or the access
// fails.
template <typename Access>
Variant Invoke(const std::shared_ptr<DispatchObject>& object, Access access) {
  // Cleared before the access, so that a reason the object sets while failing is still there for
  // LastErrorDescription afterwards.
  lastErrorDescription.clear();
  Variant result;
  // A failed access may already have written to the result, so it is emptied here.
  if (object == nullptr || !access(*object, result)) result.Clear();
  return result;
}

}  // namespace

// Together with GetPropertyById below, this default lets a class work by name alone.
MemberId DispatchObject::IdOfName(std::string_view) { return kNoMemberId; }

bool DispatchObject::GetPropertyById(MemberId, std::span<const Variant>, Variant&) { return false; }

std::u16string LastErrorDescription() { return lastErrorDescription; }

void SetErrorDescription(std::u16string description) { lastErrorDescription = std::move(description); }

Variant ComObject::GetProperty(std::string_view member, std::initializer_list<Variant> arguments) const {
  return Invoke(object_, [&](DispatchObject& object, Variant& result) {
    return object.GetProperty(member, std::span<const Variant>(arguments.begin(), arguments.size()), result);
  });
}

Variant ComObject::GetProperty(NamedMember& member, std::initializer_list<Variant> arguments) const {
  // Looked up once: a kNoMemberId answer is stored too, and later reads go straight to the name.
  if (object_ != nullptr && member.id_ == NamedMember::kNotLookedUp) member.id_ = object_->IdOfName(member.name_);
  // Both negative values end here: no number for the name, or no object yet, in which case the
  // lookup stays open for a later object.
  if (member.id_ < 0) return GetProperty(member.name_, arguments);
  return Invoke(object_, [&](DispatchObject& object, Variant& result) {
    return object.GetPropertyById(member.id_, std::span<const Variant>(arguments.begin(), arguments.size()), result);
  });
}

bool ComObject::PutProperty(std::string_view member, const Variant& value) const {
  lastErrorDescription.clear();
  return object_ != nullptr && object_->PutProperty(member, value);
}

Variant ComObject::CallMethod(std::string_view member, std::initializer_list<Variant> arguments) const {
  return Invoke(object_, [&](DispatchObject& object, Variant& result) {
    return object.CallMethod(member, std::span<const Variant>(arguments.begin(), arguments.size()), result);
  });
}

}  // namespace com
