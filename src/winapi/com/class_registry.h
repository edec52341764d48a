// The in-process automation classes, found by program identifier (letter case ignored):
// "VBScript.RegExp" and "Adodb.Stream".
#pragma once

#include <memory>
#include <string_view>

#include "winapi/com/automation.h"

namespace com {

// Makes a new instance; null when the class cannot make one.
using ClassFactory = std::shared_ptr<DispatchObject> (*)();

// The factory registered under the identifier, or null when there is none.
ClassFactory FindClassFactory(std::string_view programId);

// Replaces the factory of one identifier for the lifetime of this object (a null factory
// makes the class missing), so that callers can be run against an absent component.
class ScopedClassRegistration {
 public:
  ScopedClassRegistration(std::string_view programId, ClassFactory factory);
  ~ScopedClassRegistration();
  ScopedClassRegistration(const ScopedClassRegistration&) = delete;
  ScopedClassRegistration& operator=(const ScopedClassRegistration&) = delete;

 private:
  std::size_t slot_;
  ClassFactory previous_;
};

}  // namespace com
