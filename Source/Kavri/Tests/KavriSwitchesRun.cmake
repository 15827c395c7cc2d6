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

# A value a console command's own parsing refuses, one missing, or a variable's value of another
# type: refused with one line before anything starts, not a warning in a run that goes on.
foreach(case
    "voxel.SetNumWorkerThreads banana|\"banana\" is not a whole number of worker threads"
    "voxel.SetNumWorkerThreads|takes one argument, the number of worker threads, not 0"
    "voxel.SetNumWorkerThreads 2 3|takes one argument, the number of worker threads, not 2"
    "voxel.SetNumWorkerThreads 0|\"0\" is not a number of worker threads from 1 to 256"
    "voxel.SetNumWorkerThreads -1|\"-1\" is not a number of worker threads from 1 to 256"
    "voxel.SetNumWorkerThreads 257|\"257\" is not a number of worker threads from 1 to 256"
    "voxel.SetNumWorkerThreads 99999999999|\"99999999999\" is not a number of worker threads from 1 to 256"
    "kavri.pbd.Enable banana|the console variable expects an integer"
    "voxel.NoAsync banana|the console variable expects a bool (true, false, yes, no, on, off or a number)"
    "voxel.RefreshAll now|takes no arguments, not 1")
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} command)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${case}" ${bar} -1 why)
  execute_process(COMMAND ${KAVRI} -frames=1 "-ExecCmds=kavri.Significance.Debug 1, ${command}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 60)
  if(NOT result EQUAL 1 OR NOT output STREQUAL "" OR NOT error STREQUAL "Kavri: error: -ExecCmds=: \"${command}\" cannot run: ${why} (Kavri -help lists the switches)\n")
    message(FATAL_ERROR "-ExecCmds=\"${command}\" was not refused with one line before anything started (exit ${result}):\n${output}${error}")
  endif()
endforeach()
# The ends of the worker counts run, each its split.
foreach(case "1;1;1" "256;2;254")
  list(GET case 0 workers)
  list(GET case 1 foreground)
  list(GET case 2 background)
  execute_process(COMMAND ${KAVRI} -frames=1 "-ExecCmds=voxel.SetNumWorkerThreads ${workers}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 600)
  if(NOT result EQUAL 0 OR NOT output MATCHES "Restarting the task scheduler with ${foreground} foreground and ${background} background workers")
    message(FATAL_ERROR "Kavri -ExecCmds=\"voxel.SetNumWorkerThreads ${workers}\" did not run with ${foreground} foreground and ${background} background workers (exit ${result}):\n${output}")
  endif()
endforeach()

# The one-worker pass of -Scatter gives the scheduler back as the run started it, pool by pool.
execute_process(COMMAND ${KAVRI} -frames=60 -Scatter RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 900)
if(NOT result EQUAL 0 OR NOT output MATCHES "task scheduler started with ([0-9]+) foreground and ([0-9]+) background workers")
  message(FATAL_ERROR "Kavri -frames=60 -Scatter exited with ${result}:\n${output}")
endif()
set(started "${CMAKE_MATCH_1} foreground and ${CMAKE_MATCH_2} background workers")
if(NOT output MATCHES "voxel scatter: the task scheduler restored to ${started}\n")
  message(FATAL_ERROR "the one-worker pass did not restore the ${started} the run started with:\n${output}")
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
