# "<program> -help" and "--help" print the switches and exit 0 without starting anything.
# Called by CTest as: cmake -DPROGRAM=<path to the program> -DNAME=<its name> -P LaunchHelp.cmake

foreach(switch -help --help -HELP)
  execute_process(COMMAND ${PROGRAM} -frames=3 ${switch}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NAME} ${switch} exited with ${result}:\n${output}")
  endif()
  # The launcher's own switches and the engine's project directory, each on a line of its own.
  foreach(line
      "Usage: ${NAME} [switches]"
      "\n  -fps=<rate>         fixed frame rate, 1 to 1000 frames per second (default 30)\n"
      "\n  -frames=<N>         frames to run, 0 to 999999999 (default 1)\n"
      "\n  -ProjectDir=<dir>   the project's directory, "
      "\n  -help, --help       print this text and exit\n")
    string(FIND "${output}" "${line}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${NAME} ${switch} did not list \"${line}\". It printed:\n${output}")
    endif()
  endforeach()
  # Nothing boots: no start-up line, no module, no frame.
  if(output MATCHES "${NAME}: starting|module [A-Za-z]+ started|frame\\(s\\)")
    message(FATAL_ERROR "${NAME} ${switch} started the engine:\n${output}")
  endif()
endforeach()

# A longer switch that merely begins with "help" is not a request for help: no switch has that name.
execute_process(COMMAND ${PROGRAM} -frames=0 -helpful
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  TIMEOUT 120)
if(result EQUAL 0 OR output MATCHES "Usage: ${NAME}" OR NOT output MATCHES "unknown switch \"-helpful\"")
  message(FATAL_ERROR "${NAME} -helpful was not refused as an unknown switch (exit ${result}):\n${output}")
endif()
