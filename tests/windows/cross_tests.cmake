# Test programs of the Windows build: the same test files, run under Wine as one CTest test
# per program (listing the cases would start Wine once per program at build time).

# Tests that only make sense over the POSIX stand-ins (they inspect the stand-ins' own
# counters or link libraries the Windows build does not have).
set(VELTHORN_POSIX_ONLY_TESTS
  system_bindings_test    # counts the stand-in loader's look-ups; see windows/bindings_win_test
  request_command_test    # runs velthorn-cli through POSIX processes
)

# Every program runs with Wine's vbscript.dll disabled: "VBScript.RegExp" is our own class
# over our engine, so nothing may depend on the system's. Only the test of the IDispatch
# adapter, which late-binds the system's own class, and the cross-check below have it.
set(VELTHORN_WINE_WITHOUT_VBSCRIPT "WINEDLLOVERRIDES=mscoree,mshtml,vbscript=d")
set(VELTHORN_WINE_WITH_VBSCRIPT "WINEDLLOVERRIDES=mscoree,mshtml=d")
set(VELTHORN_TESTS_OF_THE_SYSTEM_CLASS system_com_win_test)

# The cross-check against the system's class (optional, off by default): configured with
# -DVELTHORN_SYSTEM_REGEXP_CROSS_CHECK=ON, the programs below run a second time as
# NAME.system-class with VELTHORN_REGEXP_CLASS=system (label system-class), so that the
# dialect table and the post extraction also run on Wine's "VBScript.RegExp". The cases where
# Wine 8's class answers otherwise, or never ends, are left out of that run: every global run
# whose pattern can match the empty text never ends under Wine. The table follows the
# documented dialect in all of them but two: Wine counts "." and the subject in UTF-16 units,
# as ECMAScript 3 does (an astral character is two, a lone surrogate is a unit like any other).
option(VELTHORN_SYSTEM_REGEXP_CROSS_CHECK "Also run the RegExp tests on the system's class under Wine" OFF)
set(VELTHORN_WINE_DISAGREEMENTS_regexp_class_test
  # hangs: empty matches with Global ("caret between cr and lf", "empty and non-empty",
  # "lazy empty then next character", "empty subject", "boundaries", "astral characters
  # are stepped over whole"; replace "empty matches"), and exponential backtracking
  "Cases/RegExpDialect.*/57" "Cases/RegExpDialect.*/68" "Cases/RegExpDialect.*/69"
  "Cases/RegExpDialect.*/70" "Cases/RegExpDialect.*/71" "Cases/RegExpDialect.*/72"
  "Cases/RegExpReplace.*/14" "RegExpExecute.AnswersRatherThanHangsOnCatastrophicBacktracking"
  # answers: "." over an astral character (Wine: one UTF-16 unit, as ECMAScript 3), "\s"
  # (Wine adds U+00A0, U+3000, U+2028), "\x4", "\0" in a match, "\0011", "\8", "(a)\11",
  # letter case of "é", groups inside a look-ahead, a lone surrogate in pattern or subject
  "Cases/RegExpDialect.*/27" "Cases/RegExpDialect.*/28" "Cases/RegExpDialect.*/37"
  "Cases/RegExpDialect.*/40" "Cases/RegExpDialect.*/41" "Cases/RegExpDialect.*/42"
  "Cases/RegExpDialect.*/49" "Cases/RegExpDialect.*/62" "Cases/RegExpDialect.*/65"
  "RegExpExecute.FailsOnPatternsOutsideTheDialect" "RegExpExecute.FailsOnASubjectThatIsNotUtf16"
)
# The system's class backtracks like any such engine: a page whose long line makes it try
# every split keeps it busy for minutes (ours hands such searches to RE2).
set(VELTHORN_WINE_DISAGREEMENTS_show_posts_test "ShowPostsTest.LongLinesOfMarkupAroundThePostsLoseNoPost")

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
  set(environment "VELTHORN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(name IN_LIST VELTHORN_TESTS_OF_THE_SYSTEM_CLASS)
    list(APPEND environment "${VELTHORN_WINE_WITH_VBSCRIPT}")
  else()
    list(APPEND environment "${VELTHORN_WINE_WITHOUT_VBSCRIPT}")
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  if(VELTHORN_SYSTEM_REGEXP_CROSS_CHECK AND DEFINED VELTHORN_WINE_DISAGREEMENTS_${name})
    list(JOIN VELTHORN_WINE_DISAGREEMENTS_${name} ":" excluded)
    add_test(NAME ${name}.system-class COMMAND ${name} "--gtest_filter=-${excluded}"
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${name}.system-class PROPERTIES LABELS system-class ENVIRONMENT
      "VELTHORN_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELTHORN_REGEXP_CLASS=system;${VELTHORN_WINE_WITH_VBSCRIPT}")
  endif()
endfunction()
