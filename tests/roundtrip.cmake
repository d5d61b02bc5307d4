# Every end-to-end program survives a trip through the disassembler: each
# tests/e2e/*.oasm is assembled (plain and with -g), listed with orvdis, the
# listing assembled again, and the two images must be byte for byte equal.
# All programs are checked; the failures are reported together. With
# -DORVC=... the programs are the folder's *.orv, compiled by orvc instead.
#
#   cmake -DORVASM=... -DORVDIS=... [-DORVC=...] -DPROGRAMS=<folder> -DWORK=<folder> -P roundtrip.cmake
foreach(var ORVASM ORVDIS PROGRAMS WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "roundtrip.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# (no_main.oasm has no MAIN on purpose)
set(make_image ${ORVASM} --no-main)
set(extension oasm)
if(DEFINED ORVC)
  set(make_image ${ORVC})
  set(extension orv)
endif()
file(GLOB programs ${PROGRAMS}/*.${extension})
list(LENGTH programs count)
if(count EQUAL 0)
  message(FATAL_ERROR "no programs in ${PROGRAMS}")
endif()

set(failures "")
foreach(program ${programs})
  get_filename_component(name ${program} NAME_WE)
  foreach(flavour plain debug)
    set(base ${WORK}/${name}.${flavour})
    set(flags "")
    if(flavour STREQUAL "debug")
      set(flags -g)
    endif()
    execute_process(COMMAND ${make_image} ${flags} ${program} -o ${base}.dcb
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      string(APPEND failures "${name} (${flavour}): does not assemble: ${out}${err}\n")
      continue()
    endif()
    execute_process(COMMAND ${ORVDIS} ${base}.dcb
      RESULT_VARIABLE rc OUTPUT_FILE ${base}.oasm ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      string(APPEND failures "${name} (${flavour}): orvdis failed: ${err}\n")
      continue()
    endif()
    execute_process(COMMAND ${ORVASM} ${base}.oasm -o ${base}.again.dcb
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      string(APPEND failures "${name} (${flavour}): the listing does not assemble: ${out}${err}\n")
      continue()
    endif()
    file(SHA256 ${base}.dcb first)
    file(SHA256 ${base}.again.dcb second)
    if(NOT first STREQUAL second)
      string(APPEND failures "${name} (${flavour}): the images differ (${base}.dcb, ${base}.again.dcb)\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "images that do not round-trip:\n${failures}")
endif()
message(STATUS "${count} programs round-trip")
