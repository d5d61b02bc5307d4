# A game that cannot be started: the desktop front end names what it
# searched and why it does not run (never a package), exit status 1. Each
# case: "NAME|GAME ARGUMENT|TEXT" with a fixture made below in WORK.
set(work ${CMAKE_CURRENT_BINARY_DIR}/launcher_images)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/empty ${work}/text ${work}/old ${work}/pipe)
file(WRITE ${work}/text/main.dcb "hello\n")
# The image signature with version 0x0700, one with 0x0800 and no more, and
# the signature alone.
execute_process(COMMAND printf "dcb\\r\\n\\037\\000\\000\\000\\007\\000\\000" OUTPUT_FILE ${work}/old/main.dcb)
execute_process(COMMAND printf "dcb\\r\\n\\037\\000\\000\\000\\010\\000\\000\\000\\000" OUTPUT_FILE ${work}/cut.dcb)
execute_process(COMMAND printf "dcb\\r\\n\\037\\000\\000" OUTPUT_FILE ${work}/signature.dcb)
# FIFOs, which would block whoever opens them.
execute_process(COMMAND mkfifo ${work}/fifo.dcb ${work}/pipe/main.dcb)

set(cases
  "empty folder|${work}/empty|no game in ${work}/empty (looked for main.dcb"
  "no such path|${work}/nothing|${work}/nothing: no such game folder or image file"
  "not an image|${work}/text|${work}/text/main.dcb: not a program image"
  "old version|${work}/old|${work}/old/main.dcb: program image version 0x0700 unsupported"
  "damaged file given by name|${work}/cut.dcb|${work}/cut.dcb: damaged program image: truncated header: needs 140 bytes at offset 0, the file has 14"
  "signature only|${work}/signature.dcb|${work}/signature.dcb: damaged program image: truncated header: needs 140 bytes at offset 0, the file has 8"
  "FIFO given by name|${work}/fifo.dcb|${work}/fifo.dcb: not a regular file or folder"
  "FIFO in the folder|${work}/pipe|${work}/pipe/main.dcb: not a regular file"
)
include(${CMAKE_CURRENT_LIST_DIR}/launcher_cases.cmake)
foreach(case ${cases})
  split_case("${case}" name game text)
  run_orvane("${name}" 1 "${text}" --headless ${game})
  string(FIND "${all}" "APK" apk)
  if(NOT apk EQUAL -1)
    message(FATAL_ERROR "${name}: a package is named in:\n${all}")
  endif()
endforeach()
