# Run after a test program is built (see TestSuites.cmake): lists its GoogleTest suites and writes
# the CTest file that adds one test per SUITES_PER_TEST suites. Inputs: TARGET, PROGRAM,
# WORKING_DIRECTORY, TIMEOUT, SUITES_PER_TEST, CTEST_FILE.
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

# Consecutive suites go to one test, up to SUITES_PER_TEST of them.
set(script "")
set(batch "")
function(_kcad_add_batch)
  if(NOT batch)
    return()
  endif()
  list(JOIN batch "," names)
  list(TRANSFORM batch APPEND ".*" OUTPUT_VARIABLE patterns)
  list(JOIN patterns ":" filter)
  set(name "${TARGET}.${names}")
  string(APPEND script
         "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${TIMEOUT}"
         " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
  set(script "${script}" PARENT_SCOPE)
  set(batch "" PARENT_SCOPE)
endfunction()

string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ...").
  if(line MATCHES "^([^ #][^ ]*)\\.")
    list(APPEND batch "${CMAKE_MATCH_1}")
    list(LENGTH batch count)
    if(count GREATER_EQUAL SUITES_PER_TEST)
      _kcad_add_batch()
    endif()
  endif()
endforeach()
_kcad_add_batch()
file(WRITE "${CTEST_FILE}" "${script}")
