# The headless fluid scene: 240 frames with the 16-cube block emitted into its box must report
# every 60 frames, keep all 4096 particles alive and measure the block's interior.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriPBDFluidRun.cmake
execute_process(COMMAND ${KAVRI} -frames=240 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 900)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=240 exited with ${result}:\n${output}")
endif()
foreach(frames 60 120 180 240)
  string(REGEX MATCH "fluid after ${frames} frame\\(s\\): ([0-9]+) live; density error mean ([0-9.]+)%, worst ([0-9.]+)% over ([0-9]+) interior particle\\(s\\); ([0-9]+) settle event\\(s\\)" line "${output}")
  if(NOT line)
    message(FATAL_ERROR "Kavri did not report its fluid after ${frames} frames. It printed:\n${output}")
  endif()
  if(NOT CMAKE_MATCH_1 EQUAL 4096 OR CMAKE_MATCH_4 EQUAL 0)
    message(FATAL_ERROR "Unexpected fluid report: ${line}")
  endif()
endforeach()
