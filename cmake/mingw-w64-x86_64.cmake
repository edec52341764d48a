# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads variant) and
# runs the built programs under Wine, so CTest can start them from Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELTHORN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELTHORN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELTHORN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VELTHORN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELTHORN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their C and C++ runtimes (and winpthreads) inside: nothing to ship beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs and tools built here run through Wine's 64-bit loader.
find_program(VELTHORN_WINE wine)
if(VELTHORN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELTHORN_WINE})
endif()
