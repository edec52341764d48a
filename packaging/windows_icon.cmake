# The icon of the Windows programs, packaging/velthorn.ico, is the window's emblem drawn by
# the emblem tool (the drawing the Qt window and the desktop entry's icons use) at the sizes
# below. The Windows build has no Qt to draw it, so the file is kept in the tree and the Linux
# build's tests check that it is still that drawing; after the drawing changed, run this
# with -DREFRESH=ON to write the file anew.
# usage: cmake -DEMBLEM_TOOL=velthorn_emblem_png -DDRAWN=scratch.ico -DICON=packaging/velthorn.ico
#        [-DREFRESH=ON] -P windows_icon.cmake
set(sizes 16 24 32 48 64 256)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 ${EMBLEM_TOOL} --ico ${DRAWN}
          ${sizes}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the emblem tool could not draw ${DRAWN}")
endif()
if(REFRESH)
  file(COPY_FILE ${DRAWN} ${ICON})
  message(STATUS "wrote ${ICON}")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DRAWN} ${ICON} RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${ICON} is not the emblem the window draws; write it anew with\n"
          "  cmake -DEMBLEM_TOOL=${EMBLEM_TOOL} -DDRAWN=${DRAWN} -DICON=${ICON} -DREFRESH=ON -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
