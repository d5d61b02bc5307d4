# orvasm from the command line: a program without MAIN is an error naming
# the file and line (status 1, no image); -g records the source path
# relative to the image's folder.
set(out ${WORK}/orvasm_cli)
file(REMOVE_RECURSE ${out})
file(MAKE_DIRECTORY ${out}/game)
execute_process(COMMAND ${ORVASM} ${E2E}/no_main.oasm -o ${out}/no_main.dcb
  RESULT_VARIABLE rc ERROR_VARIABLE err)
string(FIND "${err}" "no_main.oasm:6: no process named MAIN" pos)
if(NOT rc EQUAL 1 OR pos EQUAL -1 OR EXISTS ${out}/no_main.dcb)
  message(FATAL_ERROR "no MAIN: expected status 1 and the error line, got ${rc}:\n${err}")
endif()

file(COPY ${E2E}/say_hello.oasm DESTINATION ${out})
execute_process(COMMAND ${ORVASM} -g say_hello.oasm -o game/main.dcb WORKING_DIRECTORY ${out} RESULT_VARIABLE rc)
execute_process(COMMAND ${ORVDIS} ${out}/game/main.dcb OUTPUT_VARIABLE listing)
string(FIND "${listing}" ".source \"../say_hello.oasm\"" pos)
if(NOT rc EQUAL 0 OR pos EQUAL -1)
  message(FATAL_ERROR "-g: expected the source recorded as ../say_hello.oasm:\n${listing}")
endif()
