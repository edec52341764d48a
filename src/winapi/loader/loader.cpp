// Finds stand-in modules by file name and their exports by name, as the system loader would.
#include "winapi/loader/loader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "winapi/winhttp/curl_library.h"

namespace {

struct StandInModule {
  std::string FileName;  // lower case
  StandInExports Exports;
  // Opens what the module needs beyond the program itself, on its first load (as the system
  // loads a DLL's imports); false with the reason when that cannot be had. None: nothing.
  bool (*LoadsWhatItNeeds)(std::string& problem) = nullptr;
};

thread_local std::string lastLoadFailure;

std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const std::vector<StandInModule>& Modules() {
  static const std::vector<StandInModule> modules = {
      // The network stack is opened only when a program first binds a WinHTTP function.
      {"winhttp.dll", WinHttpStandInExports(), &standin::winhttp::LoadCurl},
      {"ole32.dll", Ole32StandInExports()},
      {"kernel32.dll", Kernel32StandInExports()},
      // Present so that a search through the standard libraries finds them, but they export
      // nothing that the system asks for.
      {"gdi32.dll", {}},
      {"user32.dll", {}},
      {"advapi32.dll", {}},
      {"mpr.dll", {}},
      {"shell32.dll", {}},
  };
  return modules;
}

std::mutex lookupMutex;
std::map<std::string, std::size_t>& LookupCounts() {
  static std::map<std::string, std::size_t> counts;
  return counts;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (fileName == nullptr) return nullptr;
  const std::string wanted = LowerAscii(fileName);
  for (const StandInModule& module : Modules()) {
    if (module.FileName != wanted) continue;
    std::string problem;
    if (module.LoadsWhatItNeeds != nullptr && !module.LoadsWhatItNeeds(problem)) {
      lastLoadFailure = fileName + std::string(" needs ") + problem;
      return nullptr;
    }
    lastLoadFailure.clear();
    return const_cast<StandInModule*>(&module);
  }
  lastLoadFailure = fileName + std::string(": no such library");
  return nullptr;
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR exportName) {
  if (handle == nullptr || exportName == nullptr) return nullptr;
  {
    std::lock_guard<std::mutex> lock(lookupMutex);
    ++LookupCounts()[exportName];
  }
  const auto* module = static_cast<const StandInModule*>(handle);
  for (const StandInExport& entry : module->Exports) {
    if (std::strcmp(entry.Name, exportName) == 0) return entry.Address;
  }
  return nullptr;
}

namespace standin {
const std::string& LastLoadFailure() { return lastLoadFailure; }

std::size_t ExportLookupCount(const std::string& exportName) {
  std::lock_guard<std::mutex> lock(lookupMutex);
  auto found = LookupCounts().find(exportName);
  return found == LookupCounts().end() ? 0 : found->second;
}
}  // namespace standin
