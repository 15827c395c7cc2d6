# The game's switches as a new user gives them: -ScatterOneWorker alone is refused with one line;
# -ExecCmds runs console commands at start; -VoxelDevWorkflow and -VoxelTrackTasks each print one
# line showing their effect, and -help says what they do.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriSwitchesRun.cmake, from the repository root.

execute_process(COMMAND ${KAVRI} -frames=3 -ScatterOneWorker RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 60)
if(NOT result EQUAL 1 OR NOT output STREQUAL "" OR NOT error STREQUAL "Kavri: error: -ScatterOneWorker works only with -Scatter, which is not given (Kavri -help lists the switches)\n")
  message(FATAL_ERROR "-ScatterOneWorker without -Scatter was not refused with one line (exit ${result}):\n${output}${error}")
endif()

execute_process(COMMAND ${KAVRI} -frames=2 "-ExecCmds=voxel.SetNumWorkerThreads 1, kavri.Significance.Debug 1" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 600)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -ExecCmds=\"voxel.SetNumWorkerThreads 1, kavri.Significance.Debug 1\" exited with ${result}:\n${output}")
endif()
if(NOT output MATCHES "Kavri: console: voxel.SetNumWorkerThreads 1\n" OR NOT output MATCHES "Kavri: console: kavri.Significance.Debug 1\nkavri.Significance.Debug = \"1\"")
  message(FATAL_ERROR "the console commands given did not run:\n${output}")
endif()
execute_process(COMMAND ${KAVRI} -frames=1 "-ExecCmds=kavri.Significance.Debug 1, kavri.NoSuchVariable 2" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 60)
if(NOT result EQUAL 1 OR NOT output STREQUAL "" OR NOT error MATCHES "^Kavri: error: -ExecCmds=: \"kavri.NoSuchVariable\" is not a console command or variable \\(Kavri -help lists the switches\\)\n$")
  message(FATAL_ERROR "an unknown console command was not refused with one line before anything started (exit ${result}):\n${output}${error}")
endif()

execute_process(COMMAND ${KAVRI} -frames=1 -VoxelDevWorkflow -VoxelTrackTasks RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 600)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -VoxelDevWorkflow -VoxelTrackTasks exited with ${result}:\n${output}")
endif()
foreach(line "-VoxelDevWorkflow: voxel.TraceRegion is 1: " "-VoxelTrackTasks: the call stack of every voxel task and pin is kept")
  string(FIND "${output}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the run printed no line \"${line}\":\n${output}")
  endif()
endforeach()
execute_process(COMMAND ${KAVRI} -help RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE help TIMEOUT 60)
if(NOT help MATCHES "\n  -VoxelDevWorkflow   [^\n]*voxel.TraceRegion" OR NOT help MATCHES "\n  -VoxelTrackTasks    [^\n]*call stack")
  message(FATAL_ERROR "-help does not say what -VoxelDevWorkflow and -VoxelTrackTasks do:\n${help}")
endif()
