# Every scene holds at every frame rate the run takes: with every switch, at the range's ends and
# at the default rate, for a run whose game time reaches the scenes' steps (the cubes' move at
# 2 s, the lift and the move at 1 s; the first path at 5 s at 1 fps), the summary lists the 13
# scenes asked for, none failed, and the run exits 0. A run of one frame lists the same 13, each ok
# or naming the step the run ended before, and so does a run of 12 frames, which ends before the
# volume sculpt has seen its edit of frame 10 settle.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriFrameRatesRun.cmake, from the repository root.
set(scenes "pbd" "crowd" "mesh blend" "voxel world" "height sculpt" "volume sculpt" "scatter" "scatter cubes" "pcg" "render" "collision" "navigation" "sculpt tool")
list(LENGTH scenes num_scenes)

# check_run(<frames> <fps>)
function(check_run frames fps)
  set(command -frames=${frames} -fps=${fps} -Render -Collision -Scatter -PCG -SculptTool)
  execute_process(COMMAND ${KAVRI} ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 600)
  string(REGEX MATCHALL "Kavri:   [^\n]*: failed: [^\n]*" failed "${output}")
  list(JOIN failed "\n" failed)
  if(NOT result EQUAL 0 OR failed OR NOT output MATCHES "\nKavri: summary: ${num_scenes} scene\\(s\\)\n.*\nKavri: the run succeeded: every scene did what it expects \\(exit status 0\\)\n")
    message(FATAL_ERROR "Kavri ${command} exited with ${result}:\n${failed}\n${error}\n${output}")
  endif()
  foreach(scene IN LISTS scenes)
    if(NOT output MATCHES "\nKavri:   ${scene}: [^\n]*: (ok|not reached: the run ended at frame ${frames} before [^\n]*)\n")
      message(FATAL_ERROR "Kavri ${command} has no line for the scene \"${scene}\":\n${output}")
    endif()
  endforeach()
  message(STATUS "Kavri ${command}: ${num_scenes} scenes")
endfunction()

foreach(run "1 30" "12 30" "40 1" "90 30" "2100 1000")
  separate_arguments(run)
  check_run(${run})
endforeach()
