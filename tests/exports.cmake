# liborvex exports only what carries ORV_API (plus the sound mixer's entry
# points, whose own header makes them public, and the standard library's
# template instances); liborvmain exports only SDL_main; the launcher
# and the tools load liborvex instead of carrying the engine themselves;
# liborvex does not load the libraries it opens on first use.
# -DSOURCE= the source tree, -DLIBORVEX= -DLIBORVMAIN= the libraries,
# -DPROGRAMS= the launcher and the tools (a list).
set(marked "")
foreach(layer core files graphics render assets input media world net debug modules)
  file(GLOB_RECURSE headers ${SOURCE}/${layer}/*.h)
  foreach(path ${headers})
    file(STRINGS ${path} lines REGEX "ORV_API")
    string(APPEND marked " ${lines} ")
  endforeach()
endforeach()

function(exported_names library out)
  execute_process(COMMAND nm -D --defined-only -C ${library}
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${library}")
  endif()
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" listing "${listing}")
  set(names "")
  foreach(line ${listing})
    if(line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.*)$")
      set(name "${CMAKE_MATCH_2}")
      # Weak and unique symbols are template instances and type information
      # the compiler makes; the rest of the skipped names the linker makes.
      if(CMAKE_MATCH_1 MATCHES "^[VWu]$"
         OR name MATCHES "^(__bss_start|_edata|_end|__start_.*|__stop_.*)$")
        continue()
      endif()
      string(REGEX REPLACE "\\(.*$" "" name "${name}")
      list(APPEND names "${name}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

set(bad "")
exported_names(${LIBORVEX} names)
foreach(name ${names})
  if(name MATCHES "^Mix_")
    continue()
  endif()
  if(NOT marked MATCHES "[^A-Za-z0-9_]${name}[^A-Za-z0-9_]")
    string(APPEND bad "  liborvex exports ${name}, which no header marks ORV_API\n")
  endif()
endforeach()
exported_names(${LIBORVMAIN} names)
if(NOT names STREQUAL "SDL_main")
  string(APPEND bad "  liborvmain exports ${names} (only SDL_main expected)\n")
endif()

# The mixer and the video libraries are opened at their first use, never
# loaded with the engine.
execute_process(COMMAND readelf -d ${LIBORVEX} OUTPUT_VARIABLE dynamic)
foreach(lazy SDL2_mixer ogg theora vorbis openal)
  if(dynamic MATCHES "\\[lib${lazy}[-_.0-9a-zA-Z]*\\.so")
    string(APPEND bad "  liborvex is linked against lib${lazy}, which should be opened when first used\n")
  endif()
endforeach()

get_filename_component(orvex_name ${LIBORVEX} NAME)
foreach(program ${PROGRAMS})
  execute_process(COMMAND readelf -d ${program} OUTPUT_VARIABLE dynamic)
  if(NOT dynamic MATCHES "\\[${orvex_name}\\]")
    string(APPEND bad "  ${program} does not load ${orvex_name}\n")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "exports:\n${bad}")
endif()
