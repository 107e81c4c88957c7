# Unity build: a target's C++ files are compiled in batches, each batch one translation unit that
# includes several of its files, so the headers they share (Open CASCADE, JSON, the standard
# library, our own) are parsed, and their templates compiled, once per batch instead of once per file.
#
# CMake's own UNITY_BUILD writes absolute paths into its batch files, so two clones in different
# folders would never share a ccache entry; these batch files include each source by its path in
# the tree instead. A file's batch is chosen by a hash of its name among its folder's batches, and a
# folder has a power of two batches (about KCAD_UNITY_BATCH_SIZE files each), so adding or removing
# a file changes one batch and leaves the others, and their ccache entries, alone.
#
# Files of one folder that define the same name at namespace scope (in an anonymous namespace too)
# cannot share a batch: name one of them with kcad_unity_alone() and it is compiled on its own, as
# is every file with compile options or definitions of its own.
# The core, the desktop program's libraries, the test programs and their support libraries build
# this way, in the plain and the sanitized tree alike.
# -DKCAD_UNITY=OFF compiles every file on its own (to check that each includes what it uses).
option(KCAD_UNITY "Compile each folder's C++ files in batches (unity build)" ON)
# Thirty-two files a batch make half as many batches as sixteen, so the headers a folder's files
# share are compiled half as often again: the cold build, on two cores most of all, spends less
# of its time parsing the same headers. (Named apart from the former KCAD_UNITY_BATCH, whose
# cached 8 would stay in trees configured before.)
set(KCAD_UNITY_BATCH_SIZE 32 CACHE STRING "Files per unity batch (about)")

# kcad_unity_build(<target>): compiles the target's .cpp files in batches. The batches are made
# when the calling folder's CMakeLists.txt ends, so the sources its subfolders add are included.
function(kcad_unity_build target)
  if(KCAD_UNITY)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _kcad_make_unity_batches [[${target}]])")
  endif()
endfunction()

# kcad_unity_alone(<target> <file>...): these files (relative to the calling folder) are compiled
# on their own, outside the batches.
function(kcad_unity_alone target)
  foreach(file IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    set_property(TARGET ${target} APPEND PROPERTY KCAD_UNITY_ALONE "${file}")
  endforeach()
endfunction()

function(_kcad_make_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_source_dir ${target} SOURCE_DIR)
  get_target_property(alone ${target} KCAD_UNITY_ALONE)
  set(keys)
  set(batched_sources)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${target_source_dir}" NORMALIZE OUTPUT_VARIABLE absolute)
    if(absolute IN_LIST alone)
      continue()
    endif()
    # A file compiled with its own options or definitions keeps them by staying on its own.
    set(own_flags)
    foreach(property IN ITEMS COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${absolute}" TARGET_DIRECTORY ${target} ${property})
      if(value)
        list(APPEND own_flags ${value})
      endif()
    endforeach()
    if(own_flags)
      continue()
    endif()
    cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE relative)
    cmake_path(GET relative PARENT_PATH folder)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(files_${key})
    endif()
    list(APPEND files_${key} "${relative}")
    list(APPEND batched_sources "${absolute}")
  endforeach()

  set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity")
  set(batches)
  foreach(key IN LISTS keys)
    list(SORT files_${key})
    list(LENGTH files_${key} count)
    if(count LESS 2)
      # A folder with one file gains nothing from a batch.
      list(REMOVE_ITEM batched_sources "${PROJECT_SOURCE_DIR}/${files_${key}}")
      continue()
    endif()
    set(buckets 1)
    set(capacity ${KCAD_UNITY_BATCH_SIZE})
    while(capacity LESS count)
      math(EXPR buckets "${buckets} * 2")
      math(EXPR capacity "${buckets} * ${KCAD_UNITY_BATCH_SIZE}")
    endwhile()
    foreach(bucket RANGE 1 ${buckets})
      set(content_${bucket} "")
    endforeach()
    foreach(file IN LISTS files_${key})
      cmake_path(GET file FILENAME name)
      string(MD5 hash "${name}")
      string(SUBSTRING "${hash}" 0 7 hash)
      math(EXPR bucket "0x${hash} % ${buckets} + 1")
      string(APPEND content_${bucket} "#include \"${file}\"\n")
    endforeach()
    foreach(bucket RANGE 1 ${buckets})
      if(content_${bucket} STREQUAL "")
        continue()
      endif()
      set(batch "${batch_dir}/${key}_${bucket}.cpp")
      file(CONFIGURE OUTPUT "${batch}"
           CONTENT "// One batch of the unity build (cmake/UnityBuild.cmake).\n${content_${bucket}}")
      list(APPEND batches "${batch}")
    endforeach()
  endforeach()

  if(batched_sources)
    set_source_files_properties(${batched_sources} TARGET_DIRECTORY ${target}
                                PROPERTIES HEADER_FILE_ONLY ON)
  endif()
  target_sources(${target} PRIVATE ${batches})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()
