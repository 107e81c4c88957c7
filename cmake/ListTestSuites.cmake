# Run after a test program is built (see TestSuites.cmake): lists its GoogleTest suites and writes
# the CTest file that adds one test per suite. Inputs: TARGET, PROGRAM, WORKING_DIRECTORY,
# TIMEOUT, CTEST_FILE.
execute_process(
  COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${result}):\n${listing}\n${errors}")
endif()

set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ...").
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${TARGET}.${suite}")
    string(APPEND script
           "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${TIMEOUT}"
           " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
