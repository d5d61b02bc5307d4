# Record and replay of a demo. A scripted run (SCRIPT, replayed while being
# recorded) is replayed twice: all three runs write the same FRAMES frame
# hashes, and a replay compared with the recorded hashes ends with status 0.
# The recording with one key event changed (the script's "key down Right",
# in frame 10) stops with status 1 and names frame 10 as the first that
# differs. GAME is the demo's folder, WORK a scratch folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_orvane expected_status output_var)
  execute_process(COMMAND ${ORVANE} --headless --replay-fast ${ARGN} ${GAME}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL ${expected_status})
    message(FATAL_ERROR "orvane ${ARGN}: expected status ${expected_status}, got ${rc}\n${out}${err}")
  endif()
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

run_orvane(0 out --replay ${SCRIPT} --record ${WORK}/run.replay --frame-hash ${WORK}/recorded.hashes)
run_orvane(0 out --replay ${WORK}/run.replay --frame-hash ${WORK}/first.hashes)
run_orvane(0 out --replay ${WORK}/run.replay --frame-hash ${WORK}/second.hashes)
file(READ ${WORK}/recorded.hashes recorded)
file(READ ${WORK}/first.hashes first)
file(READ ${WORK}/second.hashes second)
string(REGEX MATCHALL "\n" lines "${recorded}")
list(LENGTH lines count)
if(NOT count EQUAL ${FRAMES})
  message(FATAL_ERROR "expected ${FRAMES} frame hashes, got ${count}")
endif()
if(NOT recorded STREQUAL first OR NOT first STREQUAL second)
  message(FATAL_ERROR "the replays' frame hashes differ from the recorded run's")
endif()
run_orvane(0 out --replay ${WORK}/run.replay --frame-hash ${WORK}/recorded.hashes)

file(READ ${WORK}/run.replay text)
string(REPLACE "key down Right " "key down Left " changed "${text}")
if(changed STREQUAL text)
  message(FATAL_ERROR "the recording has no 'key down Right' event:\n${text}")
endif()
file(WRITE ${WORK}/changed.replay "${changed}")
run_orvane(1 out --replay ${WORK}/changed.replay --frame-hash ${WORK}/recorded.hashes)
string(FIND "${out}" "replay: frame 10 diverges" pos)
if(pos EQUAL -1)
  message(FATAL_ERROR "expected the divergence to name frame 10:\n${out}")
endif()
