# The headless crowd: 600 frames with the player walking through 200 AI characters must end
# with every character ranked, some shared ticks run and most movement updates skipped.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriCrowdRun.cmake
execute_process(COMMAND ${KAVRI} -frames=600 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 900)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=600 exited with ${result}:\n${output}")
endif()
string(REGEX MATCH "crowd after 600 frame\\(s\\): Near ([0-9]+), Far ([0-9]+), Dormant ([0-9]+); ([0-9]+) shared tick\\(s\\); ([0-9]+) movement update\\(s\\) run, ([0-9]+) not run" line "${output}")
if(NOT line)
  message(FATAL_ERROR "Kavri did not report its crowd. It printed:\n${output}")
endif()
math(EXPR ranked "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2} + ${CMAKE_MATCH_3}")
if(NOT ranked EQUAL 200 OR CMAKE_MATCH_4 EQUAL 0 OR NOT CMAKE_MATCH_6 GREATER CMAKE_MATCH_5)
  message(FATAL_ERROR "Unexpected crowd report: ${line}")
endif()
