# "Kavri -help" and "Kavri --help" print the switches and exit 0 without starting anything.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriHelp.cmake

foreach(switch -help --help -HELP)
  execute_process(COMMAND ${KAVRI} -frames=3 ${switch}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Kavri ${switch} exited with ${result}:\n${output}")
  endif()
  foreach(line "Usage: Kavri" "-frames=<N>" "-fps=<rate>" "-ProjectDir=<dir>" "-NoVoxelAsync" "-help, --help")
    string(FIND "${output}" "${line}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "Kavri ${switch} did not list \"${line}\". It printed:\n${output}")
    endif()
  endforeach()
  # Nothing boots: no start-up line, no module, no frame.
  if(output MATCHES "Kavri: starting|module [A-Za-z]+ started|frame\\(s\\)")
    message(FATAL_ERROR "Kavri ${switch} started the engine:\n${output}")
  endif()
endforeach()

# A longer switch that merely begins with "help" is not a request for help.
execute_process(COMMAND ${KAVRI} -frames=0 -helpful
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  TIMEOUT 120)
if(NOT result EQUAL 0 OR output MATCHES "Usage: Kavri" OR NOT output MATCHES "Kavri: shut down")
  message(FATAL_ERROR "Kavri -helpful did not run normally (exit ${result}):\n${output}")
endif()
