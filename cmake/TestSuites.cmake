# One CTest test per run of a few GoogleTest suites: "<program>.<SuiteA>,<SuiteB>" runs the program
# with --gtest_filter=SuiteA.*:SuiteB.*, so those suites' tests share one process and a failure
# still names its suites. Starting a test program costs more than most suites: a quarter of a second
# of loading and linking its libraries, and more than a second under the sanitizers, which would be
# most of the test run if every suite started the program again. Several runs per program keep the
# tests spread over the cores. The suites are listed from the program after each build, as
# gtest_discover_tests does.
set(KCAD_SUITES_PER_TEST 8 CACHE STRING "GoogleTest suites run by one CTest test (one process)")
set(KCAD_LIST_TEST_SUITES "${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake")

# kcad_add_test_suites(<target> [TIMEOUT <seconds>] [SUITES_PER_TEST <n>]): registers <target>'s
# suites with CTest, KCAD_SUITES_PER_TEST of them per test unless told otherwise.
function(kcad_add_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT;SUITES_PER_TEST" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 1800)
  endif()
  if(NOT ARG_SUITES_PER_TEST)
    set(ARG_SUITES_PER_TEST ${KCAD_SUITES_PER_TEST})
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS "${ctest_file}"
    COMMAND "${CMAKE_COMMAND}" -D "TARGET=${target}" -D "PROGRAM=$<TARGET_FILE:${target}>"
            -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}" -D "TIMEOUT=${ARG_TIMEOUT}"
            -D "SUITES_PER_TEST=${ARG_SUITES_PER_TEST}"
            -D "CTEST_FILE=${ctest_file}" -P "${KCAD_LIST_TEST_SUITES}"
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(WRITE "${include_file}"
       "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\n"
       "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
