# orvane in a folder without main.dcb logs "Orvane init", reports the missing
# image and ends with status 1.
set(dir ${CMAKE_CURRENT_BINARY_DIR}/launcher_no_image_dir)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${ORVANE} --headless ${dir}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "expected exit status 1, got ${rc}\n${all}")
endif()
foreach(expect "Orvane init" "Could not load main.dcb from the game APK, quitting")
  string(FIND "${all}" "${expect}" pos)
  if(pos EQUAL -1)
    message(FATAL_ERROR "missing '${expect}' in output:\n${all}")
  endif()
endforeach()
