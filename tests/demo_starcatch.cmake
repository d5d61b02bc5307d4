# The Star Catcher demo plays itself (attract mode, fixed random seed) from
# the title through a game to the game-over screen and ends: exit status 0,
# no error in its log, the final score said, and the last frame equal to the
# reference picture. GAME is the demo's build folder, REF the reference PNG,
# WORK a scratch folder.
foreach(var ORVANE GAME REF WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "demo_starcatch.cmake needs -D${var}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY ${WORK})
set(shot ${WORK}/starcatch.png)
file(REMOVE ${shot})
execute_process(COMMAND ${ORVANE} --headless --frames 3000 --screenshot ${shot} ${GAME} demo
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
set(all "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "expected exit status 0, got ${rc}\n${all}")
endif()
string(FIND "${all}" "ERROR" pos)
if(NOT pos EQUAL -1)
  message(FATAL_ERROR "the demo logged an error:\n${all}")
endif()
string(FIND "${all}" "INFO: game over, score 40" pos)
if(pos EQUAL -1)
  message(FATAL_ERROR "the demo did not reach game over with score 40:\n${all}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${shot} ${REF} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the last frame ${shot} differs from ${REF}")
endif()
