# Without a display and without --headless the run stops at once and says
# how to run without a screen; a video or render driver the user names in
# the environment is honoured without complaint.
execute_process(COMMAND ${ORVASM} ${SOURCE}/set_mode.oasm -o ${WORK}/main.dcb RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot assemble set_mode.oasm")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
    ${ORVANE} ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
set(all "${out}${err}")
string(FIND "${all}" "run with --headless" hint)
string(FIND "${all}" "mode set" ran)
if(NOT rc EQUAL 1 OR hint EQUAL -1 OR NOT ran EQUAL -1)
  message(FATAL_ERROR "no display: expected status 1 and the --headless hint before the game runs, got ${rc}:\n${all}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software
    SDL_AUDIODRIVER=dummy ${ORVANE} ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
set(all "${out}${err}")
string(FIND "${all}" "mode set" ran)
string(FIND "${all}" "ERROR" error)
if(NOT rc EQUAL 0 OR ran EQUAL -1 OR NOT error EQUAL -1)
  message(FATAL_ERROR "user's drivers: expected a clean run, got ${rc}:\n${all}")
endif()
