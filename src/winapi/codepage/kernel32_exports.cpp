// kernel32.dll stand-in export table: the code page conversions.
#include "winapi/codepage/code_page_functions.h"
#include "winapi/loader/loader.h"
#include "winapi/win_functions.h"

StandInExports Kernel32StandInExports() {
  return {
      {"MultiByteToWideChar",
       reinterpret_cast<FARPROC>(static_cast<PFN_MultiByteToWideChar>(&standin::MultiByteToWideChar))},
      {"WideCharToMultiByte",
       reinterpret_cast<FARPROC>(static_cast<PFN_WideCharToMultiByte>(&standin::WideCharToMultiByte))},
  };
}
