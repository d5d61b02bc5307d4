# Every unit test (label "unit") runs with all of VARIABLES in its
# environment, not only with the first of them.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${CTEST} -L "^unit$" --show-only=json-v1
  RESULT_VARIABLE rc OUTPUT_VARIABLE json ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed (${rc}):\n${err}")
endif()
# One JSON parse for the count; each test lists every variable once.
string(JSON count LENGTH "${json}" tests)
if(count EQUAL 0)
  message(FATAL_ERROR "no test carries the label unit")
endif()
foreach(variable ${VARIABLES})
  string(REGEX MATCHALL "\"${variable}\"" found "${json}")
  list(LENGTH found have)
  if(NOT have EQUAL count)
    message(FATAL_ERROR "${variable} reaches ${have} of ${count} unit tests")
  endif()
endforeach()
message(STATUS "${count} unit tests run with ${VARIABLES}")
