# Command-line checking of orvane: each case is "ARGS|STATUS|TEXT" (ARGS
# separated by blanks; TEXT must appear in the output). Bad options end with
# the usage text and status 2 before anything is loaded.
set(cases
  "-h|0|Usage: orvane"
  "--help|0|--frames N"
  "-v|0|orvane "
  "--version|0|orvane "
  "--frames abc|2|--frames: invalid value 'abc'"
  "--frames -5|2|--frames: invalid value '-5'"
  "--frames 0|2|--frames: invalid value '0'"
  "--frames=12x|2|--frames: invalid value '12x'"
  "--trace 4|2|--trace: invalid value '4'"
  "--frames|2|--frames needs a value N"
  "--bogus|2|unknown option --bogus"
  "-x|2|unknown option -x"
  "--headless=1|2|--headless takes no value"
  "--replay-fast|2|--replay-fast needs --replay"
  "--record|2|--record needs a value F"
)
include(${CMAKE_CURRENT_LIST_DIR}/launcher_cases.cmake)
foreach(case ${cases})
  split_case("${case}" args status text)
  separate_arguments(args)
  run_orvane("orvane ${args}" ${status} "${text}" ${args})
  if(status EQUAL 2)
    string(FIND "${err}" "Usage: orvane" pos)
    string(FIND "${all}" "Orvane init" started)
    if(pos EQUAL -1 OR NOT started EQUAL -1)
      message(FATAL_ERROR "orvane ${args}: expected the usage text on stderr and no start:\n${all}")
    endif()
  endif()
endforeach()
