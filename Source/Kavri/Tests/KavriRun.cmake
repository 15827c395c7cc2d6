# The README's main job, run from the repository root (the default project directory): the plug-in
# and the game start in their places, and a clean run prints no warning or error.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriRun.cmake, from the repository root.
execute_process(COMMAND ${KAVRI} -frames=3 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 600)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=3 exited with ${result}:\n${output}")
endif()

# The voxel start-up functions run once, as the last loading phase before PostDefault completes.
if(NOT output MATCHES "Running [0-9]+ voxel start-up function\\(s\\) of phase 0")
  message(FATAL_ERROR "the voxel start-up functions did not run:\n${output}")
endif()
string(FIND "${output}" "voxel start-up function" voxel_startup)
string(FIND "${output}" "Kavri: loading phase Default complete" default_done)
string(FIND "${output}" "Kavri: loading phase PostDefault complete" post_default_done)
if(NOT (default_done LESS voxel_startup AND voxel_startup LESS post_default_done))
  message(FATAL_ERROR "the voxel start-up did not run at the end of PostDefault:\n${output}")
endif()
if(NOT output MATCHES "Kavri: the run succeeded: every scene did what it expects \\(exit status 0\\)\n")
  message(FATAL_ERROR "the run did not end in success:\n${output}")
endif()
foreach(module VoxelCore VoxelGraph Dized Kavri)
  if(NOT output MATCHES "Kavri: module ${module} started")
    message(FATAL_ERROR "the ${module} module did not start:\n${output}")
  endif()
endforeach()

# Nothing is missing: every default object the engine and the plug-in load is there.
string(REGEX MATCHALL "[^\n]*(Warning:|Error:|: error:)[^\n]*" complaints "${output}")
if(complaints)
  list(JOIN complaints "\n" complaints)
  message(FATAL_ERROR "a clean run printed warnings or errors:\n${complaints}")
endif()
