// dlopen and dlsym, and the one message of a library that cannot be had.
#include "winapi/dynamic_library/dynamic_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace standin {

DynamicLibrary::DynamicLibrary(std::string file) : file_(std::move(file)) {
  // Functions are bound when first called, as for a library the program is linked with:
  // binding all of libcurl's and its libraries' at once cost a request 5 ms. What we call is
  // looked up at once anyway (Symbol).
  handle_ = dlopen(file_.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    problem_ = reason != nullptr ? reason : file_ + ": cannot be opened";
  }
}

void* DynamicLibrary::Symbol(const char* name) {
  void* symbol = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
  if (symbol == nullptr) problem_ = std::string(name) + " is not in " + file_;
  return symbol;
}

void DynamicLibrary::EndProgram() const {
  std::fprintf(stderr, "致命错误：无法载入 %s，程序结束。\n%s\n", file_.c_str(), problem_.c_str());
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace standin
