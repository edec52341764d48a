# Writes one of the packages' text files in the form its readers expect: the source (UTF-8,
# LF line ends, @PROJECT_VERSION@ filled in) in CHARSET (UTF-8, or GBK through iconv), with
# CR LF line ends when CRLF is ON and a byte-order mark in front when BOM is ON.
# usage: cmake -DINPUT=... -DOUTPUT=... -DCHARSET=UTF-8|GBK -DCRLF=ON|OFF -DBOM=ON|OFF
#              -DPROJECT_VERSION=... -P encode_text.cmake
file(READ "${INPUT}" text)
string(CONFIGURE "${text}" text @ONLY)
if(CRLF)
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
if(BOM)
  string(ASCII 239 187 191 byte_order_mark)
  string(PREPEND text "${byte_order_mark}")
endif()
if(CHARSET STREQUAL "UTF-8")
  file(WRITE "${OUTPUT}" "${text}")
  return()
endif()
file(WRITE "${OUTPUT}.utf-8" "${text}")
execute_process(COMMAND iconv -f UTF-8 -t "${CHARSET}" -o "${OUTPUT}" "${OUTPUT}.utf-8" RESULT_VARIABLE failed)
file(REMOVE "${OUTPUT}.utf-8")
if(failed)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "cannot write ${OUTPUT} in ${CHARSET}")
endif()
