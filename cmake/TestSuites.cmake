# One CTest test per GoogleTest suite: "<program>.<Suite>" runs the program with
# --gtest_filter=<Suite>.*, so a suite's tests share one process (starting a test program, and more
# so one built with the sanitizers, costs more than most tests) and a failure still names its
# suite. The suites are listed from the program after each build, as gtest_discover_tests does.
set(KCAD_LIST_TEST_SUITES "${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake")

# kcad_add_test_suites(<target> [TIMEOUT <seconds>]): registers <target>'s suites with CTest.
function(kcad_add_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 1800)
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS "${ctest_file}"
    COMMAND "${CMAKE_COMMAND}" -D "TARGET=${target}" -D "PROGRAM=$<TARGET_FILE:${target}>"
            -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}" -D "TIMEOUT=${ARG_TIMEOUT}"
            -D "CTEST_FILE=${ctest_file}" -P "${KCAD_LIST_TEST_SUITES}"
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(WRITE "${include_file}"
       "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\n"
       "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
