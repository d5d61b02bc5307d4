# A game that cannot be started: the desktop front end names what it
# searched and why it does not run (never a package), exit status 1. Each
# case: "NAME|GAME ARGUMENT|TEXT" with a fixture made below in WORK.
set(work ${CMAKE_CURRENT_BINARY_DIR}/launcher_images)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/empty ${work}/text ${work}/old ${work}/pipe)
file(WRITE ${work}/text/main.dcb "hello\n")
# The image signature with version 0x0700, and one with 0x0800 and no more.
execute_process(COMMAND printf "dcb\\r\\n\\037\\000\\000\\000\\007\\000\\000" OUTPUT_FILE ${work}/old/main.dcb)
execute_process(COMMAND printf "dcb\\r\\n\\037\\000\\000\\000\\010\\000\\000\\000\\000" OUTPUT_FILE ${work}/cut.dcb)
# FIFOs, which would block whoever opens them.
execute_process(COMMAND mkfifo ${work}/fifo.dcb ${work}/pipe/main.dcb)

set(cases
  "empty folder|${work}/empty|no game in ${work}/empty (looked for main.dcb"
  "no such path|${work}/nothing|${work}/nothing: no such game folder or image file"
  "not an image|${work}/text|${work}/text/main.dcb: not a program image"
  "old version|${work}/old|${work}/old/main.dcb: program image version 0x0700 unsupported"
  "damaged file given by name|${work}/cut.dcb|${work}/cut.dcb: damaged program image"
  "FIFO given by name|${work}/fifo.dcb|${work}/fifo.dcb: not a regular file or folder"
  "FIFO in the folder|${work}/pipe|${work}/pipe/main.dcb: not a regular file"
)
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 game)
  list(GET parts 2 text)
  execute_process(COMMAND ${ORVANE} --headless ${game} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 20)
  set(all "${out}${err}")
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "${name}: expected exit status 1, got ${rc}\n${all}")
  endif()
  string(FIND "${all}" "${text}" pos)
  string(FIND "${all}" "APK" apk)
  if(pos EQUAL -1 OR NOT apk EQUAL -1)
    message(FATAL_ERROR "${name}: expected '${text}' (and no APK) in:\n${all}")
  endif()
endforeach()
