# Uses ccache when it is installed; paths are made relative to the source root so clones share the cache.
# Depend mode: on a miss ccache takes the included files from the compiler's dependency file
# instead of running the preprocessor first, which a cold build would otherwise pay for every file.
find_program(KCAD_CCACHE ccache)
if(KCAD_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${KCAD_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()
