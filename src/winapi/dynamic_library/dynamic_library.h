// A library of the system opened with dlopen when the program first needs it, and its
// functions bound with dlsym: how the stand-ins reach libcurl and ICU without making every
// start load them (as the system loads a DLL only when a program first binds it).
#pragma once

#ifndef _WIN32
#include <string>

namespace standin {

class DynamicLibrary {
 public:
  // Opens `file` as the dynamic loader finds it, binding all of its symbols at once; the
  // library stays loaded for the program's life (what it set up, such as handlers at exit,
  // may run until the very end).
  explicit DynamicLibrary(std::string file);
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  bool Opened() const { return handle_ != nullptr; }

  // Binds `slot` to the library's function `name`; false (and Problem() says which) when the
  // library lacks it. Each slot's own type is the function's declaration.
  template <typename Function>
  bool Bind(Function& slot, const char* name) {
    slot = reinterpret_cast<Function>(Symbol(name));
    return slot != nullptr;
  }

  const std::string& File() const { return file_; }
  // Why the library or one of its functions cannot be had; empty while nothing failed.
  const std::string& Problem() const { return problem_; }
  void SetProblem(std::string problem) { problem_ = std::move(problem); }

  // Ends the program at once, saying which library cannot be had and why, as a system
  // function that cannot be bound does.
  [[noreturn]] void EndProgram() const;

 private:
  void* Symbol(const char* name);

  std::string file_;
  void* handle_ = nullptr;
  std::string problem_;
};

}  // namespace standin
#endif
