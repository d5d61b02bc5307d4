# The bounce demo runs headless for 120 frames: exit status 0 and no error
# in its log. GAME is the folder holding the demo's main.dcb.
if(NOT EXISTS ${GAME}/main.dcb)
  message(FATAL_ERROR "${GAME}/main.dcb is missing: build the 'examples' target")
endif()
execute_process(COMMAND ${ORVANE} --headless --frames 120 ${GAME}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
set(all "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "expected exit status 0, got ${rc}\n${all}")
endif()
string(FIND "${all}" "ERROR" pos)
if(NOT pos EQUAL -1)
  message(FATAL_ERROR "the demo logged an error:\n${all}")
endif()
