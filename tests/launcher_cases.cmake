# Shared by the launcher checks that run orvane over a table of cases.

# Sets the variables named after CASE ("A|B|C") to its fields, in order.
macro(split_case case)
  string(REPLACE "|" ";" case_parts "${case}")
  set(case_field 0)
  foreach(case_variable ${ARGN})
    list(GET case_parts ${case_field} ${case_variable})
    math(EXPR case_field "${case_field} + 1")
  endforeach()
endmacro()

# Runs orvane with the arguments; `status`, `err` (standard error) and `all`
# (standard output and error) hold the outcome. A run must end within 20
# seconds. Fails the check, naming LABEL, unless it ends with STATUS and
# TEXT appears in its output.
function(run_orvane label status text)
  execute_process(COMMAND ${ORVANE} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 20)
  set(all "${out}${err}")
  if(NOT rc EQUAL status)
    message(FATAL_ERROR "${label}: expected exit status ${status}, got ${rc}\n${all}")
  endif()
  string(FIND "${all}" "${text}" pos)
  if(pos EQUAL -1)
    message(FATAL_ERROR "${label}: missing '${text}' in:\n${all}")
  endif()
  set(err "${err}" PARENT_SCOPE)
  set(all "${all}" PARENT_SCOPE)
endfunction()
