# orvasm from the command line: a program without MAIN is an error naming
# the file and line (status 1, no image); -g records the source path
# relative to the image's folder; the listings of functions and
# instructions.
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

execute_process(COMMAND ${ORVASM} --list-functions mod_say OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
string(FIND "${listing}" "mod_say  SAY(STRING) -> nothing  \"S\"  (text)" pos)
string(FIND "${listing}" "STRLEN" other)
if(NOT rc EQUAL 0 OR pos EQUAL -1 OR NOT other EQUAL -1)
  message(FATAL_ERROR "--list-functions mod_say:\n${listing}")
endif()
execute_process(COMMAND ${ORVASM} --list-functions nosuch RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "--list-functions nosuch: expected status 2, got ${rc}: ${err}")
endif()
execute_process(COMMAND ${ORVASM} --list-instructions OUTPUT_VARIABLE listing)
string(REGEX MATCH "\nadd +a b -> a\\+b +[^\n]+" add "${listing}")
if(add STREQUAL "")
  message(FATAL_ERROR "--list-instructions has no line for add:\n${listing}")
endif()
