# The Windows build: the system provides WinHTTP, COM, the class "Adodb.Stream" and the code
# page conversions, so none of the POSIX stand-ins (nor Qt, libcurl, ICU) is built. Ours are
# the Win32 window, the IDispatch adapter and the "VBScript.RegExp" class over our matching
# engine, with PCRE2 and RE2 compiled from their Debian sources (engine_libraries.cmake).
# Unicode (W) functions only; winhttp.dll is bound at run time, never imported.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
# The programs' icon is a resource.
enable_language(RC)

# nlohmann-json and CLI11 are header-only, and so are ICU's UTF macros (the engine's UTF-16 and
# UTF-8 conversion; no ICU library is built or linked): the Debian headers serve the cross
# build, each reached through a folder of its own so that no other host header is on the
# target's include path.
function(velthorn_host_header_library target alias folder)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/host-headers/${target})
  file(CREATE_LINK /usr/include/${folder} ${PROJECT_BINARY_DIR}/host-headers/${target}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE)
  add_library(${alias} ALIAS ${target})
  target_include_directories(${target} SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/host-headers/${target})
endfunction()
velthorn_host_header_library(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
velthorn_host_header_library(CLI11 CLI11::CLI11 CLI)
velthorn_host_header_library(velthorn_icu_headers velthorn::icu_headers unicode)

# GoogleTest and GoogleMock built for the target from the Debian sources.
macro(velthorn_googletest_for_target)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endmacro()

include(${CMAKE_CURRENT_LIST_DIR}/engine_libraries.cmake)
