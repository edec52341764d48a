# PCRE2 (16-bit, JIT) and RE2 for the Windows build's matching engine, compiled with the same
# MinGW toolchain from the Debian source packages that ./run setup prepares
# (cmake/engine_sources.sh), and linked statically. Each is a CMake build of its own, so that
# none of their options, tests or install rules mix with ours; the engine links them as
# velthorn_pcre2 and velthorn_re2, as it links the system's libraries on Linux.
include(ExternalProject)

set(VELTHORN_ENGINE_SOURCES "${PROJECT_SOURCE_DIR}/build/debian-sources" CACHE PATH
  "The prepared Debian sources of PCRE2 and RE2 (made by ./run setup)")
foreach(library pcre2 re2)
  if(NOT EXISTS "${VELTHORN_ENGINE_SOURCES}/${library}/CMakeLists.txt")
    message(FATAL_ERROR "The sources of ${library} are not in ${VELTHORN_ENGINE_SOURCES}: run ./run setup")
  endif()
endforeach()

set(engine_libraries "${PROJECT_BINARY_DIR}/engine-libraries")
set(engine_library_arguments
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX=${engine_libraries}
  -DBUILD_SHARED_LIBS=OFF)

ExternalProject_Add(pcre2_library
  SOURCE_DIR "${VELTHORN_ENGINE_SOURCES}/pcre2"
  BINARY_DIR "${engine_libraries}/pcre2-build"
  INSTALL_DIR "${engine_libraries}"
  CMAKE_ARGS ${engine_library_arguments}
    -DBUILD_STATIC_LIBS=ON -DPCRE2_BUILD_PCRE2_8=OFF -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_SUPPORT_JIT=ON
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF
    -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF -DPCRE2_SHOW_REPORT=OFF
  BUILD_BYPRODUCTS "${engine_libraries}/lib/libpcre2-16.a")

ExternalProject_Add(re2_library
  SOURCE_DIR "${VELTHORN_ENGINE_SOURCES}/re2"
  BINARY_DIR "${engine_libraries}/re2-build"
  INSTALL_DIR "${engine_libraries}"
  CMAKE_ARGS ${engine_library_arguments} -DRE2_BUILD_TESTING=OFF -DBUILD_TESTING=OFF
  BUILD_BYPRODUCTS "${engine_libraries}/lib/libre2.a")

# The headers are installed with the libraries; the folder must exist before they are built.
file(MAKE_DIRECTORY "${engine_libraries}/include")

add_library(velthorn_pcre2 INTERFACE)
target_include_directories(velthorn_pcre2 SYSTEM INTERFACE "${engine_libraries}/include")
target_compile_definitions(velthorn_pcre2 INTERFACE PCRE2_STATIC)
target_link_libraries(velthorn_pcre2 INTERFACE "${engine_libraries}/lib/libpcre2-16.a")
add_dependencies(velthorn_pcre2 pcre2_library)

add_library(velthorn_re2 INTERFACE)
target_include_directories(velthorn_re2 SYSTEM INTERFACE "${engine_libraries}/include")
target_link_libraries(velthorn_re2 INTERFACE "${engine_libraries}/lib/libre2.a")
add_dependencies(velthorn_re2 re2_library)
