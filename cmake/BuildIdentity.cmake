# The build identity: a SHA-256 of the sources that turn a project's history into bodies, worked
# out at build time and written into a generated header. It keys the built results project files
# keep, so a file saved by a build whose feature code differs is rebuilt when it is opened.

# kcad_build_identity(<target> <header>): generates <header> (an absolute path) from the target's
# sources under core/, leaving out the folders whose code never runs in a rebuild, and adds it to
# the target. Call it once the target's folders have added their sources.
function(kcad_build_identity target header)
  get_target_property(sources ${target} SOURCES)
  set(hashed)
  set(hashed_paths)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
               OUTPUT_VARIABLE full)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${full}")
    if(NOT relative MATCHES "^core/" OR
       relative MATCHES "^core/(cam|commands|exchange|mcp|modelling_commands|scan|sketch_commands)/")
      continue()
    endif()
    list(APPEND hashed "${relative}")
    list(APPEND hashed_paths "${full}")
  endforeach()
  list(SORT hashed)
  list(JOIN hashed "\n" listing)
  set(listing_file "${CMAKE_CURRENT_BINARY_DIR}/build_identity_sources.txt")
  file(CONFIGURE OUTPUT "${listing_file}" CONTENT "${listing}\n" @ONLY)
  set(script "${PROJECT_SOURCE_DIR}/cmake/WriteBuildIdentity.cmake")
  add_custom_command(
    OUTPUT "${header}"
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DLISTING=${listing_file}
            -DVERSION=${PROJECT_VERSION} -DOUTPUT=${header} -P ${script}
    DEPENDS ${hashed_paths} "${listing_file}" "${script}"
    COMMENT "Working out the build identity of the feature code"
    VERBATIM)
  target_sources(${target} PRIVATE "${header}")
endfunction()
