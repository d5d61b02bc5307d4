# The engine layers never reach up into the modules: no file under the
# engine folders includes a modules/ header, names a module's fixup table
# or defines a module's entries and hooks (each module's binding hands the
# engine the rows it reads and calls the engine from its entries).
set(bad "")
foreach(layer files core graphics render assets input media world net debug)
  file(GLOB_RECURSE sources ${SOURCE}/${layer}/*.cpp ${SOURCE}/${layer}/*.h)
  foreach(path ${sources})
    file(STRINGS ${path} lines REGEX "#include \"modules/|(lib|mod_)[a-z_]*_(globals|locals)_fixup|(lib|mod_)[a-z_]*_(module_initialize|module_finalize|handler_hooks|instance_create_hook|instance_destroy_hook|process_exec_hook)")
    foreach(line ${lines})
      file(RELATIVE_PATH rel ${SOURCE} ${path})
      string(APPEND bad "  ${rel}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "engine files reaching into modules/:\n${bad}")
endif()
