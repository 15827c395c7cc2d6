# Runs the launcher the way the README does and checks what it prints.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P RunKavri.cmake

function(run_kavri)
  execute_process(COMMAND ${KAVRI} ${ARGN}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 120)
  set(result "${result}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_line pattern)
  if(NOT output MATCHES "${pattern}")
    message(FATAL_ERROR "Kavri did not print \"${pattern}\". It printed:\n${output}")
  endif()
endfunction()

# A normal run: boot, every loading phase, exactly the frames asked for, shut-down.
run_kavri(-frames=4)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=4 exited with ${result}:\n${output}")
endif()
expect_line("Kavri: starting")
foreach(phase EarliestPossible PostConfigInit PostSplashScreen PreEarlyLoadingScreen PreLoadingScreen PreDefault Default PostDefault PostEngineInit)
  expect_line("Kavri: loading phase ${phase} complete")
endforeach()
expect_line("module Core started")
expect_line("ran 4 frame\\(s\\); shutting down")
expect_line("module Core shut down")
expect_line("Kavri: shut down")

# Start-up and shut-down run in opposite orders.
string(FIND "${output}" "module Core started" core_started)
string(FIND "${output}" "module Engine started" engine_started)
string(FIND "${output}" "module Engine shut down" engine_stopped)
string(FIND "${output}" "module Core shut down" core_stopped)
if(NOT (core_started LESS engine_started AND engine_stopped LESS core_stopped))
  message(FATAL_ERROR "modules did not start and stop in reverse order:\n${output}")
endif()

# The voxel start-up functions run once, as the last loading phase before PostDefault completes.
expect_line("Running [0-9]+ voxel start-up function\\(s\\) of phase 0")
string(FIND "${output}" "voxel start-up function" voxel_startup)
string(FIND "${output}" "Kavri: loading phase Default complete" default_done)
string(FIND "${output}" "Kavri: loading phase PostDefault complete" post_default_done)
if(NOT (default_done LESS voxel_startup AND voxel_startup LESS post_default_done))
  message(FATAL_ERROR "the voxel start-up did not run at the end of PostDefault:\n${output}")
endif()
expect_line("game world opened")

# Zero frames boots and shuts down cleanly.
run_kavri(-frames=0)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=0 exited with ${result}:\n${output}")
endif()
expect_line("ran 0 frame\\(s\\)")

# A frame count that is not a number is refused before anything starts.
foreach(bad abc -2 1x 4294967297 1000000000)
  run_kavri(-frames=${bad})
  if(result EQUAL 0)
    message(FATAL_ERROR "Kavri -frames=${bad} exited with 0:\n${output}")
  endif()
  expect_line("-frames= needs a whole number of frames")
  if(output MATCHES "module Core started")
    message(FATAL_ERROR "Kavri -frames=${bad} started modules before refusing:\n${output}")
  endif()
endforeach()

# A frame rate that is not a number in range is refused the same way.
foreach(bad abc 0 -30 10001 30fps)
  run_kavri(-frames=0 -fps=${bad})
  if(result EQUAL 0)
    message(FATAL_ERROR "Kavri -fps=${bad} exited with 0:\n${output}")
  endif()
  expect_line("-fps= needs a frame rate above 0")
  if(output MATCHES "module Core started")
    message(FATAL_ERROR "Kavri -fps=${bad} started modules before refusing:\n${output}")
  endif()
endforeach()
