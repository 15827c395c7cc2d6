# The headless solver scene: 600 frames of an emitter over a floor and a flesh character, run by
# the world's solver subsystem, must report every 60 frames with fluid alive, settle events
# broadcast with their stains, and the flesh near its targets.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriPBDFluidRun.cmake
execute_process(COMMAND ${KAVRI} -frames=600 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 900)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=600 exited with ${result}:\n${output}")
endif()
foreach(frames 60 300 600)
  string(REGEX MATCH "pbd after ${frames} frame\\(s\\): ([0-9]+) live fluid, ([0-9]+) settle event\\(s\\) broadcast, ([0-9]+) stain\\(s\\) alive, ([0-9]+) character\\(s\\), ([0-9]+) flesh particle\\(s\\), worst flesh distance from target ([0-9.]+) cm" line "${output}")
  if(NOT line)
    message(FATAL_ERROR "Kavri did not report its solver scene after ${frames} frames. It printed:\n${output}")
  endif()
  if(CMAKE_MATCH_1 EQUAL 0 OR NOT CMAKE_MATCH_4 EQUAL 1 OR NOT CMAKE_MATCH_5 EQUAL 64 OR CMAKE_MATCH_6 GREATER 5)
    message(FATAL_ERROR "Unexpected solver report: ${line}")
  endif()
  if(frames EQUAL 600 AND (CMAKE_MATCH_2 EQUAL 0 OR CMAKE_MATCH_3 EQUAL 0))
    message(FATAL_ERROR "No fluid settled in 600 frames: ${line}")
  endif()
endforeach()
