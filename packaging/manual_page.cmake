# Makes a program's manual page from its own help, so that the page says what the program
# does: help2man turns --help and --version into the page, and each command's help (for
# velthorn-cli) follows as a section of its own, as the program prints it.
# usage: cmake -DHELP2MAN=... -DPROGRAM=... -DSUMMARY=... [-DCOMMANDS=a,b,...] -DOUTPUT=x.1.gz
#        -P manual_page.cmake
set(page ${OUTPUT})
string(REGEX REPLACE "\\.gz$" "" page "${page}")
set(include_file ${page}.include)
file(WRITE ${include_file} "")
string(REPLACE "," ";" COMMANDS "${COMMANDS}")
foreach(command IN LISTS COMMANDS)
  execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${command} --help failed")
  endif()
  # As printed: roff's escape character and lines that begin with a control character kept
  # as text.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(TOUPPER "${command}" heading)
  file(APPEND ${include_file} "[THE ${heading} COMMAND]\n.nf\n${help}.fi\n\n")
endforeach()
set(include_option)
if(COMMANDS)
  set(include_option --include=${include_file})
endif()
# The help is UTF-8 (配置.ini): help2man reads it so in a UTF-8 locale.
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --locale=C.UTF-8 --name=${SUMMARY} ${include_option}
          --output=${page} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man could not make the manual page of ${PROGRAM}")
endif()
# Compressed as Debian keeps manual pages, without a time stamp in the file.
execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${page}")
endif()
file(REMOVE ${include_file})
