# Fails when a program imports winhttp.dll at build time (it is bound at run time), loads
# wininet.dll at its start (it is delay-loaded, at the start-up download's first call) or needs
# a runtime DLL beside it (the C and C++ runtimes are linked in).
# usage: cmake -DOBJDUMP=... -DPROGRAM=... -P check_imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the imports of ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
string(TOLOWER "${imports}" imports)
message(STATUS "${PROGRAM}: ${imports}")
foreach(forbidden winhttp.dll wininet.dll libstdc++ libgcc_s libwinpthread)
  string(FIND "${imports}" "${forbidden}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} imports ${forbidden}")
  endif()
endforeach()
