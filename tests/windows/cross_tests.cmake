# Test programs of the Windows build: the same test files, run under Wine as one CTest test
# per program (listing the cases would start Wine once per program at build time).

# Tests that only make sense over the POSIX stand-ins (they inspect the stand-ins' own
# counters or link libraries the Windows build does not have).
set(VELTHORN_POSIX_ONLY_TESTS
  winhttp_bindings_test   # counts the stand-in loader's look-ups; see windows/bindings_win_test
)

# velthorn_cross_test(NAME SOURCES file... LIBS target...)
function(velthorn_cross_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(name IN_LIST VELTHORN_POSIX_ONLY_TESTS)
    return()
  endif()
  foreach(library IN LISTS ARG_LIBS)
    if(NOT TARGET ${library})
      message(STATUS "windows: ${name} does not apply (no ${library} on Windows)")
      return()
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velthorn_test_support GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "VELTHORN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
