// Late-bound automation: create an object by program identifier, read and write its
// properties and call its methods by member name, with Variant values. Every failure
// yields the empty value of its kind; nothing throws.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/unit_string.h"

namespace com {

class ComObject;
class DispatchObject;

// A VARIANT: empty, bool, 32-bit integer, double, string (UTF-16, as a BSTR holds it),
// array of bytes, or an object reference.
class Variant {
 public:
  enum class Kind { Empty, Bool, Int, Double, String, Bytes, Object };

  Variant() = default;
  Variant(bool value) : value_(value) {}
  Variant(std::int32_t value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(std::u16string value) : Variant(std::make_shared<const engine::UnitString>(std::move(value))) {}
  Variant(const char16_t* value) : Variant(std::u16string(value)) {}
  // A string shared with its other holders; copying such a Variant never copies the text.
  Variant(std::shared_ptr<const engine::UnitString> value);
  // The stretch of a shared string from `offset`, `length` units long: a string of its own
  // to every reader, made without copying the units.
  static Variant Slice(std::shared_ptr<const engine::UnitString> units, std::size_t offset, std::size_t length);
  static Variant FromBytes(std::string bytes) {
    Variant v;
    v.value_ = ByteArray{std::move(bytes)};
    return v;
  }
  Variant(std::shared_ptr<DispatchObject> object) : value_(std::move(object)) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool IsEmpty() const { return kind() == Kind::Empty; }
  void Clear() { value_ = std::monostate{}; }

  // Each accessor gives the empty value of its kind when the Variant holds another kind,
  // except that numbers convert between bool, int and double as automation coerces them.
  bool AsBool() const;
  std::int32_t AsInt() const;
  double AsDouble() const;
  std::u16string AsString() const;
  // The string without a copy, valid while the Variant holds it; empty when not a string.
  std::u16string_view AsStringView() const;
  // The string's shared storage (an empty string when not a string; a stretch is copied).
  std::shared_ptr<const engine::UnitString> AsSharedString() const;
  const std::string& AsBytes() const;  // empty when not a byte array
  ComObject AsObject() const&;
  // The same from a Variant about to go: the reference moves out rather than being counted.
  ComObject AsObject() &&;

 private:
  struct ByteArray {
    std::string bytes;
  };
  // Strings are immutable once made, so every copy of a Variant can share one.
  struct SharedString {
    std::shared_ptr<const engine::UnitString> Units;
    std::size_t Offset = 0;
    std::size_t Length = 0;
  };
  std::variant<std::monostate, bool, std::int32_t, double, SharedString, ByteArray,
               std::shared_ptr<DispatchObject>>
      value_;
};

// A member's number, as its object's class gives it for the member's name (IDispatch's
// GetIDsOfNames): the same for every object of the class, so that a caller looks a name up
// once and then reads by number.
using MemberId = std::int32_t;
inline constexpr MemberId kNoMemberId = -1;

// What an automation class implements: members addressed by name (letter case ignored).
// A member that does not exist, or a call that fails, returns false.
class DispatchObject {
 public:
  virtual ~DispatchObject() = default;
  virtual bool GetProperty(std::string_view member, std::span<const Variant> arguments, Variant& result) = 0;
  virtual bool PutProperty(std::string_view member, const Variant& value) = 0;
  virtual bool CallMethod(std::string_view member, std::span<const Variant> arguments, Variant& result) = 0;
  // The member's number; kNoMemberId where the class has no such member or numbers none (a
  // caller then goes on by name).
  virtual MemberId IdOfName(std::string_view member);
  // Reads the property of a number IdOfName gave; false when that fails.
  virtual bool GetPropertyById(MemberId id, std::span<const Variant> arguments, Variant& result);
  // Whether the object, and every object it gives out, may be read from several threads at
  // once (COM's free threading); false for an object bound to the apartment that made it,
  // the system's among them.
  virtual bool ReadableSideBySide() const { return false; }
};

// A member name whose number is looked up on its first use and kept for every later use,
// with any object of the same class: late binding that looks each name up once.
class NamedMember {
 public:
  explicit NamedMember(std::string_view name) : name_(name) {}
  std::string_view Name() const { return name_; }

 private:
  friend class ComObject;
  static constexpr MemberId kNotLookedUp = -2;
  std::string_view name_;
  MemberId id_ = kNotLookedUp;
};

// Why the last member access of this thread that failed did fail, as the object said it
// (the system's error information, EXCEPINFO's description); empty when it gave no reason.
// Every member access through a ComObject clears it first.
std::u16string LastErrorDescription();
// For the classes: says why the member access under way fails.
void SetErrorDescription(std::u16string description);

// One counted reference to an automation object; empty when it refers to none.
class ComObject {
 public:
  ComObject() = default;
  explicit ComObject(std::shared_ptr<DispatchObject> object) : object_(std::move(object)) {}

  // A new instance of the class registered under the program identifier (letter case
  // ignored); empty when no such class exists or COM is not initialised on this thread.
  static ComObject Create(std::string_view programId);

  bool IsEmpty() const { return object_ == nullptr; }
  void Release() { object_.reset(); }
  const std::shared_ptr<DispatchObject>& get() const { return object_; }

  // Failed reads and calls give the empty Variant; failed writes give false.
  Variant GetProperty(std::string_view member, std::initializer_list<Variant> arguments = {}) const;
  // The same, by the member's number once it is known.
  Variant GetProperty(NamedMember& member, std::initializer_list<Variant> arguments = {}) const;
  bool PutProperty(std::string_view member, const Variant& value) const;
  Variant CallMethod(std::string_view member, std::initializer_list<Variant> arguments = {}) const;
  // See DispatchObject::ReadableSideBySide; false for the empty object.
  bool ReadableSideBySide() const { return object_ != nullptr && object_->ReadableSideBySide(); }

 private:
  std::shared_ptr<DispatchObject> object_;
};

}  // namespace com
