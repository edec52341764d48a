// The table of in-process classes behind ComObject::Create.
#include "winapi/com/class_registry.h"

#include <array>
#include <atomic>

#include "winapi/com/member_name.h"
#include "winapi/com/regexp_class.h"
#include "winapi/com/stream_class.h"
#ifdef _WIN32
#include "winapi/com/regexp_choice_win.h"
#include "winapi/com/stream_choice_win.h"
#endif

namespace com {

namespace {

struct RegisteredClass {
  std::string_view ProgramId;
  std::atomic<ClassFactory> Factory;
};

// Objects are made on several threads at once (requests side by side): a factory that a
// scoped registration replaces is read and written atomically.
std::array<RegisteredClass, 2> registeredClasses = {{
#ifdef _WIN32
    {"VBScript.RegExp", &CreateOwnRegExpObject},
    {"Adodb.Stream", &CreateSystemOrOwnStreamObject},
#else
    {"VBScript.RegExp", static_cast<ClassFactory>(&CreateRegExpObject)},
    {"Adodb.Stream", &CreateStreamObject},
#endif
}};

std::size_t SlotOf(std::string_view programId) {
  for (std::size_t slot = 0; slot < registeredClasses.size(); ++slot) {
    if (SameName(registeredClasses[slot].ProgramId, programId)) return slot;
  }
  return registeredClasses.size();
}

}  // namespace

ClassFactory FindClassFactory(std::string_view programId) {
  std::size_t slot = SlotOf(programId);
  return slot < registeredClasses.size() ? registeredClasses[slot].Factory.load() : nullptr;
}

ScopedClassRegistration::ScopedClassRegistration(std::string_view programId, ClassFactory factory)
    : slot_(SlotOf(programId)), previous_(nullptr) {
  if (slot_ < registeredClasses.size()) {
    previous_ = registeredClasses[slot_].Factory.exchange(factory);
  }
}

ScopedClassRegistration::~ScopedClassRegistration() {
  if (slot_ < registeredClasses.size()) registeredClasses[slot_].Factory.store(previous_);
}

}  // namespace com
