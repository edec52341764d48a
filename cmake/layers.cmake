# How the build keeps includes running downwards: no target has src/ itself on its include
# path. A target sees the headers of the folders it owns through symbolic links under the
# names they have in src/ ("text/utf8.h"), in a folder of its own under the build tree, and
# hands that folder on to what links it; so a target sees what it owns and what it links
# (and what those hand on), and an include of any other folder is not found.

# velthorn_layer(TARGET [FROM DIR] PATH...): TARGET owns each PATH, a folder (its own headers,
# not those of its subfolders) or one header, relative to DIR (default: src/).
function(velthorn_layer target)
  cmake_parse_arguments(ARG "" "FROM" "" ${ARGN})
  if(NOT ARG_FROM)
    set(ARG_FROM ${PROJECT_SOURCE_DIR}/src)
  endif()
  set(view ${PROJECT_BINARY_DIR}/layers/${target})
  # Made afresh, so that a header moved away is no longer seen here.
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(path IN LISTS ARG_UNPARSED_ARGUMENTS)
    if(path MATCHES "\\.h$")
      if(NOT EXISTS ${ARG_FROM}/${path})
        message(FATAL_ERROR "velthorn_layer(${target}): there is no ${ARG_FROM}/${path}")
      endif()
      set(headers ${ARG_FROM}/${path})
    else()
      file(GLOB headers CONFIGURE_DEPENDS ${ARG_FROM}/${path}/*.h)
    endif()
    foreach(header IN LISTS headers)
      file(RELATIVE_PATH name ${ARG_FROM} ${header})
      get_filename_component(folder ${view}/${name} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${header} ${view}/${name} SYMBOLIC)
    endforeach()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${view})
  target_link_libraries(${target} ${scope} velthorn_warnings)
endfunction()
